/*
 * Keeps one numbered, bounded event history for the shops behind a mutex, and wakes waiting
 * streams when an event arrives or the hub stops. A stream takes the current cursor, then passes
 * that same variable to each wait; shutdown ends waits and sleeps early. Separately, open streams
 * are counted against three caps, and each successful take needs one matching give.
 */
#include "events.h"

namespace svc {

namespace {
constexpr std::size_t kHistory = 1000;
}

void EventHub::publish(const std::string& shop, const std::string& name, const json& data)
{
    {
        std::lock_guard lock(mutex_);
        history_.push_back(StreamEvent{++seq_, shop, name, data});
        // A cursor more than 1000 events behind, counting other shops' events, misses the dropped
        // ones.
        while (history_.size() > kHistory) {
            history_.pop_front();
        }
    }
    cond_.notify_all();
}

std::uint64_t EventHub::cursor()
{
    std::lock_guard lock(mutex_);
    return seq_;
}

std::vector<StreamEvent> EventHub::wait(const std::string& shop, std::uint64_t& cursor,
                                        std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    auto collect = [&] {
        std::vector<StreamEvent> out;
        for (const auto& e : history_) {
            if (e.seq > cursor && e.shop == shop) {
                out.push_back(e);
            }
        }
        return out;
    };
    std::vector<StreamEvent> out;
    cond_.wait_for(lock, timeout, [&] {
        out = collect();
        return stopped_ || !out.empty();
    });
    // Also passes over other shops' events; the lock is held since the last collect, so none is
    // skipped unseen.
    cursor = seq_;
    return out;
}

bool EventHub::sleepFor(std::chrono::milliseconds duration)
{
    std::unique_lock lock(mutex_);
    // A publish wakes this too, but the predicate sends it back to sleep.
    return !cond_.wait_for(lock, duration, [&] { return stopped_; });
}

void EventHub::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    cond_.notify_all();
}

bool EventHub::stopped()
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool StreamSlots::take(const std::string& session, const std::string& shop)
{
    std::lock_guard lock(mutex_);
    auto mine = open_.find(session);
    auto ours = shops_.find(shop);
    // Tested before any count changes, so a refused stream has nothing to give back.
    if ((mine != open_.end() && mine->second >= perSession_) || (ours != shops_.end() && ours->second >= perShop_) ||
        all_ >= total_) {
        return false;
    }
    ++open_[session];
    ++shops_[shop];
    ++all_;
    return true;
}

void StreamSlots::give(const std::string& session, const std::string& shop)
{
    std::lock_guard lock(mutex_);
    for (auto* counts : {&open_, &shops_}) {
        auto it = counts->find(counts == &open_ ? session : shop);
        if (it != counts->end() && --it->second <= 0) {
            counts->erase(it);
        }
    }
    --all_;
}

}  // namespace svc
