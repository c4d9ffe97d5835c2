#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace svc {

// Bytes bound as a BLOB rather than as text.
struct Blob {
    std::string bytes;
};

using SqlParam = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using SqlRow = std::vector<SqlValue>;

// The data file's disk (or its size limit) is full: writes fail, reads go on.
struct StorageFull : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One SQLite connection. Every statement is prepared and its values bound; no value is ever
// pasted into SQL text.
class Db {
public:
    explicit Db(const std::string& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const std::string& sql);
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlParam>& params = {});
    // Runs a statement; answers the number of rows it changed.
    int run(const std::string& sql, const std::vector<SqlParam>& params = {});

    // The row id of the last row this connection inserted.
    std::int64_t lastInsertId();

    std::recursive_mutex& mutex() { return mutex_; }

    static std::string text(const SqlValue& v);
    static std::int64_t integer(const SqlValue& v);

private:
    sqlite3_stmt* prepare(const std::string& sql, const std::vector<SqlParam>& params);
    [[noreturn]] void fail(int rc, const std::string& what);

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace svc
