#pragma once

#include "util.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace svc {

// An event for the streams themselves, never sent to a client.
inline constexpr const char* kSessionsEndedEvent = "sessions-ended";

struct StreamEvent {
    std::uint64_t seq = 0;
    std::string shop;
    std::string name;  // "notification" or "unread"
    json data;
};

// Hands events of a shop to its open event streams. Each stream keeps a cursor into a short
// history, so an event published between two waits is not lost.
class EventHub {
public:
    void publish(const std::string& shop, const std::string& name, const json& data);
    std::uint64_t cursor();
    // Events of `shop` after `cursor` (which advances), waiting up to `timeout` for the first one.
    std::vector<StreamEvent> wait(const std::string& shop, std::uint64_t& cursor, std::chrono::milliseconds timeout);
    // Sleeps up to `duration`; answers false when the hub was shut down meanwhile.
    bool sleepFor(std::chrono::milliseconds duration);
    void shutdown();
    bool stopped();

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    std::deque<StreamEvent> history_;
    std::uint64_t seq_ = 0;
    bool stopped_ = false;
};

// Counts open event streams per session, per shop and in total.
class StreamSlots {
public:
    StreamSlots(int perSession, int perShop, int total) : perSession_(perSession), perShop_(perShop), total_(total) {}
    // Takes a slot for a new stream of `session` of `shop`; false when a cap is reached.
    bool take(const std::string& session, const std::string& shop);
    void give(const std::string& session, const std::string& shop);

private:
    std::mutex mutex_;
    std::map<std::string, int> open_;
    std::map<std::string, int> shops_;
    int all_ = 0;
    int perSession_;
    int perShop_;
    int total_;
};

}  // namespace svc
