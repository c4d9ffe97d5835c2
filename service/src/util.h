#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace svc {

using json = nlohmann::json;

// Hex text of `bytes` random bytes from the system's secure generator.
std::string randomHex(std::size_t bytes);
// A record id: 24 hexadecimal characters.
std::string newId();
// `digits` random decimal digits.
std::string randomDigits(int digits);
// SHA-256 of the text, as lower-case hex (tokens are stored only as hashes).
std::string sha256Hex(std::string_view text);

// Now as UTC ISO-8601 with milliseconds and "Z".
std::string nowIso();
// Seconds since the epoch, moved by the test shift below; every expiry and pace reads it.
std::int64_t nowSeconds();
// Tests only: moves nowSeconds() by `shift` in this process, so an expiry or a pace is reached
// without waiting for it; a shift of 0 puts the clock back.
void setClockShiftForTests(std::int64_t shiftSeconds);
// Reads ISO-8601 with "Z", an offset or no zone (local time); milliseconds since the epoch.
std::optional<std::int64_t> parseIsoMillis(const std::string& text);
// UTC ISO text of an epoch time in milliseconds.
std::string isoFromMillis(std::int64_t millis);
// Local date-time without zone ("yyyy-MM-ddTHH:mm:ss.mmm") of an epoch time in milliseconds.
std::string localIsoFromMillis(std::int64_t millis);

// A routed path segment as sent: the byte that stands for an encoded "/" (which the server keeps
// inside its segment) back as "/".
std::string decodedSegment(std::string text);

bool isHexId(const std::string& id);
bool isDigits(const std::string& text);
std::string toLower(std::string text);
std::string trim(const std::string& text);

// Whether no array or object in the JSON text nests deeper than `limit` (counted on the text, before
// anything parses or copies it: both recurse per level).
bool jsonDepthWithin(std::string_view text, int limit);
// Whether a Content-Type names JSON ("application/json", with or without parameters).
bool isJsonType(const std::string& contentType);

// Text of a reference: an id text or an object with "_id"/"id".
std::string refId(const json& value);

// The text with every control character (and a backslash) written as an escape, so that nothing a
// client sends can forge or rewrite a console line.
std::string printable(std::string_view text);

// The console line of an answered request: method, path and status only (never query strings,
// headers or bodies). A served file's name is its only key, so it is left out.
std::string requestLogLine(const std::string& method, const std::string& path, int status);

// Writes `line` with its end in one piece, then flushes: the service's threads share the console,
// and a line written in pieces may have another thread's line written into it.
void logLine(std::ostream& out, const std::string& line);

}  // namespace svc
