/*
 * Two maps are kept in step under one mutex: access hash to session entry, and session id back to
 * its current hash. Changes by session go through the second map to reach the entry; lookups hash
 * the token and read the first.
 */
#include "session_index.h"

#include "util.h"

#include <vector>

namespace svc {

void SessionIndex::add(const std::string& accessHash, const std::string& session, const std::string& user,
                       const std::string& shop)
{
    std::lock_guard lock(mutex_);
    // Without this, a session added again under a new hash would still be found by its old one.
    if (auto old = hashOf_.find(session); old != hashOf_.end()) {
        byHash_.erase(old->second);
    }
    byHash_[accessHash] = Entry{session, user, shop};
    hashOf_[session] = accessHash;
}

void SessionIndex::renew(const std::string& session, const std::string& accessHash)
{
    std::lock_guard lock(mutex_);
    auto old = hashOf_.find(session);
    // A renewal arriving after the session was removed must not bring it back.
    if (old == hashOf_.end()) {
        return;
    }
    auto entry = byHash_.find(old->second);
    if (entry == byHash_.end()) {
        return;
    }
    // Moved out first, since the erase destroys the entry.
    Entry kept = std::move(entry->second);
    byHash_.erase(entry);
    byHash_[accessHash] = std::move(kept);
    old->second = accessHash;
}

void SessionIndex::remove(const std::string& session)
{
    std::lock_guard lock(mutex_);
    if (auto old = hashOf_.find(session); old != hashOf_.end()) {
        byHash_.erase(old->second);
        hashOf_.erase(old);
    }
}

void SessionIndex::removeUser(const std::string& user)
{
    std::lock_guard lock(mutex_);
    for (auto it = byHash_.begin(); it != byHash_.end();) {
        if (it->second.user == user) {
            // Erased before the entry, which holds the session id used here.
            hashOf_.erase(it->second.session);
            it = byHash_.erase(it);
        } else {
            ++it;
        }
    }
}

std::optional<std::string> SessionIndex::shopOf(std::string_view accessToken) const
{
    if (accessToken.empty()) {
        return std::nullopt;
    }
    // Hashed before locking, to keep the lock short; stored hashes must come from the same
    // function to match.
    const std::string hash = sha256Hex(std::string(accessToken));
    std::lock_guard lock(mutex_);
    auto it = byHash_.find(hash);
    if (it == byHash_.end()) {
        return std::nullopt;
    }
    return it->second.shop;
}

}  // namespace svc
