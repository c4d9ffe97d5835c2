#pragma once

// The one rule for a stored record the service can read. A record cannot be read when its stored
// text is not JSON, is JSON but not an object, or holds something other than a number (or null)
// under a key whose amount the service works out balances and dues from (amountKeysRead). Such a
// record is left out of every answer that lists, counts or reads it, and of the derived tables;
// read by its own id it answers 500 RECORD_UNREADABLE. It is never deleted or rewritten.
#include "db.h"
#include "util.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// The top-level keys of a storage kind ("transactions", "customers", ...) that must hold a number
// or null: a party's opening balance, an entry's and a bill's or estimate's total (with what the
// document received and what is due), a payment's amount. Empty for the other kinds.
const std::vector<std::string>& amountKeysRead(std::string_view kind);

// Whether the stored text of a record of `kind` can be read, without building it (one pass).
bool readableText(std::string_view kind, std::string_view text);

// The record of `kind` built from its stored text, or nothing when it cannot be read. Agrees with
// readableText on every text.
std::optional<json> readRecord(std::string_view kind, std::string_view text);

// Every record of the data file that cannot be read, each said once on the console with its id and
// kind (read a chunk at a time, so a large file is never held whole); their sequence numbers.
std::vector<std::int64_t> unreadableRecords(Db& db);

// The answer to reading a record that cannot be read by its own id.
extern const char* const kUnreadableCode;
extern const char* const kUnreadableMessage;
[[noreturn]] void refuseUnreadable();

}  // namespace svc
