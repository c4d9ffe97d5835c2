#pragma once

// Sign-ins whose answer may have been lost on its way: a verify sent again with the same phone,
// code and idempotency key within a short window is answered with a new pair of tokens for the
// session the first one made, instead of being refused because its code is spent. The key is
// kept per phone (there is no session yet); only hashes and the session's id are kept, in memory.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace svc {

class SignInRepeats {
public:
    static constexpr std::int64_t kWindowSeconds = 120;

    // The sign-in of `phone` with `code`, sent under `key`, made `sessionId` at `now`.
    void remember(const std::string& phone, const std::string& key, const std::string& code,
                  const std::string& sessionId, std::int64_t now);
    // The session a repeat of that sign-in stands for, while the window lasts.
    std::optional<std::string> sessionOf(const std::string& phone, const std::string& key, const std::string& code,
                                         std::int64_t now);

private:
    struct Made {
        std::string keyHash;
        std::string codeHash;
        std::string sessionId;
        std::int64_t until = 0;
    };
    std::map<std::string, Made> byPhone_;
};

}  // namespace svc
