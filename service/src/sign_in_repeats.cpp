#include "sign_in_repeats.h"

#include "util.h"

namespace svc {

void SignInRepeats::remember(const std::string& phone, const std::string& key, const std::string& code,
                             const std::string& sessionId, std::int64_t now)
{
    // Old entries go whenever a new one comes, so the map holds only the phones of the last window.
    for (auto it = byPhone_.begin(); it != byPhone_.end();) {
        it = it->second.until <= now ? byPhone_.erase(it) : std::next(it);
    }
    byPhone_[phone] = Made{sha256Hex(key), sha256Hex(phone + ":" + code), sessionId, now + kWindowSeconds};
}

std::optional<std::string> SignInRepeats::sessionOf(const std::string& phone, const std::string& key,
                                                    const std::string& code, std::int64_t now)
{
    auto it = byPhone_.find(phone);
    if (it == byPhone_.end() || it->second.until <= now || it->second.keyHash != sha256Hex(key) ||
        it->second.codeHash != sha256Hex(phone + ":" + code)) {
        return std::nullopt;
    }
    return it->second.sessionId;
}

}  // namespace svc
