/*
 * Keeps shops, users, one-time codes, sessions, records, counters and files in an SQLite database,
 * with helpers in memory beside it: a session index, record counts, page keys, page cursors and
 * derived data. The methods that change sessions or records update the rows and the helpers
 * together, so a change made by SQL alone would leave the helpers stale. Names of files that a
 * save or delete stops mentioning gather in dropped_, until deleteUnreferencedFiles() checks them
 * or forgetDroppedFiles() discards them. Tokens and codes are stored as hashes, and a lookup
 * hashes what it is given in the same way.
 */
#include "storage.h"

#include "readable.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string_view>

namespace svc {

namespace {

// Runs at every start, so each statement must do nothing when its table or index exists. For the
// same reason a column added here does not reach an existing data file: that needs a step in
// migrate(). AUTOINCREMENT matters for records: a sequence number is never used again, so a new
// record sorts after all earlier ones, which the page keys and cursors rely on.
const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS shops (
  id TEXT PRIMARY KEY, body TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY, phone TEXT NOT NULL UNIQUE, shop TEXT NOT NULL, verified INTEGER NOT NULL DEFAULT 0,
  body TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS otps (
  phone TEXT PRIMARY KEY, code_hash TEXT NOT NULL, expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions (
  id TEXT PRIMARY KEY, user TEXT NOT NULL, shop TEXT NOT NULL,
  access_hash TEXT NOT NULL, access_expires INTEGER NOT NULL,
  refresh_hash TEXT NOT NULL, refresh_expires INTEGER NOT NULL,
  device_name TEXT NOT NULL, platform TEXT NOT NULL, created_at TEXT NOT NULL, last_used_at TEXT NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0, previous_refresh_hash TEXT,
  previous_refresh_until INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS sessions_access ON sessions(access_hash);
CREATE INDEX IF NOT EXISTS sessions_refresh ON sessions(refresh_hash);
CREATE TABLE IF NOT EXISTS otp_events (phone TEXT NOT NULL, kind TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS otp_events_phone ON otp_events(phone, kind, at);
CREATE TABLE IF NOT EXISTS records (
  seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, shop TEXT NOT NULL, kind TEXT NOT NULL,
  body TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS records_list ON records(shop, kind, seq);
CREATE TABLE IF NOT EXISTS counters (
  shop TEXT NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL, PRIMARY KEY (shop, name));
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS files (
  name TEXT PRIMARY KEY, shop TEXT NOT NULL, content_type TEXT NOT NULL, data BLOB NOT NULL,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS kept_answers (
  scope TEXT NOT NULL, key_hash TEXT NOT NULL, shop TEXT NOT NULL, fingerprint TEXT NOT NULL,
  status INTEGER NOT NULL, content_type TEXT NOT NULL, body BLOB NOT NULL, by_records INTEGER NOT NULL,
  size INTEGER NOT NULL, kept_at INTEGER NOT NULL, PRIMARY KEY (scope, key_hash));
CREATE INDEX IF NOT EXISTS kept_answers_shop ON kept_answers(shop, kept_at);
CREATE INDEX IF NOT EXISTS kept_answers_age ON kept_answers(kept_at);
)SQL";

// Wrong codes allowed before a code is spent.
constexpr int kMaxOtpAttempts = 5;

}  // namespace

// The tables must exist before migrate() looks at their columns, and both must be done before the
// derived data and the session index are built from the database. A failure in the schema, the
// migration or the trial write ends as one error that names the path.
Storage::Storage(const std::string& path) : db_(path)
{
    try {
        db_.exec(kSchema);
        migrate();
        // A data file that cannot be written (its mode, its file system, its header) would let the
        // service start and then fail every request: refuse at start instead.
        db_.exec("BEGIN IMMEDIATE");
        db_.run("INSERT INTO meta (key, value) VALUES ('opened_at', ?) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                {nowIso()});
        db_.exec("COMMIT");
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot write the data file " + path + ": " + e.what());
    }
    derived_ = std::make_unique<Derived>(db_);
    // Only revoked sessions are left out, so the index also holds sessions whose access token has
    // expired. Finding a token there does not show that it is still valid; sessionByAccess()
    // compares the expiry.
    for (const auto& r : db_.query("SELECT access_hash, id, user, shop FROM sessions WHERE revoked = 0")) {
        sessionIndex_.add(Db::text(r[0]), Db::text(r[1]), Db::text(r[2]), Db::text(r[3]));
    }
}

// Runs at every start and so has to be repeatable: it looks for the column first, because adding
// one that exists is an error in SQLite.
void Storage::migrate()
{
    // Data files from before the renewal grace period.
    bool hasPrevious = false;
    // Each row of table_info describes one column, with its name in field 1.
    for (const auto& column : db_.query("PRAGMA table_info(sessions)")) {
        hasPrevious = hasPrevious || Db::text(column[1]) == "previous_refresh_hash";
    }
    if (!hasPrevious) {
        db_.exec("ALTER TABLE sessions ADD COLUMN previous_refresh_hash TEXT");
        db_.exec("ALTER TABLE sessions ADD COLUMN previous_refresh_until INTEGER NOT NULL DEFAULT 0");
    }
    // Created here and not in the schema text: in an older data file the column does not exist
    // until the ALTER above has run, and the index would fail on it.
    db_.exec("CREATE INDEX IF NOT EXISTS sessions_previous_refresh ON sessions(previous_refresh_hash)");
    // Asks about numbers without an account were kept here before they were kept in memory.
    db_.exec("DELETE FROM otp_events WHERE kind = 'unknown'");
}

std::string Storage::createShop(const json& business)
{
    std::string id = newId();
    // With the `replace` handler, bytes that are not valid UTF-8 become the replacement character.
    // The default handler would throw, and one bad byte in a name would stop the save. The other
    // saves of JSON here do the same.
    db_.run("INSERT INTO shops (id, body, created_at) VALUES (?, ?, ?)",
            {id, business.dump(-1, ' ', false, json::error_handler_t::replace), nowIso()});
    return id;
}

std::optional<json> Storage::shop(const std::string& id)
{
    auto rows = db_.query("SELECT body FROM shops WHERE id = ?", {id});
    if (rows.empty()) {
        return std::nullopt;
    }
    return json::parse(Db::text(rows[0][0]));
}

// The stored body is read before it is overwritten, since file names that only the old text has
// can be found in no other place afterwards. For an unknown id nothing is noted and the UPDATE
// changes no row.
void Storage::saveShop(const std::string& id, const json& business)
{
    std::string text = business.dump(-1, ' ', false, json::error_handler_t::replace);
    auto rows = db_.query("SELECT body FROM shops WHERE id = ?", {id});
    if (!rows.empty()) {
        noteDroppedFiles(Db::text(rows[0][0]), text);
    }
    db_.run("UPDATE shops SET body = ? WHERE id = ?", {text, id});
}

// Reads the columns by position, so the SELECTs in userByPhone() and user() must keep the order
// id, phone, shop, verified, body. Both search a unique column, so there is one row at most.
std::optional<UserRow> Storage::userFrom(const std::vector<SqlRow>& rows)
{
    if (rows.empty()) {
        return std::nullopt;
    }
    const auto& r = rows[0];
    UserRow u;
    u.id = Db::text(r[0]);
    u.phone = Db::text(r[1]);
    u.shop = Db::text(r[2]);
    u.verified = Db::integer(r[3]) != 0;
    u.body = json::parse(Db::text(r[4]));
    return u;
}

std::optional<UserRow> Storage::userByPhone(const std::string& phone)
{
    return userFrom(db_.query("SELECT id, phone, shop, verified, body FROM users WHERE phone = ?", {phone}));
}

std::optional<UserRow> Storage::user(const std::string& id)
{
    return userFrom(db_.query("SELECT id, phone, shop, verified, body FROM users WHERE id = ?", {id}));
}

// The account starts unverified, and setVerified() changes that later. The phone is UNIQUE in the
// table, so a second account for the same number is not inserted.
UserRow Storage::createUser(const std::string& phone, const std::string& shop, const json& body)
{
    UserRow u;
    u.id = newId();
    u.phone = phone;
    u.shop = shop;
    u.body = body;
    db_.run("INSERT INTO users (id, phone, shop, verified, body, created_at) VALUES (?, ?, ?, 0, ?, ?)",
            {u.id, phone, shop, body.dump(-1, ' ', false, json::error_handler_t::replace), nowIso()});
    return u;
}

// Writes the body only. A phone, shop or verified flag changed in `user` is not stored.
void Storage::saveUser(const UserRow& user)
{
    db_.run("UPDATE users SET body = ? WHERE id = ?",
            {user.body.dump(-1, ' ', false, json::error_handler_t::replace), user.id});
}

void Storage::setVerified(const std::string& userId)
{
    db_.run("UPDATE users SET verified = 1 WHERE id = ?", {userId});
}

// Rows are found by three different keys: the shop for its data, the user's id for sessions, and
// the phone for codes and their events. The sessions are deleted and not just marked revoked, so
// the index has to drop them by user. The caches are emptied for every shop, which costs the
// others only a fresh read.
void Storage::deleteAccount(const UserRow& user)
{
    forgetCaches();
    derived_->shopRemoved(user.shop);
    db_.run("DELETE FROM records WHERE shop = ?", {user.shop});
    db_.run("DELETE FROM files WHERE shop = ?", {user.shop});
    db_.run("DELETE FROM counters WHERE shop = ?", {user.shop});
    db_.run("DELETE FROM kept_answers WHERE shop = ?", {user.shop});
    db_.run("DELETE FROM sessions WHERE user = ?", {user.id});
    sessionIndex_.removeUser(user.id);
    db_.run("DELETE FROM otps WHERE phone = ?", {user.phone});
    db_.run("DELETE FROM otp_events WHERE phone = ?", {user.phone});
    db_.run("DELETE FROM users WHERE id = ?", {user.id});
    db_.run("DELETE FROM shops WHERE id = ?", {user.shop});
}

// A phone has one code at a time: a new one replaces the old, which stops working, and the count
// of wrong tries starts again from 0. The phone is part of the hash, so the same code sent to two
// numbers is stored as two different values.
void Storage::putOtp(const std::string& phone, const std::string& code, std::int64_t expiresAt)
{
    db_.run("INSERT INTO otps (phone, code_hash, expires_at, attempts) VALUES (?, ?, ?, 0) "
            "ON CONFLICT(phone) DO UPDATE SET code_hash = excluded.code_hash, "
            "expires_at = excluded.expires_at, attempts = 0",
            {phone, sha256Hex(phone + ":" + code), expiresAt});
}

// The expiry is tested before the code, so the right code sent too late is Expired, not Ok. A code
// still counts in the very second it expires. Success deletes the row, which makes a code good for
// one use: sending it again gives Missing.
Storage::OtpCheck Storage::checkOtp(const std::string& phone, const std::string& code)
{
    auto rows = db_.query("SELECT code_hash, expires_at, attempts FROM otps WHERE phone = ?", {phone});
    if (rows.empty()) {
        return OtpCheck::Missing;
    }
    if (Db::integer(rows[0][1]) < nowSeconds()) {
        db_.run("DELETE FROM otps WHERE phone = ?", {phone});
        return OtpCheck::Expired;
    }
    if (Db::text(rows[0][0]) == sha256Hex(phone + ":" + code)) {
        db_.run("DELETE FROM otps WHERE phone = ?", {phone});
        return OtpCheck::Ok;
    }
    // The stored count does not yet include this try. Wrong tries one to four leave 1 to 4 in the
    // row and return Wrong; the fifth finds 4, and 4 + 1 reaches the limit of 5, so the code is
    // deleted. After that even the right code gives Missing.
    if (Db::integer(rows[0][2]) + 1 >= kMaxOtpAttempts) {
        db_.run("DELETE FROM otps WHERE phone = ?", {phone});
        return OtpCheck::TooManyAttempts;
    }
    db_.run("UPDATE otps SET attempts = attempts + 1 WHERE phone = ?", {phone});
    return OtpCheck::Wrong;
}

// Each new event first clears this phone's events of every kind that are older than the window, so
// the rows of a busy number do not pile up. A count asked for further back than kOtpWindowSeconds
// may therefore come out too low.
void Storage::logOtpEvent(const std::string& phone, const std::string& kind)
{
    std::int64_t now = nowSeconds();
    db_.run("DELETE FROM otp_events WHERE phone = ? AND at < ?", {phone, now - kOtpWindowSeconds});
    db_.run("INSERT INTO otp_events (phone, kind, at) VALUES (?, ?, ?)", {phone, kind, now});
}

std::int64_t Storage::otpEventsSince(const std::string& phone, const std::string& kind, std::int64_t since)
{
    auto rows =
        db_.query("SELECT COUNT(*) FROM otp_events WHERE phone = ? AND kind = ? AND at >= ?", {phone, kind, since});
    return Db::integer(rows[0][0]);
}

std::optional<std::int64_t> Storage::lastOtpEvent(const std::string& phone, const std::string& kind)
{
    auto rows = db_.query("SELECT MAX(at) FROM otp_events WHERE phone = ? AND kind = ?", {phone, kind});
    // MAX without a GROUP BY returns one row even when no event matches, with NULL in it. The test
    // is therefore for null and not for an empty result.
    if (std::holds_alternative<std::nullptr_t>(rows[0][0])) {
        return std::nullopt;
    }
    return Db::integer(rows[0][0]);
}

std::string Storage::createSession(const UserRow& user, const std::string& deviceName, const std::string& platform,
                                   const std::string& accessToken, std::int64_t accessExpires,
                                   const std::string& refreshToken, std::int64_t refreshExpires)
{
    std::string id = newId();
    std::string now = nowIso();
    // The previous_refresh columns keep their defaults, NULL and 0, so a new session has no older
    // refresh token to accept until rotateTokens() runs.
    db_.run("INSERT INTO sessions (id, user, shop, access_hash, access_expires, refresh_hash, refresh_expires, "
            "device_name, platform, created_at, last_used_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, user.id, user.shop, sha256Hex(accessToken), accessExpires, sha256Hex(refreshToken), refreshExpires,
             deviceName, platform, now, now});
    // The index gets the same hash as the row, never the token itself.
    sessionIndex_.add(sha256Hex(accessToken), id, user.id, user.shop);
    return id;
}

namespace {

SessionRow sessionFrom(const SqlRow& r)
{
    SessionRow s;
    s.id = Db::text(r[0]);
    s.user = Db::text(r[1]);
    s.shop = Db::text(r[2]);
    s.deviceName = Db::text(r[3]);
    s.platform = Db::text(r[4]);
    s.createdAt = Db::text(r[5]);
    s.lastUsedAt = Db::text(r[6]);
    return s;
}

// sessionFrom() reads these columns by position, so the two must change together. The space at the
// end lets a WHERE clause be appended directly.
const char* kSessionColumns = "SELECT id, user, shop, device_name, platform, created_at, last_used_at FROM sessions ";

}  // namespace

// Revoked and expired sessions are filtered out in the query, so the caller cannot tell them from
// an unknown token. A token still counts in the second it expires.
std::optional<SessionRow> Storage::sessionByAccess(const std::string& accessToken)
{
    auto rows =
        db_.query(std::string(kSessionColumns) + "WHERE access_hash = ? AND revoked = 0 AND access_expires >= ?",
                  {sha256Hex(accessToken), nowSeconds()});
    if (rows.empty()) {
        return std::nullopt;
    }
    return sessionFrom(rows[0]);
}

// Tries the current refresh token first, then the one it replaced. The flag in the result is true
// for a replaced token, so the caller can tell the two cases apart.
std::optional<RefreshMatch> Storage::sessionByRefresh(const std::string& refreshToken)
{
    const std::string hash = sha256Hex(refreshToken);
    const std::int64_t now = nowSeconds();
    auto rows = db_.query(
        std::string(kSessionColumns) + "WHERE refresh_hash = ? AND revoked = 0 AND refresh_expires > ?", {hash, now});
    if (!rows.empty()) {
        return RefreshMatch{sessionFrom(rows[0]), false};
    }
    // Only one earlier token is kept. After A is replaced by B and B by C, C matches the first
    // query and B this one until its time is up, while A matches neither. The session's own
    // refresh expiry applies here too, so the grace period cannot outlast the session.
    rows = db_.query(std::string(kSessionColumns) +
                         "WHERE previous_refresh_hash = ? AND previous_refresh_until > ? AND revoked = 0 "
                         "AND refresh_expires > ?",
                     {hash, now, now});
    if (!rows.empty()) {
        return RefreshMatch{sessionFrom(rows[0]), true};
    }
    return std::nullopt;
}

// An UPDATE in SQLite works out its right-hand sides from the row as it was, so
// previous_refresh_hash receives the old refresh_hash although the same statement overwrites it.
// The CASE has no ELSE and gives NULL when `previousUntil` is 0. The old access token gets no such
// grace: its hash is simply replaced.
void Storage::rotateTokens(const std::string& sessionId, const std::string& accessToken, std::int64_t accessExpires,
                           const std::string& refreshToken, std::int64_t refreshExpires, std::int64_t previousUntil)
{
    // The token being replaced stays valid until `previousUntil` (0: not at all).
    db_.run("UPDATE sessions SET previous_refresh_hash = CASE WHEN ? > 0 THEN refresh_hash END, "
            "previous_refresh_until = ?, access_hash = ?, access_expires = ?, refresh_hash = ?, "
            "refresh_expires = ?, last_used_at = ? WHERE id = ?",
            {previousUntil, previousUntil, sha256Hex(accessToken), accessExpires, sha256Hex(refreshToken),
             refreshExpires, nowIso(), sessionId});
    // Without this the index would still know the session by its old access token.
    sessionIndex_.renew(sessionId, sha256Hex(accessToken));
}

void Storage::touchSession(const SessionRow& session)
{
    auto last = parseIsoMillis(session.lastUsedAt);
    auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Spares a write on each request: a session marked 20 seconds ago is left alone, one marked 60
    // seconds ago is written. The stored time may so lag by up to a minute. A time that cannot be
    // parsed is always replaced.
    if (last && now - *last < 60 * 1000) {
        return;
    }
    db_.run("UPDATE sessions SET last_used_at = ? WHERE id = ?", {nowIso(), session.id});
}

std::vector<SessionRow> Storage::sessions(const std::string& userId)
{
    std::vector<SessionRow> out;
    for (const auto& r : db_.query(std::string(kSessionColumns) +
                                       "WHERE user = ? AND revoked = 0 AND refresh_expires > ? "
                                       "ORDER BY created_at",
                                   {userId, nowSeconds()})) {
        out.push_back(sessionFrom(r));
    }
    return out;
}

bool Storage::revokeSession(const std::string& userId, const std::string& sessionId)
{
    // The user is part of the condition, so an id that belongs to someone else changes nothing. A
    // session already revoked also counts as no change, and the index is touched only when a row
    // really changed.
    if (db_.run("UPDATE sessions SET revoked = 1 WHERE id = ? AND user = ? AND revoked = 0", {sessionId, userId}) ==
        0) {
        return false;
    }
    sessionIndex_.remove(sessionId);
    return true;
}

// Looks at revocation only. A session whose tokens have expired is still live by this test.
bool Storage::sessionLive(const std::string& sessionId)
{
    return !db_.query("SELECT 1 FROM sessions WHERE id = ? AND revoked = 0", {sessionId}).empty();
}

// Separates a record that is not there, which gives nullopt, from one whose text cannot be read,
// which goes to refuseUnreadable(). list(), all() and findWhere() skip such a record instead.
std::optional<json> Storage::record(const std::string& shop, const std::string& kind, const std::string& id)
{
    std::optional<std::string> text = recordText(shop, kind, id);
    if (!text) {
        return std::nullopt;
    }
    std::optional<json> rec = readRecord(kind, *text);
    if (!rec) {
        refuseUnreadable();
    }
    return rec;
}

std::optional<std::string> Storage::recordText(const std::string& shop, const std::string& kind, const std::string& id)
{
    auto rows = db_.query("SELECT body FROM records WHERE id = ? AND shop = ? AND kind = ?", {id, shop, kind});
    if (rows.empty()) {
        return std::nullopt;
    }
    // The row is a local copy that ends here, so its text is moved out and a large body is not
    // copied again.
    return std::move(std::get<std::string>(rows[0][0]));
}

// The body must carry its id as a string in "_id"; at() throws when it is missing.
void Storage::insertRecord(const std::string& shop, const std::string& kind, const json& body)
{
    adjustCount(shop, kind, 1);
    db_.run("INSERT INTO records (id, shop, kind, body) VALUES (?, ?, ?, ?)",
            {body.at("_id").get<std::string>(), shop, kind, body.dump(-1, ' ', false, json::error_handler_t::replace)});
    // The new record has the highest sequence number of all.
    auto keys = pageKeys_.find({shop, kind});
    // Only a list already loaded is extended. If there is none, pageKeys() will later read it from
    // the table with this record included. Appending keeps the list ascending, which the binary
    // search in forgetRows() needs.
    if (keys != pageKeys_.end()) {
        keys->second.push_back(db_.lastInsertId());
    }
    derived_->saved(shop, kind, body.at("_id").get<std::string>(), body);
}

// The record keeps its sequence number, so its place in the list, the page keys and the counts
// stay as they are. The old text is read before the UPDATE, to find the files it alone refers to.
void Storage::updateRecord(const std::string& shop, const std::string& kind, const json& body)
{
    std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string id = body.at("_id").get<std::string>();
    for (const auto& r :
         db_.query("SELECT body FROM records WHERE id = ? AND shop = ? AND kind = ?", {id, shop, kind})) {
        noteDroppedFiles(Db::text(r[0]), text);
    }
    db_.run("UPDATE records SET body = ? WHERE id = ? AND shop = ? AND kind = ?", {text, id, shop, kind});
    derived_->saved(shop, kind, id, body);
}

// False means that nothing was deleted, either because there is no such record or because its text
// cannot be read.
bool Storage::deleteRecord(const std::string& shop, const std::string& kind, const std::string& id)
{
    auto rows = db_.query("SELECT seq, body FROM records WHERE id = ? AND shop = ? AND kind = ?", {id, shop, kind});
    if (!rows.empty() && !readableText(kind, Db::text(rows[0][1]))) {
        return false;  // kept for repair
    }
    // The row's text and number are needed here, so they were read before the DELETE. The derived
    // data is likewise told while the record is still in the table.
    forgetRows(shop, kind, rows);
    derived_->removing(shop, kind, id);
    int removed = db_.run("DELETE FROM records WHERE id = ? AND shop = ? AND kind = ?", {id, shop, kind});
    adjustCount(shop, kind, -removed);
    return removed > 0;
}

int Storage::deleteWhere(const std::string& shop, const std::string& kind, const std::string& jsonPath,
                         const std::string& value)
{
    // A record that cannot be read is kept for repair (a text that is not JSON is not even looked into).
    auto rows = db_.query("SELECT seq, body, id FROM records WHERE shop = ? AND kind = ? AND "
                          "CASE WHEN json_valid(body) THEN json_extract(body, ?) END = ?",
                          {shop, kind, jsonPath, value});
    // Must come before forgetRows(): a record that stays has to keep its page key, and its files
    // must not be noted as dropped.
    std::erase_if(rows, [&](const SqlRow& r) { return !readableText(kind, Db::text(r[1])); });
    forgetRows(shop, kind, rows);
    int removed = 0;
    // Deletes by sequence number the very rows that passed the filter. Running the condition again
    // in one DELETE could also take the unreadable ones.
    for (const auto& r : rows) {
        derived_->removing(shop, kind, Db::text(r[2]));
        removed += db_.run("DELETE FROM records WHERE seq = ?", {Db::integer(r[0])});
    }
    adjustCount(shop, kind, -removed);
    return removed;
}

// Expects the sequence number in column 0 and the body in column 1, as both callers select them.
// The empty text stands for the state after the delete, so every file the record names is noted as
// dropped.
void Storage::forgetRows(const std::string& shop, const std::string& kind, const std::vector<SqlRow>& rows)
{
    auto keys = pageKeys_.find({shop, kind});
    for (const auto& r : rows) {
        noteDroppedFiles(Db::text(r[1]), {});
        if (keys != pageKeys_.end()) {
            // The keys are ascending, so a binary search finds the one to erase. The comparison
            // below is needed because lower_bound gives the next larger key when this one is
            // absent.
            auto at = std::lower_bound(keys->second.begin(), keys->second.end(), Db::integer(r[0]));
            if (at != keys->second.end() && *at == Db::integer(r[0])) {
                keys->second.erase(at);
            }
        }
    }
}

namespace {

// Names of the served files a stored JSON text refers to (".../files/<name>").
std::set<std::string> fileNamesIn(std::string_view text)
{
    static constexpr std::string_view marker = "/files/";
    std::set<std::string> names;
    // A name is the run of digits, lower-case letters and dots after the marker. In
    // "/files/ab12.jpg" followed by a quote, the quote ends it and ab12.jpg is taken; "/files/"
    // followed directly by a quote yields no name. The search goes on from where the name ended,
    // so it always moves forward.
    for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at)) {
        at += marker.size();
        std::size_t end = at;
        while (end < text.size() &&
               ((text[end] >= '0' && text[end] <= '9') || (text[end] >= 'a' && text[end] <= 'z') || text[end] == '.')) {
            ++end;
        }
        if (end > at) {
            names.emplace(text.substr(at, end - at));
        }
        at = end;
    }
    return names;
}

}  // namespace

// Only notes names and deletes nothing, since another record or the shop itself may still use the
// file. With a.png and b.png before and only b.png after, a.png is noted.
void Storage::noteDroppedFiles(std::string_view before, std::string_view after)
{
    auto names = fileNamesIn(before);
    if (names.empty()) {
        return;
    }
    auto kept = fileNamesIn(after);
    for (const auto& name : names) {
        if (!kept.count(name)) {
            dropped_.insert(name);
        }
    }
}

// Call it after the rows have been changed, or the old text would still count as a use. The noted
// names carry no shop, and the whole list is cleared at the end, so it has to run for the shop
// whose changes filled it.
void Storage::deleteUnreferencedFiles(const std::string& shop)
{
    for (const auto& name : dropped_) {
        const std::string reference = "/files/" + name;
        // A plain search for the text, which can only err towards keeping: "/files/ab.jp" is also
        // found inside "/files/ab.jpg".
        bool used = !db_.query("SELECT 1 FROM records WHERE shop = ? AND instr(body, ?) > 0 LIMIT 1", {shop, reference})
                         .empty() ||
            !db_.query("SELECT 1 FROM shops WHERE id = ? AND instr(body, ?) > 0", {shop, reference}).empty();
        if (!used) {
            deleteFile(name, shop);
        }
    }
    dropped_.clear();
}

// Discards the notes without deleting files, so that names from changes that were not kept do not
// reach a later clean-up.
void Storage::forgetDroppedFiles()
{
    dropped_.clear();
}

// Unreadable records are left out of the items but still counted in the total, so a page may hold
// fewer than `limit` items without being the last.
Page Storage::list(const std::string& shop, const std::string& kind, std::int64_t page, std::int64_t limit,
                   const std::string& reader)
{
    RawPage raw = listRaw(shop, kind, page, limit, reader);
    Page out;
    out.total = raw.total;
    out.items.reserve(raw.items.size());
    for (const auto& text : raw.items) {
        if (auto rec = readRecord(kind, text)) {
            out.items.push_back(std::move(*rec));
        }
    }
    return out;
}

RawPage Storage::listRaw(const std::string& shop, const std::string& kind, std::int64_t page, std::int64_t limit,
                         const std::string& reader)
{
    RawPage out;
    out.total = count(shop, kind);
    // Newest first, by key: a page starts below a sequence number, which the index finds at once
    // (an OFFSET would step over every record before the page). Where the reader's previous page
    // ended, this one starts, so records saved or deleted between two pages of one reload are
    // neither repeated nor skipped; any other page starts at its rank among the records now.
    const CursorKey cursorKey{reader, shop, kind, limit};
    // The page holds records with a number lower than this; no value means it starts at the
    // newest.
    std::optional<std::int64_t> below;
    bool empty = false;
    const auto now = std::chrono::steady_clock::now();
    auto cursor = reader.empty() ? cursors_.end() : cursors_.find(cursorKey);
    if (cursor != cursors_.end() && now - cursor->second.at > kCursorLife) {
        cursor = cursors_.end();
    }
    // With records 1 to 5 and a limit of 2, page 1 shows 5 and 4 and leaves 4 as the next bound.
    // If record 6 is then saved, page 2 still shows 3 and 2. Found by rank it would start at 4 and
    // repeat that record.
    if (cursor != cursors_.end() && cursor->second.nextPage == page) {
        below = cursor->second.nextBelow;
    } else if (cursor != cursors_.end() && cursor->second.page == page) {
        below = cursor->second.below;  // the same page again (its answer was lost)
    } else if (page > 1) {
        // The keys ascend while pages run from the newest, so the rank is counted from the end.
        // With keys 10, 20, 30, 40, 50, page 2 and a limit of 2, the rank is 2, the key is 30, and
        // the bound of 31 lets 30 itself in.
        const auto& keys = pageKeys(shop, kind);
        const std::int64_t rank = (page - 1) * limit;
        if (rank < static_cast<std::int64_t>(keys.size())) {
            below = keys[keys.size() - 1 - static_cast<std::size_t>(rank)] + 1;
        } else {
            empty = true;
        }
    }
    std::vector<SqlRow> rows;
    if (!empty) {
        rows = below ? db_.query("SELECT seq, body FROM records WHERE shop = ? AND kind = ? AND seq < ? "
                                 "ORDER BY seq DESC LIMIT ?",
                                 {shop, kind, *below, limit})
                     : db_.query("SELECT seq, body FROM records WHERE shop = ? AND kind = ? ORDER BY seq DESC LIMIT ?",
                                 {shop, kind, limit});
    }
    out.items.reserve(rows.size());
    for (auto& r : rows) {
        out.items.push_back(std::move(std::get<std::string>(r[1])));
    }
    if (!reader.empty() && !empty) {
        if (cursors_.size() >= kMaxCursors) {
            cursors_.clear();  // only a shortcut: every page is found without one
        }
        // The last row has the lowest number of the page, and the next page reads strictly below
        // it. Keeping this page's own bound as well lets a repeated request get the same start.
        cursors_[cursorKey] = Cursor{page, below, page + 1, rows.empty() ? below : Db::integer(rows.back()[0]), now};
    }
    return out;
}

// Read from the table once, then kept up to date by insertRecord() and forgetRows(). The ascending
// order is part of the contract: listRaw() counts from its end and forgetRows() searches it. The
// reference must not be used after forgetCaches().
const std::vector<std::int64_t>& Storage::pageKeys(const std::string& shop, const std::string& kind)
{
    auto key = std::make_pair(shop, kind);
    auto it = pageKeys_.find(key);
    if (it == pageKeys_.end()) {
        std::vector<std::int64_t> keys;
        for (const auto& r :
             db_.query("SELECT seq FROM records WHERE shop = ? AND kind = ? ORDER BY seq", {shop, kind})) {
            keys.push_back(Db::integer(r[0]));
        }
        it = pageKeys_.emplace(key, std::move(keys)).first;
    }
    return it->second;
}

std::vector<json> Storage::all(const std::string& shop, const std::string& kind)
{
    std::vector<json> out;
    for (const auto& r :
         db_.query("SELECT body FROM records WHERE shop = ? AND kind = ? ORDER BY seq DESC", {shop, kind})) {
        if (auto rec = readRecord(kind, Db::text(r[0]))) {
            out.push_back(std::move(*rec));
        }
    }
    return out;
}

std::vector<json> Storage::findWhere(const std::string& shop, const std::string& kind, const std::string& jsonPath,
                                     const std::string& value)
{
    std::vector<json> out;
    // The CASE keeps json_extract away from text that is not JSON, where it would raise an error
    // and fail the whole query. Such a row gives NULL, which equals nothing, and so is skipped.
    for (const auto& r : db_.query("SELECT body FROM records WHERE shop = ? AND kind = ? AND "
                                   "CASE WHEN json_valid(body) THEN json_extract(body, ?) END = ? ORDER BY seq DESC",
                                   {shop, kind, jsonPath, value})) {
        if (auto rec = readRecord(kind, Db::text(r[0]))) {
            out.push_back(std::move(*rec));
        }
    }
    return out;
}

std::int64_t Storage::count(const std::string& shop, const std::string& kind)
{
    // Held over the lookup, the query and the store together, so that an adjustCount() on another
    // thread cannot fall between counting the rows and keeping the number.
    std::lock_guard lock(db_.mutex());
    auto key = std::make_pair(shop, kind);
    auto it = counts_.find(key);
    if (it != counts_.end()) {
        return it->second;
    }
    auto rows = db_.query("SELECT COUNT(*) FROM records WHERE shop = ? AND kind = ?", {shop, kind});
    return counts_[key] = Db::integer(rows[0][0]);
}

void Storage::adjustCount(const std::string& shop, const std::string& kind, std::int64_t delta)
{
    std::lock_guard lock(db_.mutex());
    auto it = counts_.find({shop, kind});
    // A count not yet cached is left alone. Starting one from the change would make it 1 for a
    // shop that already has 50 records; count() will read the true number when asked.
    if (it != counts_.end()) {
        it->second += delta;
    }
}

// Needed when rows change without adjustCount() and forgetRows(), as in deleteAccount(). Both
// caches fill again from the table on their next use.
void Storage::forgetCaches()
{
    std::lock_guard lock(db_.mutex());
    counts_.clear();
    pageKeys_.clear();
}

std::int64_t Storage::nextCounter(const std::string& shop, const std::string& name)
{
    // The first call for a shop and name gives 1, the next 2. The number does not depend on how
    // many records exist, so deleting a record does not make its number come round again.
    db_.run("INSERT INTO counters (shop, name, value) VALUES (?, ?, 1) "
            "ON CONFLICT(shop, name) DO UPDATE SET value = value + 1",
            {shop, name});
    auto rows = db_.query("SELECT value FROM counters WHERE shop = ? AND name = ?", {shop, name});
    return Db::integer(rows[0][0]);
}

void Storage::putFile(const std::string& name, const std::string& shop, const std::string& contentType,
                      const std::string& bytes)
{
    // Blob marks the bytes as binary, so they are not stored as text. The name is the primary key
    // and this is a plain INSERT, so an existing file is not overwritten.
    db_.run("INSERT INTO files (name, shop, content_type, data, created_at) VALUES (?, ?, ?, ?, ?)",
            {name, shop, contentType, Blob{bytes}, nowIso()});
}

std::optional<FileRow> Storage::file(const std::string& name)
{
    auto rows = db_.query("SELECT content_type, data FROM files WHERE name = ?", {name});
    if (rows.empty()) {
        return std::nullopt;
    }
    return FileRow{Db::text(rows[0][0]), Db::text(rows[0][1])};
}

void Storage::deleteFile(const std::string& name, const std::string& shop)
{
    // Both must match: the names come from stored JSON text, and one that belongs to another
    // shop's file must not delete it.
    db_.run("DELETE FROM files WHERE name = ? AND shop = ?", {name, shop});
}

}  // namespace svc
