#pragma once

// In front of the storage lock: one shop's requests wait for it at most two at a time, the rest of
// them in their own queue here, so that another shop's request finds at most two of theirs ahead of
// it, however many one shop sends.
#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>

namespace svc {

class ShopGate {
public:
    static constexpr int kPerShop = 2;

    // Holds a place of `shop` (none for an empty one) until it ends.
    class Pass {
    public:
        Pass(ShopGate& gate, std::string shop);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        // Lets the place go before the pass ends (once the storage lock is let go).
        void leave();

    private:
        ShopGate& gate_;
        std::string shop_;
    };

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::unordered_map<std::string, int> inside_;
};

}  // namespace svc
