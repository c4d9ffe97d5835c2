#include "shop_gate.h"

namespace svc {

ShopGate::Pass::Pass(ShopGate& gate, std::string shop) : gate_(gate), shop_(std::move(shop))
{
    if (shop_.empty()) {
        return;
    }
    std::unique_lock lock(gate_.mutex_);
    gate_.changed_.wait(lock, [&] { return gate_.inside_[shop_] < kPerShop; });
    ++gate_.inside_[shop_];
}

ShopGate::Pass::~Pass()
{
    leave();
}

void ShopGate::Pass::leave()
{
    if (shop_.empty()) {
        return;
    }
    {
        std::lock_guard lock(gate_.mutex_);
        auto it = gate_.inside_.find(shop_);
        if (it != gate_.inside_.end() && --it->second <= 0) {
            gate_.inside_.erase(it);
        }
    }
    shop_.clear();
    gate_.changed_.notify_all();
}

}  // namespace svc
