#pragma once

#include <span>
#include <string>
#include <string_view>

// Writes into `out` the JSON object `text` without its top-level members whose key is written as
// one of `keys`; the members kept are copied as written, in their order. `text` must be one
// well-formed object, as the page parser has checked a list page's records to be. Returns the
// number of members kept.
size_t objectWithout(std::string_view text, std::span<const std::string_view> keys, std::string& out);
