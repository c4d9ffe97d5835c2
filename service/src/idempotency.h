#pragma once

// Answers kept under the idempotency keys clients send with their changes, so that a change sent
// again with its key (after its answer was lost) is answered as the first time instead of being
// carried out twice. They are rows of the data file, written in the transaction of the change they
// answer: a restart keeps them, and a change that never committed left no key either.
#include "db.h"
#include "util.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace svc {

struct KeptAnswer {
    int status = 0;
    std::string contentType;
    std::string body;
};

// Callers hold the storage lock across find(), the change and keep(), and call keep() inside the
// change's transaction (see Service), so a repeat that arrives while the first is still running
// waits for it and finds its answer.
class IdempotencyKeys {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr std::chrono::hours kLife{24};
    // What one shop's kept answers may hold in all; its sessions share it.
    static constexpr std::size_t kShopBudget = 16 * 1024 * 1024;

    // Reads back the sizes of the kept answers and drops those past their life.
    explicit IdempotencyKeys(Db& db, std::size_t shopBudget = kShopBudget);

    // What a repeat of a change answers when a record its kept answer holds (under `name`, "bill"
    // say) is gone since: the kind's "not found" text; none for a name that holds no record.
    using RecordName = std::function<std::optional<std::string>(const std::string& name)>;
    void setRecordNames(RecordName names) { recordNames_ = std::move(names); }

    enum class Match { None, Same, Different };
    struct Found {
        Match match = Match::None;
        KeptAnswer answer;  // for Same
    };
    // `scope` keeps one caller's keys apart from another's (a session's id); `fingerprint` stands
    // for the request the key came with. An answer kept by its records' ids answers the records
    // as they are now.
    Found find(const std::string& scope, const std::string& key, const std::string& fingerprint);
    // Keeps a JSON envelope answer. Past the shop's budget the shop's own oldest answers go; an
    // answer larger than the budget is kept as the ids of the records in its "data".
    void keep(const std::string& shop, const std::string& scope, const std::string& key, const std::string& fingerprint,
              const KeptAnswer& answer);
    // After a rolled-back transaction: the sizes are read again from what was committed. A row that
    // cannot be read (a size or status out of range, a value of another type) is dropped, and said
    // on the console; a cache of answers never keeps the service from starting.
    void reload();

    void setClock(Clock clock) { clock_ = std::move(clock); }
    std::size_t shopBytes(const std::string& shop) const;

private:
    std::int64_t nowMillis() const;
    void expire();
    void dropOldest(const std::string& shop, const std::string& keptScope, const std::string& keptHash);
    // Drops one kept answer that cannot be replayed; the repeat is then taken as a new change.
    void dropDamaged(const std::string& scope, const std::string& keyHash);
    // The 404 a repeat answers when a record of its kept answer is gone (the envelope parsed).
    std::optional<KeptAnswer> goneRecord(const json& envelope, const std::string& shop);

    Db& db_;
    std::size_t shopBudget_;
    Clock clock_;
    RecordName recordNames_;
    std::map<std::string, std::size_t> shopBytes_;
};

// Whether a header value can be a key: 16 to 128 visible ASCII characters.
bool validIdempotencyKey(const std::string& key);

}  // namespace svc
