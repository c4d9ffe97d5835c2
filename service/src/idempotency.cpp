#include "idempotency.h"

namespace svc {

IdempotencyKeys::IdempotencyKeys(std::size_t maxBytes)
    : maxBytes_(maxBytes), clock_([] { return std::chrono::steady_clock::now(); })
{
}

IdempotencyKeys::Found IdempotencyKeys::find(const std::string& scope, const std::string& key,
                                             const std::string& fingerprint)
{
    expire();
    auto it = kept_.find(Id{scope, key});
    if (it == kept_.end()) {
        return {};
    }
    if (it->second.fingerprint != fingerprint) {
        return {Match::Different, {}};
    }
    return {Match::Same, it->second.answer};
}

void IdempotencyKeys::keep(const std::string& scope, const std::string& key, const std::string& fingerprint,
                           KeptAnswer answer)
{
    Id id{scope, key};
    drop(id);
    const auto now = clock_();
    bytes_ += answer.body.size() + fingerprint.size() + key.size() + scope.size();
    kept_[id] = Entry{fingerprint, std::move(answer), now};
    order_.emplace_back(now, std::move(id));
    expire();
}

void IdempotencyKeys::expire()
{
    const auto now = clock_();
    while (!order_.empty() && (now - order_.front().first >= kLife || bytes_ > maxBytes_)) {
        Id id = order_.front().second;
        const auto at = order_.front().first;
        order_.pop_front();
        auto it = kept_.find(id);
        // A key kept again later has a newer place in the order.
        if (it != kept_.end() && it->second.at == at) {
            drop(id);
        }
    }
}

void IdempotencyKeys::drop(const Id& id)
{
    auto it = kept_.find(id);
    if (it == kept_.end()) {
        return;
    }
    bytes_ -= it->second.answer.body.size() + it->second.fingerprint.size() + id.first.size() + id.second.size();
    kept_.erase(it);
}

bool validIdempotencyKey(const std::string& key)
{
    if (key.size() < 16 || key.size() > 128) {
        return false;
    }
    for (unsigned char c : key) {
        if (c <= 32 || c >= 127) {
            return false;
        }
    }
    return true;
}

}  // namespace svc
