#pragma once

#include "db.h"
#include "derived.h"
#include "session_index.h"
#include "util.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace svc {

struct UserRow {
    std::string id;
    std::string phone;
    std::string shop;
    bool verified = false;
    json body;  // name, email, language, notificationPreferences
};

struct SessionRow {
    std::string id;
    std::string user;
    std::string shop;
    std::string deviceName;
    std::string platform;
    std::string createdAt;
    std::string lastUsedAt;
};

// A session found by a refresh token: its current one, or the one it replaced within the grace period.
struct RefreshMatch {
    SessionRow session;
    bool previous = false;
};

// One-time code requests and wrong codes are counted per phone over this window.
constexpr std::int64_t kOtpWindowSeconds = 3600;

struct FileRow {
    std::string contentType;
    std::string bytes;
};

struct Page {
    std::vector<json> items;
    std::int64_t total = 0;
};

// A page of records as their stored JSON texts.
struct RawPage {
    std::vector<std::string> items;
    std::int64_t total = 0;
};

// The service's tables. Callers hold db().mutex() around a whole request (see Service).
class Storage {
public:
    explicit Storage(const std::string& path);

    Db& db() { return db_; }
    // Balances, ledger lines and search rows, written with every record.
    Derived& derived() { return *derived_; }

    // Shops and users.
    std::string createShop(const json& business);
    std::optional<json> shop(const std::string& id);
    void saveShop(const std::string& id, const json& business);
    std::optional<UserRow> userByPhone(const std::string& phone);
    std::optional<UserRow> user(const std::string& id);
    UserRow createUser(const std::string& phone, const std::string& shop, const json& body);
    void saveUser(const UserRow& user);
    void setVerified(const std::string& userId);
    // Removes the user, the shop and everything that belongs to it.
    void deleteAccount(const UserRow& user);

    // One-time codes (stored as hashes).
    void putOtp(const std::string& phone, const std::string& code, std::int64_t expiresAt);
    enum class OtpCheck { Ok, Wrong, Expired, Missing, TooManyAttempts };
    OtpCheck checkOtp(const std::string& phone, const std::string& code);
    // Code requests ("sent") and wrong codes ("wrong") per phone, kept for kOtpWindowSeconds.
    void logOtpEvent(const std::string& phone, const std::string& kind);
    std::int64_t otpEventsSince(const std::string& phone, const std::string& kind, std::int64_t since);
    std::optional<std::int64_t> lastOtpEvent(const std::string& phone, const std::string& kind);

    // The live sessions by access token, kept with every change of them below (read without the lock).
    const SessionIndex& sessionIndex() const { return sessionIndex_; }
    // Sessions; tokens are stored only as hashes.
    std::string createSession(const UserRow& user, const std::string& deviceName, const std::string& platform,
                              const std::string& accessToken, std::int64_t accessExpires,
                              const std::string& refreshToken, std::int64_t refreshExpires);
    std::optional<SessionRow> sessionByAccess(const std::string& accessToken);
    std::optional<RefreshMatch> sessionByRefresh(const std::string& refreshToken);
    // New tokens for the session; the replaced refresh token is still taken until `previousUntil`.
    void rotateTokens(const std::string& sessionId, const std::string& accessToken, std::int64_t accessExpires,
                      const std::string& refreshToken, std::int64_t refreshExpires, std::int64_t previousUntil);
    // Records the session's last use when the recorded one is older than a minute (so that most
    // reads write nothing).
    void touchSession(const SessionRow& session);
    std::vector<SessionRow> sessions(const std::string& userId);
    bool revokeSession(const std::string& userId, const std::string& sessionId);
    // Whether the session is still signed in (not revoked, not deleted with its account).
    bool sessionLive(const std::string& sessionId);

    // Business records: one JSON object per record, owned by one shop. One that cannot be read
    // (readable.h) is left out of every list; read by its id it answers 500 RECORD_UNREADABLE, and no
    // delete takes it.
    std::optional<json> record(const std::string& shop, const std::string& kind, const std::string& id);
    // The same as its stored text, for a reader that reads it (readable.h) once the storage lock is let go.
    std::optional<std::string> recordText(const std::string& shop, const std::string& kind, const std::string& id);
    void insertRecord(const std::string& shop, const std::string& kind, const json& body);
    void updateRecord(const std::string& shop, const std::string& kind, const json& body);
    bool deleteRecord(const std::string& shop, const std::string& kind, const std::string& id);
    int deleteWhere(const std::string& shop, const std::string& kind, const std::string& jsonPath,
                    const std::string& value);
    // A page of a list, newest first. `reader` (a session) continues its previous page where that
    // ended; empty: every page by its rank.
    Page list(const std::string& shop, const std::string& kind, std::int64_t page, std::int64_t limit,
              const std::string& reader);
    // The same page's texts as stored, cut alike; its reader leaves out those that cannot be read.
    RawPage listRaw(const std::string& shop, const std::string& kind, std::int64_t page, std::int64_t limit,
                    const std::string& reader);
    std::vector<json> all(const std::string& shop, const std::string& kind);
    // Records whose text value at `jsonPath` (e.g. "$.party.partyId") equals `value`.
    std::vector<json> findWhere(const std::string& shop, const std::string& kind, const std::string& jsonPath,
                                const std::string& value);
    std::int64_t count(const std::string& shop, const std::string& kind);
    // Forgets the remembered counts and page keys (after a rolled-back transaction).
    void forgetCaches();

    // Next value of a per-shop counter (bill numbers, ticket numbers).
    std::int64_t nextCounter(const std::string& shop, const std::string& name);

    // Uploaded files, addressed by their generated name.
    void putFile(const std::string& name, const std::string& shop, const std::string& contentType,
                 const std::string& bytes);
    std::optional<FileRow> file(const std::string& name);
    void deleteFile(const std::string& name, const std::string& shop);
    // The served files that changes of this transaction stopped referring to are deleted when no
    // record or shop profile of the shop still names them (before the commit, so in the same
    // transaction); after a rollback they are forgotten.
    void deleteUnreferencedFiles(const std::string& shop);
    void forgetDroppedFiles();

private:
    void migrate();
    std::optional<UserRow> userFrom(const std::vector<SqlRow>& rows);
    void adjustCount(const std::string& shop, const std::string& kind, std::int64_t delta);
    void noteDroppedFiles(std::string_view before, std::string_view after);
    // Rows (seq, body) about to be deleted: their page keys go, their files may go.
    void forgetRows(const std::string& shop, const std::string& kind, const std::vector<SqlRow>& rows);
    Db db_;
    std::unique_ptr<Derived> derived_;
    SessionIndex sessionIndex_;
    // Record counts per shop and kind, so paging a long list does not count it for every page.
    std::map<std::pair<std::string, std::string>, std::int64_t> counts_;
    // Sequence numbers of each list, ascending, read when a page is asked for by its rank alone.
    const std::vector<std::int64_t>& pageKeys(const std::string& shop, const std::string& kind);
    std::map<std::pair<std::string, std::string>, std::vector<std::int64_t>> pageKeys_;
    // Where each reader's last page of a list started and ended (exclusive upper bounds; none: the
    // newest record).
    struct Cursor {
        std::int64_t page = 0;
        std::optional<std::int64_t> below;
        std::int64_t nextPage = 0;
        std::optional<std::int64_t> nextBelow;
        std::chrono::steady_clock::time_point at;
    };
    // A reload asks for its pages one after another; a later request is a new reading.
    static constexpr std::chrono::seconds kCursorLife{60};
    using CursorKey = std::tuple<std::string, std::string, std::string, std::int64_t>;
    static constexpr std::size_t kMaxCursors = 10000;
    std::map<CursorKey, Cursor> cursors_;
    std::set<std::string> dropped_;
};

}  // namespace svc
