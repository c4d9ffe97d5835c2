/*
 * Answers a repeated change from rows of `kept_answers` instead of running it again. find() looks
 * a row up by scope and hashed key, checks it and builds the reply; keep() writes a row and then
 * trims its shop to the budget. They share `shopBytes_`, a tally of bytes per shop that must
 * follow the table: keep(), dropOldest() and expire() adjust it, reload() rebuilds it. A rollback
 * undoes rows but not the tally, so reload() has to follow one. Rows that fail the checks are
 * deleted and their keys count as unused.
 */
#include "idempotency.h"

#include "readable.h"
#include "util.h"

#include <algorithm>
#include <iostream>
#include <limits>

namespace svc {

namespace {

std::string dumped(const json& value)
{
    // Bytes that are not valid UTF-8 become the replacement character; the library's default
    // handler would throw while an answer is being kept or replayed.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// An answer too large for the budget: its message, the ids of the records in its "data" and the
// rest of its "data" (small values beside the records).
std::string byRecords(const std::string& envelopeText)
{
    // Malformed text parses to a discarded value instead of throwing. That is no object, so the
    // result is an empty message, no refs and null data.
    json envelope = json::parse(envelopeText, nullptr, false);
    json kept = {{"message", envelope.is_object() ? envelope.value("message", json("")) : json("")},
                 {"refs", json::object()},
                 {"data", nullptr}};
    if (!envelope.is_object() || !envelope.contains("data")) {
        return dumped(kept);
    }
    json data = std::move(envelope["data"]);
    if (!data.is_object()) {
        kept["data"] = std::move(data);
        return dumped(kept);
    }
    json rest = json::object();
    for (auto& [name, value] : data.items()) {
        // For {"bill": {"_id": "b1", "total": 5}, "count": 3} this gives refs {"bill": "b1"} and
        // data {"count": 3}; find() later reads b1 from the records table.
        if (value.is_object() && value.contains("_id") && value["_id"].is_string()) {
            kept["refs"][name] = value["_id"];
        } else {
            rest[name] = std::move(value);
        }
    }
    kept["data"] = std::move(rest);
    return dumped(kept);
}

// A kept row's size past this is no size any answer had: the row is damaged.
constexpr std::int64_t kMaxRowBytes = std::int64_t{1} << 40;

const std::int64_t* integerIn(const SqlValue& v)
{
    // Null when the column holds another type. The pointer looks into the row's own value, so it
    // is good only while the row lives.
    return std::get_if<std::int64_t>(&v);
}

bool sendableStatus(const SqlValue& v)
{
    const std::int64_t* status = integerIn(v);
    return status && *status >= 200 && *status <= 599;
}

std::string envelope(int status, const std::string& message, json data, const std::string& code)
{
    // "success" follows from the status: 399 gives true, 400 gives false. An empty code is written
    // as null.
    return dumped(json{{"success", status < 400},
                       {"message", message},
                       {"data", std::move(data)},
                       {"code", code.empty() ? json(nullptr) : json(code)},
                       {"pagination", nullptr}});
}

}  // namespace

IdempotencyKeys::IdempotencyKeys(Db& db, std::size_t shopBudget)
    : db_(db), shopBudget_(shopBudget), clock_([] { return std::chrono::system_clock::now(); })
{
    std::lock_guard lock(db_.mutex());
    // expire() sums and then deletes, so both steps share one transaction. The tally is still
    // empty here; reload() counts what is left. It locks the mutex again on this thread, which
    // takes a mutex its holder may lock twice.
    db_.exec("BEGIN IMMEDIATE");
    try {
        expire();
        db_.exec("COMMIT");
    } catch (...) {
        // The transaction must not stay open on `db_` when the constructor fails.
        db_.exec("ROLLBACK");
        throw;
    }
    reload();
}

std::int64_t IdempotencyKeys::nowMillis() const
{
    // Time comes through `clock_`, so a clock set with setClock() governs lookup, keeping and
    // expiry alike.
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_().time_since_epoch()).count();
}

void IdempotencyKeys::reload()
{
    std::lock_guard lock(db_.mutex());
    shopBytes_.clear();
    std::vector<std::pair<std::string, std::string>> damaged;
    // typeof() tells the column types without loading the bodies just to count them.
    for (const auto& r : db_.query("SELECT scope, key_hash, shop, size, status, by_records, typeof(content_type), "
                                   "typeof(body) FROM kept_answers")) {
        const std::int64_t* size = integerIn(r[3]);
        const std::int64_t* byRecords = integerIn(r[5]);
        const bool readable = size && *size >= 0 && *size <= kMaxRowBytes && sendableStatus(r[4]) && byRecords &&
            (*byRecords == 0 || *byRecords == 1) && Db::text(r[6]) == "text" &&
            (Db::text(r[7]) == "blob" || Db::text(r[7]) == "text");
        if (!readable) {
            // Left out of the tally, since the size itself may be what is damaged.
            damaged.emplace_back(Db::text(r[0]), Db::text(r[1]));
            continue;
        }
        // Each size is bounded, so the sum of any number of rows stays far inside 64 bits.
        std::size_t& bytes = shopBytes_[Db::text(r[2])];
        bytes =
            std::min<std::size_t>(std::numeric_limits<std::size_t>::max() / 2, bytes + static_cast<std::size_t>(*size));
    }
    for (const auto& [scope, hash] : damaged) {
        db_.run("DELETE FROM kept_answers WHERE scope = ? AND key_hash = ?", {scope, hash});
    }
    if (!damaged.empty()) {
        logLine(std::clog,
                "warning: dropped " + std::to_string(damaged.size()) +
                    " kept idempotency answer(s) that could not be read; their keys are taken as new");
    }
}

void IdempotencyKeys::dropDamaged(const std::string& scope, const std::string& keyHash)
{
    db_.run("DELETE FROM kept_answers WHERE scope = ? AND key_hash = ?", {scope, keyHash});
    logLine(std::clog, "warning: dropped a kept idempotency answer that could not be read; its key is taken as new");
    // Counted anew rather than reduced by the row's size, which cannot be relied on in a damaged
    // row.
    reload();
}

std::optional<KeptAnswer> IdempotencyKeys::goneRecord(const json& envelope, const std::string& shop)
{
    // Without names from setRecordNames() nothing is looked up, and an answer is repeated even if
    // its records are gone.
    if (!recordNames_ || !envelope.is_object() || !envelope.contains("data") || !envelope["data"].is_object()) {
        return std::nullopt;
    }
    for (const auto& [name, value] : envelope["data"].items()) {
        std::string id;
        if (value.is_string()) {
            id = value.get<std::string>();  // a kept reference
        } else if (value.is_object() && value.contains("_id") && value["_id"].is_string()) {
            id = value["_id"].get<std::string>();
        }
        if (id.empty()) {
            continue;
        }
        // A plain string in "data" also lands in `id`; it is passed over when its name has no "not
        // found" text. The shop is part of the lookup, so a record with this id in another shop
        // counts as gone.
        auto notFound = recordNames_(name);
        if (notFound && db_.query("SELECT 1 FROM records WHERE id = ? AND shop = ?", {id, shop}).empty()) {
            // The qualified name is needed because the parameter `envelope` hides the function.
            return KeptAnswer{404, "application/json; charset=utf-8",
                              ::svc::envelope(404, *notFound, nullptr, "NOT_FOUND")};
        }
    }
    return std::nullopt;
}

std::size_t IdempotencyKeys::shopBytes(const std::string& shop) const
{
    // find() rather than operator[], so asking about an unknown shop adds no entry.
    auto it = shopBytes_.find(shop);
    return it == shopBytes_.end() ? 0 : it->second;
}

IdempotencyKeys::Found IdempotencyKeys::find(const std::string& scope, const std::string& key,
                                             const std::string& fingerprint)
{
    // Rows must be strictly newer than this moment, and expire() deletes those at or before it. An
    // answer exactly 24 hours old is therefore expired for both.
    const std::int64_t since = nowMillis() - std::chrono::duration_cast<std::chrono::milliseconds>(kLife).count();
    auto rows = db_.query("SELECT fingerprint, status, content_type, body, by_records, shop FROM kept_answers "
                          "WHERE scope = ? AND key_hash = ? AND kept_at > ?",
                          {scope, sha256Hex(key), since});
    if (rows.empty()) {
        return {};
    }
    const SqlRow& r = rows[0];
    const std::string hash = sha256Hex(key);
    // Tested before the values are used as integers below; the repeat then runs as a new change.
    if (!sendableStatus(r[1]) || !integerIn(r[4])) {
        dropDamaged(scope, hash);
        return {};
    }
    // The key was first used for another request, so the caller learns of the mismatch and gets no
    // stored answer.
    if (Db::text(r[0]) != fingerprint) {
        return {Match::Different, {}};
    }
    KeptAnswer answer{static_cast<int>(Db::integer(r[1])), Db::text(r[2]), Db::text(r[3])};
    const std::string shop = Db::text(r[5]);
    // A prefix test, so that "application/json; charset=utf-8" counts as JSON too.
    if (Db::integer(r[4]) == 0 && answer.contentType.rfind("application/json", 0) != 0) {
        return {Match::Same, std::move(answer)};  // kept as bytes, not read
    }
    // Parsed to look for records. An answer kept whole still goes out as the stored text, not as a
    // fresh dump, unless a record is gone.
    json kept = json::parse(answer.body, nullptr, false);
    if (kept.is_discarded() || !kept.is_object()) {
        dropDamaged(scope, hash);
        return {};
    }
    if (Db::integer(r[4]) != 0) {
        // Checked up front because get<std::string>() below throws on an id of another type.
        const bool refsAreIds = kept["refs"].is_object() &&
            std::all_of(kept["refs"].begin(), kept["refs"].end(), [](const json& id) { return id.is_string(); });
        if (!refsAreIds) {
            dropDamaged(scope, hash);
            return {};
        }
        // Wrapped as an envelope whose "data" holds bare id strings, the second shape goneRecord()
        // understands.
        json gone = {{"data", kept["refs"]}};
        if (auto notFound = goneRecord(gone, shop)) {
            return {Match::Same, std::move(*notFound)};
        }
        // The records as they are now: a repeat learns what the change made of them.
        json data = kept["data"].is_object() ? kept["data"] : json::object();
        for (const auto& [name, id] : kept["refs"].items()) {
            auto found =
                db_.query("SELECT kind, body FROM records WHERE id = ? AND shop = ?", {id.get<std::string>(), shop});
            // Reached just for names without a "not found" text; goneRecord() has already answered
            // for the others.
            if (found.empty()) {
                data[name] = nullptr;
                continue;
            }
            std::optional<json> record = readRecord(Db::text(found[0][0]), Db::text(found[0][1]));
            if (!record) {
                // Read by its own id, as the first answer named it.
                return {
                    Match::Same,
                    KeptAnswer{500, answer.contentType, envelope(500, kUnreadableMessage, nullptr, kUnreadableCode)}};
            }
            data[name] = std::move(*record);
        }
        const json& message = kept["message"];
        answer.body = envelope(answer.status, message.is_string() ? message.get<std::string>() : std::string(),
                               std::move(data), {});
        return {Match::Same, std::move(answer)};
    }
    // Only a success is held against the records; an error answer is repeated as it was.
    if (answer.status < 300) {
        if (auto notFound = goneRecord(kept, shop)) {
            return {Match::Same, std::move(*notFound)};
        }
    }
    return {Match::Same, std::move(answer)};
}

void IdempotencyKeys::keep(const std::string& shop, const std::string& scope, const std::string& key,
                           const std::string& fingerprint, const KeptAnswer& answer)
{
    // Must come before the subtraction below: an expired row under this same key leaves the tally
    // here, and is then no longer found to be subtracted twice.
    expire();
    const std::string hash = sha256Hex(key);
    for (const auto& r :
         db_.query("SELECT shop, size FROM kept_answers WHERE scope = ? AND key_hash = ?", {scope, hash})) {
        // The row about to be replaced gives its bytes back to the shop it was kept for, which
        // need not be `shop`.
        std::size_t& bytes = shopBytes_[Db::text(r[0])];
        // Bounded by the tally, because an unsigned 100 less 120 would wrap to a huge number and
        // make dropOldest() clear out the shop.
        bytes -= std::min(bytes, static_cast<std::size_t>(Db::integer(r[1])));
    }
    const std::size_t overhead =
        scope.size() + hash.size() + fingerprint.size() + shop.size() + answer.contentType.size();
    // With a budget of 1000 and an overhead of 200, a body of 800 bytes is kept whole and one of
    // 801 by its records' ids.
    const bool large = answer.body.size() + overhead > shopBudget_;
    const std::string body = large ? byRecords(answer.body) : answer.body;
    const std::size_t size = body.size() + overhead;
    db_.run("INSERT OR REPLACE INTO kept_answers "
            "(scope, key_hash, shop, fingerprint, status, content_type, body, by_records, size, kept_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {scope, hash, shop, fingerprint, std::int64_t{answer.status}, answer.contentType, Blob{body},
             std::int64_t{large ? 1 : 0}, static_cast<std::int64_t>(size), nowMillis()});
    shopBytes_[shop] += size;
    if (shopBytes_[shop] > shopBudget_) {
        dropOldest(shop, scope, hash);
    }
}

void IdempotencyKeys::dropOldest(const std::string& shop, const std::string& keptScope, const std::string& keptHash)
{
    // A reference into the map, so each subtraction below updates the tally itself.
    std::size_t& bytes = shopBytes_[shop];
    // Only this shop's answers, oldest first; the one just kept stays whatever its size.
    while (bytes > shopBudget_) {
        // Read in batches of sixteen, so a shop slightly over budget does not load its whole list.
        // rowid settles the order of answers kept in the same millisecond.
        auto rows = db_.query("SELECT scope, key_hash, size FROM kept_answers WHERE shop = ? "
                              "AND NOT (scope = ? AND key_hash = ?) ORDER BY kept_at, rowid LIMIT 16",
                              {shop, keptScope, keptHash});
        // Nothing but the answer just kept is left, and the shop may stay above its budget.
        if (rows.empty()) {
            break;
        }
        for (const auto& r : rows) {
            // With a budget of 1000, a tally of 1150 and oldest rows of 100 bytes each, two rows
            // go and the tally ends at 950.
            if (bytes <= shopBudget_) {
                break;
            }
            db_.run("DELETE FROM kept_answers WHERE scope = ? AND key_hash = ?", {Db::text(r[0]), Db::text(r[1])});
            bytes -= std::min(bytes, static_cast<std::size_t>(Db::integer(r[2])));
        }
    }
}

void IdempotencyKeys::expire()
{
    // Taken once, so the sum and the delete cover the same rows; a second reading of the clock
    // could delete rows whose bytes were not subtracted.
    const std::int64_t until = nowMillis() - std::chrono::duration_cast<std::chrono::milliseconds>(kLife).count();
    auto rows = db_.query("SELECT shop, SUM(size) FROM kept_answers WHERE kept_at <= ? GROUP BY shop", {until});
    if (rows.empty()) {
        return;
    }
    for (const auto& r : rows) {
        auto it = shopBytes_.find(Db::text(r[0]));
        // No entry is normal while the constructor runs, before reload() has filled the map.
        if (it != shopBytes_.end()) {
            it->second -= std::min(it->second, static_cast<std::size_t>(Db::integer(r[1])));
        }
    }
    db_.run("DELETE FROM kept_answers WHERE kept_at <= ?", {until});
}

bool validIdempotencyKey(const std::string& key)
{
    if (key.size() < 16 || key.size() > 128) {
        return false;
    }
    for (unsigned char c : key) {
        // Refuses control characters, the space (32), DEL (127) and, read as unsigned, the bytes
        // of non-ASCII text.
        if (c <= 32 || c >= 127) {
            return false;
        }
    }
    return true;
}

}  // namespace svc
