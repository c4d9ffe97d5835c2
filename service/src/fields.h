#pragma once

#include "util.h"

#include <cstddef>
#include <string>

namespace svc {

// The most characters a stored text under `key` may hold (a key the table does not name gets the
// general limit).
std::size_t textLimit(const std::string& key);

// Checks every text and date a request would store: a text past its key's limit, or a date that
// does not exist as written, is refused with 400 naming the key. A value equal to the one stored
// under the same place in `old` is taken as it is, so a record stored before the limits can still be
// saved with that field unchanged.
void checkFields(const json& body, const json* old = nullptr);
// The same for one key's value.
void checkField(const std::string& key, const json& value, const json* old = nullptr);

}  // namespace svc
