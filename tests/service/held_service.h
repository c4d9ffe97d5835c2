#pragma once

// What tests hold the service with at a step of a request: a count of the steps its hooks saw, a
// record that takes many megabytes to answer, and the hooks cleared when the test ends.
#include "harness.h"

#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace svctest {

inline constexpr std::int64_t kMegabyte = 1024 * 1024;

// Options of a service that holds answers unread for as long as a test needs: none is given up
// while the test still counts on it.
inline svc::Options unreadAnswersKept(svc::Options options = {})
{
    options.writeSeconds = 600;
    return options;
}

// The most the system takes of an answer its reader does not read: the service's send buffer and
// the reader's receive window, at their largest. What the service counts as not yet written may
// shrink by up to this after it handed the answer over.
inline std::int64_t socketTakesAtMost()
{
    std::ifstream send("/proc/sys/net/ipv4/tcp_wmem");
    std::ifstream receive("/proc/sys/net/ipv4/tcp_rmem");
    std::int64_t least = 0, usual = 0, most = 0, receiveLeast = 0, receiveUsual = 0;
    if (!(send >> least >> usual >> most) || !(receive >> receiveLeast >> receiveUsual)) {
        return 8 * kMegabyte;
    }
    return most + receiveUsual;
}

// Counts what the service's hooks saw, and lets a test wait for a count.
class Seen {
public:
    void add(const std::string& what, std::int64_t by = 1)
    {
        {
            std::lock_guard lock(mutex_);
            counts_[what] += by;
        }
        changed_.notify_all();
    }
    std::int64_t count(const std::string& what)
    {
        std::lock_guard lock(mutex_);
        return counts_[what];
    }
    // Waits until the counts satisfy `done` (called with them, under the lock).
    void waitUntil(const std::function<bool(std::map<std::string, std::int64_t>&)>& done)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done(counts_); });
    }
    // Blocks the caller until release().
    void holdHere()
    {
        std::unique_lock lock(mutex_);
        ++counts_["held"];
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
    }
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::int64_t> counts_;
    bool released_ = false;
};

// The shop of a signed-in client.
inline std::string shopOf(RunningService& service, const Api& api)
{
    return service.service().store().sessionIndex().shopOf(api.accessToken()).value_or("");
}

// Stores a customer whose notes hold `bytes` characters, as one stored before texts had limits is
// (the service serves it as it is): the page "/customers?limit=1" holds it while it is the newest.
inline void storeLongCustomer(RunningService& service, const std::string& shop, std::int64_t bytes)
{
    const json customer = {{"_id", svc::newId()},        {"name", "Long Notes"},
                           {"phone", "9000000009"},      {"notes", std::string(static_cast<std::size_t>(bytes), 'n')},
                           {"createdAt", svc::nowIso()}, {"updatedAt", svc::nowIso()}};
    std::lock_guard lock(service.service().store().db().mutex());
    service.service().store().insertRecord(shop, "customers", customer);
}

// Counts a step the service's server hook saw, by its name and owner: "waits for a worker <owner>",
// "waits for its turn <owner>", "unread answers <owner>" (and their "unread bytes <owner>"), "waits
// for its reader <owner>", "stop waits for the workers".
inline void noteStep(Seen& seen, svc::ServerStep step, const std::string& owner, std::size_t bytes)
{
    switch (step) {
    case svc::ServerStep::WaitsForPlace: seen.add("waits for a worker " + owner); break;
    case svc::ServerStep::WaitsForTurn: seen.add("waits for its turn " + owner); break;
    case svc::ServerStep::AnswerUnread:
        // The bytes first: a test that waits for the answer finds them counted.
        seen.add("unread bytes " + owner, static_cast<std::int64_t>(bytes));
        seen.add("unread answers " + owner);
        break;
    case svc::ServerStep::WaitsForReader: seen.add("waits for its reader " + owner); break;
    case svc::ServerStep::StopWaitsForWorkers: seen.add("stop waits for the workers"); break;
    }
}

// Counts every step of the server hook (noteStep) and each request that waits at its shop's gate
// ("waits at the gate <shop>").
inline void noteSteps(RunningService& service, Seen& seen)
{
    svc::setServerHookForTests([&seen](svc::ServerStep step, const std::string& owner, std::size_t bytes) {
        noteStep(seen, step, owner, bytes);
    });
    service.service().shopGate().setBeforeWaitForTests(
        [&seen](const std::string& shop) { seen.add("waits at the gate " + shop); });
}

// Asks on `reader`, which reads nothing, for the page of the shop's long customer (storeLongCustomer);
// answers once the service handed the answer to its receiving thread, with all of the shop's answer
// bytes left unread so far (the server hook counts them, see noteStep).
inline std::int64_t leaveUnread(Seen& seen, RawConnection& reader, const Api& api, const std::string& shop)
{
    const std::int64_t before = seen.count("unread answers " + shop);
    EXPECT_TRUE(reader.send(getRequest("/customers?limit=1", api.accessToken())));
    seen.waitUntil([&](auto& counts) { return counts["unread answers " + shop] > before; });
    return seen.count("unread bytes " + shop);
}

// Takes the service's test hooks away and lets what they hold go when the test ends, also when it
// ends early (declared after the service and `seen`, so that it goes before them).
struct HooksCleared {
    RunningService& service;
    Seen& seen;
    ~HooksCleared()
    {
        seen.release();
        svc::setServerHookForTests();
        svc::setStorageLockHooksForTests();
        service.service().shopGate().setBeforeWaitForTests({});
    }
};

}  // namespace svctest
