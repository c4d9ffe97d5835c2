/*
 * Admits requests shop by shop under one mutex and one condition variable. A Pass waits until its
 * shop has both a free place and memory room, and its end gives both back. Waiters of different
 * shops share the condition variable, so changes that may let one through wake them all and each
 * checks its own shop again.
 */
#include "shop_gate.h"

namespace svc {

bool ShopGate::fits(const std::string& shop) const
{
    auto inside = inside_.find(shop);
    if (inside != inside_.end() && inside->second >= kPerShop) {
        return false;
    }
    return memoryFits(shop);
}

bool ShopGate::memoryFits(const std::string& shop) const
{
    auto held = held_.find(shop);
    // No entry means the shop holds nothing, since unsent() erases an entry at zero. Such a shop
    // passes even with the whole budget used, while one holding a single byte is then refused.
    return held == held_.end() || (held->second < kShopAnswerBytes && heldAll_ < kAllAnswerBytes);
}

bool ShopGate::roomFor(const std::string& shop)
{
    std::lock_guard lock(mutex_);
    return shop.empty() || stopped_ || memoryFits(shop);
}

void ShopGate::waitForRoom(const std::string& shop)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return shop.empty() || stopped_ || memoryFits(shop); });
}

void ShopGate::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool ShopGate::stopped()
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

ShopGate::Pass::Pass(ShopGate& gate, std::string shop) : gate_(gate), shop_(std::move(shop))
{
    if (shop_.empty()) {
        return;
    }
    std::unique_lock lock(gate_.mutex_);
    if (!gate_.fits(shop_) && gate_.beforeWait_) {
        gate_.beforeWait_(shop_);
    }
    gate_.changed_.wait(lock, [&] { return gate_.stopped_ || gate_.fits(shop_); });
    if (gate_.stopped_) {
        return;
    }
    ++gate_.inside_[shop_];
    // Set only for a request let in, so leave() gives back nothing after a stop, and nothing
    // twice.
    place_ = shop_;
}

ShopGate::Pass::~Pass()
{
    leave();
    if (held_ != 0) {
        // Takes off just what this pass added with hold().
        gate_.unsent(shop_, -held_);
    }
}

void ShopGate::Pass::leave()
{
    if (place_.empty()) {
        return;
    }
    {
        std::lock_guard lock(gate_.mutex_);
        auto it = gate_.inside_.find(place_);
        if (it != gate_.inside_.end() && --it->second <= 0) {
            gate_.inside_.erase(it);
        }
    }
    place_.clear();
    gate_.changed_.notify_all();
}

void ShopGate::Pass::hold(std::int64_t bytes)
{
    if (shop_.empty() || bytes <= 0) {
        return;
    }
    held_ += bytes;
    gate_.unsent(shop_, bytes);
}

void ShopGate::unsent(const std::string& owner, std::int64_t bytes)
{
    {
        std::lock_guard lock(mutex_);
        std::int64_t& held = held_[owner];
        held += bytes;
        heldAll_ += bytes;
        if (held <= 0) {
            held_.erase(owner);
        }
    }
    if (bytes < 0) {
        changed_.notify_all();
    }
}

void ShopGate::setBeforeWaitForTests(std::function<void(const std::string& shop)> hook)
{
    std::lock_guard lock(mutex_);
    beforeWait_ = std::move(hook);
}

}  // namespace svc
