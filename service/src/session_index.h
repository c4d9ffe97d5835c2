#pragma once

// The signed-in sessions by their access token's hash, in memory, so that the thread receiving
// requests can tell from a request's headers which shop sends it (and whether its token names a
// session at all) without waiting for the storage lock. An expired access token stays until its
// session renews or ends: its request is read within the signed-in bound and answered 401 by the
// route, so the program renews and repeats it.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace svc {

class SessionIndex {
public:
    void add(const std::string& accessHash, const std::string& session, const std::string& user,
             const std::string& shop);
    // The session's access token was replaced.
    void renew(const std::string& session, const std::string& accessHash);
    void remove(const std::string& session);
    void removeUser(const std::string& user);
    // The shop of the session this access token (as sent) names.
    std::optional<std::string> shopOf(std::string_view accessToken) const;

private:
    struct Entry {
        std::string session;
        std::string user;
        std::string shop;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> byHash_;
    std::unordered_map<std::string, std::string> hashOf_;  // session id -> its access hash
};

}  // namespace svc
