#include "db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace svc {

namespace {

// A cached statement is reset after each use: a statement left stepping keeps its transaction open.
struct StmtGuard {
    // Borrowed from the statement cache, which finalizes it; the guard only makes it ready for
    // reuse.
    sqlite3_stmt* stmt;
    ~StmtGuard()
    {
        sqlite3_reset(stmt);
        // sqlite3_reset keeps the bindings, so without this a later use could see old values.
        sqlite3_clear_bindings(stmt);
    }
};

}  // namespace

namespace {

// The data file holds every shop's records: readable by its owner only. SQLite gives the WAL and
// shared-memory files it creates the mode of the data file; older files are narrowed too.
void restrictToOwner(const std::string& path)
{
    // Creating the file here, before SQLite does, gives a new one mode 0600 from the start. A
    // failed open is left for sqlite3_open_v2 to meet.
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::string file = path + suffix;
        struct stat info {};
        // Only regular files owned by this process's user are changed, and bits are only taken
        // away: 0644 becomes 0600.
        if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            (info.st_mode & 077) != 0) {
            ::chmod(file.c_str(), info.st_mode & 0700);
        }
    }
}

}  // namespace

Db::Db(const std::string& path)
{
    restrictToOwner(path);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. The close is needed
        // here because a throwing constructor does not run the destructor.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    // Under WAL this syncs at checkpoints rather than at each commit: a power cut can lose the
    // latest commits but does not corrupt the file.
    exec("PRAGMA synchronous=NORMAL");
    // SQLite sets this per connection, so it has to be repeated at each opening.
    exec("PRAGMA foreign_keys=ON");
    // Large shops: keep the list index and recent pages in memory.
    exec("PRAGMA cache_size=-65536");
    exec("PRAGMA mmap_size=2147418112");
}

Db::~Db()
{
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (auto& [sql, stmt] : statements_) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db_);
}

void Db::exec(const std::string& sql)
{
    std::lock_guard lock(mutex_);
    char* error = nullptr;
    // Takes several statements separated by semicolons, without parameters; rows they yield are
    // dropped.
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        fail(rc, "sqlite: " + message);
    }
}

sqlite3_stmt* Db::prepare(const std::string& sql, const std::vector<SqlParam>& params)
{
    // Each statement is prepared once and kept: the service's statements are a fixed set.
    sqlite3_stmt*& stmt = statements_[sql];
    if (!stmt && sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        // Removes the empty entry so that a later call prepares afresh. `stmt` refers into that
        // entry and must not be used after this.
        statements_.erase(sql);
        throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1.
        int index = static_cast<int>(i + 1);
        const auto& p = params[i];
        if (std::holds_alternative<std::nullptr_t>(p)) {
            sqlite3_bind_null(stmt, index);
        } else if (auto n = std::get_if<std::int64_t>(&p)) {
            sqlite3_bind_int64(stmt, index, *n);
        } else if (auto d = std::get_if<double>(&p)) {
            sqlite3_bind_double(stmt, index, *d);
        } else if (auto s = std::get_if<std::string>(&p)) {
            // SQLITE_TRANSIENT has SQLite copy the bytes, so the caller's parameters need not
            // outlive the binding.
            sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        } else if (auto b = std::get_if<Blob>(&p)) {
            sqlite3_bind_blob(stmt, index, b->bytes.data(), static_cast<int>(b->bytes.size()), SQLITE_TRANSIENT);
        }
    }
    return stmt;
}

std::vector<SqlRow> Db::query(const std::string& sql, const std::vector<SqlParam>& params)
{
    std::lock_guard lock(mutex_);
    // The lock is held until the last row is copied out, so no other thread can step or rebind the
    // same cached statement meanwhile.
    StmtGuard guard{prepare(sql, params)};
    std::vector<SqlRow> rows;
    for (;;) {
        int rc = sqlite3_step(guard.stmt);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            fail(rc, std::string("sqlite step: ") + sqlite3_errmsg(db_));
        }
        int columns = sqlite3_column_count(guard.stmt);
        SqlRow row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(guard.stmt, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(guard.stmt, c)));
                break;
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(guard.stmt, c)); break;
            case SQLITE_NULL: row.emplace_back(nullptr); break;
            default: {
                const void* data = sqlite3_column_blob(guard.stmt, c);
                int size = sqlite3_column_bytes(guard.stmt, c);
                row.emplace_back(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)));
            }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

int Db::run(const std::string& sql, const std::vector<SqlParam>& params)
{
    std::lock_guard lock(mutex_);
    StmtGuard guard{prepare(sql, params)};
    int rc = sqlite3_step(guard.stmt);
    // Steps once: a statement that yields rows is accepted, but its rows are not read.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fail(rc, std::string("sqlite step: ") + sqlite3_errmsg(db_));
    }
    return sqlite3_changes(db_);
}

void Db::fail(int rc, const std::string& what)
{
    // Extended result codes keep the primary code in their low byte.
    if ((rc & 0xFF) == SQLITE_FULL) {
        throw StorageFull(what);
    }
    throw std::runtime_error(what);
}

std::int64_t Db::lastInsertId()
{
    // Takes no lock: a caller sharing the connection holds mutex() from the insert to this call,
    // or another thread's insert may come between.
    return sqlite3_last_insert_rowid(db_);
}

std::string Db::text(const SqlValue& v)
{
    if (auto s = std::get_if<std::string>(&v)) {
        return *s;
    }
    if (auto n = std::get_if<std::int64_t>(&v)) {
        return std::to_string(*n);
    }
    // Null and floating values give empty text.
    return {};
}

std::int64_t Db::integer(const SqlValue& v)
{
    if (auto n = std::get_if<std::int64_t>(&v)) {
        return *n;
    }
    if (auto d = std::get_if<double>(&v)) {
        // Truncates toward zero, 2.9 to 2. Null and text give 0, even text made of digits.
        return static_cast<std::int64_t>(*d);
    }
    return 0;
}

}  // namespace svc
