#pragma once

// In front of the storage lock: one shop's requests wait for it at most two at a time, the rest of
// them in their own queue here, so that another shop's request finds at most two of theirs ahead of
// it, however many one shop sends. A shop's answers not yet read hold memory: while they hold its
// share (or all shops' answers the whole budget) its requests wait here too, unless it holds none,
// so that no shop's reader is ever kept waiting by others' and memory stays bounded.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace svc {

class ShopGate {
public:
    static constexpr int kPerShop = 2;
    static constexpr std::int64_t kShopAnswerBytes = 32 * 1024 * 1024;
    static constexpr std::int64_t kAllAnswerBytes = 256 * 1024 * 1024;

    // Holds a place of `shop` (none for an empty one) until it ends.
    class Pass {
    public:
        Pass(ShopGate& gate, std::string shop);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        // Lets the place go before the pass ends (once the storage lock is let go).
        void leave();
        // Counts an answer being made of `bytes` against the shop until the pass ends.
        void hold(std::int64_t bytes);

    private:
        ShopGate& gate_;
        std::string shop_;
        std::string place_;
        std::int64_t held_ = 0;
    };

    // An owner's answer bytes not yet written grew (> 0) or were written (< 0).
    void unsent(const std::string& owner, std::int64_t bytes);
    // Whether the shop's answers leave room for another; waits until they do. Asked again once the
    // storage lock is taken (and, when there is no room, waited for with the lock let go): the
    // other request past the gate may have read a large answer meanwhile.
    bool roomFor(const std::string& shop);
    void waitForRoom(const std::string& shop);
    // At a stop no request waits here any more: every wait ends at once, and stopped() tells.
    void stop();
    bool stopped();
    // Tests only: runs with the shop whose request is about to wait here, under the gate's lock.
    void setBeforeWaitForTests(std::function<void(const std::string& shop)> hook);

private:
    bool fits(const std::string& shop) const;
    bool memoryFits(const std::string& shop) const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::unordered_map<std::string, int> inside_;
    std::unordered_map<std::string, std::int64_t> held_;
    std::int64_t heldAll_ = 0;
    bool stopped_ = false;
    std::function<void(const std::string&)> beforeWait_;
};

}  // namespace svc
