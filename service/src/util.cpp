/*
 * Gives the service its random ids and codes, hashes, clock readings, ISO time conversion, text
 * checks and console lines. The random texts draw on fillRandom(), and both ISO writers go through
 * isoText(), whose rounding parseIsoMillis() mirrors. The functions keep no state between calls
 * except the clock shift, an atomic that moves nowSeconds() but not nowIso().
 */
#include "util.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <stdexcept>

namespace svc {

namespace {

void fillRandom(unsigned char* out, std::size_t size)
{
    // getrandom() may give fewer bytes than asked for, so each round goes on where the last one
    // stopped. An error throws, so no caller takes a partly filled buffer for random text.
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = getrandom(out + done, size - done, 0);
        if (got < 0) {
            throw std::runtime_error("no random source");
        }
        done += static_cast<std::size_t>(got);
    }
}

const char* kHex = "0123456789abcdef";

}  // namespace

std::string randomHex(std::size_t bytes)
{
    std::string raw(bytes, '\0');
    fillRandom(reinterpret_cast<unsigned char*>(raw.data()), bytes);
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char c : raw) {
        // High half first, so byte 0xA7 becomes "a7" and the text is twice as long as the raw
        // bytes.
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

std::string newId()
{
    // 12 bytes make 24 characters, the length isHexId() asks for.
    return randomHex(12);
}

std::string randomDigits(int digits)
{
    std::string out;
    while (static_cast<int>(out.size()) < digits) {
        // One byte per try: 137 gives '7', while 250 to 255 are drawn again, so the loop may run
        // more often than `digits` times.
        unsigned char c;
        fillRandom(&c, 1);
        if (c < 250) {  // 250 = 25 * 10: no bias towards low digits
            out.push_back(static_cast<char>('0' + c % 10));
        }
    }
    return out;
}

std::string sha256Hex(std::string_view text)
{
    // Sized for the largest digest the library has; SHA-256 sets `len` to 32, which gives 64
    // characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

namespace {
std::atomic<std::int64_t> clockShiftSeconds{0};
}  // namespace

std::int64_t nowSeconds()
{
    // The shift is a lone number that guards no other data, so a relaxed load is enough.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() +
        clockShiftSeconds.load(std::memory_order_relaxed);
}

void setClockShiftForTests(std::int64_t shiftSeconds)
{
    clockShiftSeconds.store(shiftSeconds, std::memory_order_relaxed);
}

namespace {

// The calendar fields of `millis` (milliseconds since the epoch): in UTC with "Z", or in local
// time with no zone.
std::string isoText(std::int64_t millis, bool utc)
{
    std::time_t secs = static_cast<std::time_t>(millis / 1000);
    int ms = static_cast<int>(millis % 1000);
    // Division rounds towards zero, so times before 1970 leave a negative remainder: -1 gives 0
    // seconds and -1 ms, put right here to second -1 and 999 ms.
    if (ms < 0) {
        ms += 1000;
        secs -= 1;
    }
    std::tm tm{};
    if (utc) {
        gmtime_r(&secs, &tm);
    } else {
        localtime_r(&secs, &tm);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%s", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, ms, utc ? "Z" : "");
    return buf;
}

}  // namespace

std::string isoFromMillis(std::int64_t millis)
{
    return isoText(millis, true);
}

std::string localIsoFromMillis(std::int64_t millis)
{
    return isoText(millis, false);
}

std::string nowIso()
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return isoFromMillis(ms);
}

namespace {

// Reads `count` digits at `pos`; false when any is missing.
bool digitsAt(const std::string& text, std::size_t pos, std::size_t count, int& value)
{
    // The length is checked before a character is read, so callers may pass a position beyond the
    // end of the text.
    if (pos + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024 and 2000 are leap years, 1900 is not. The table is read at `month - 1`, so the caller
    // must have checked that the month is 1 to 12.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<std::int64_t> parseIsoMillis(const std::string& text)
{
    // Only a time that exists as written: nothing is carried into the next day, minute or month.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The order matters: the length is known to be at least 10 before text[4] and text[7] are
    // read.
    if (!digitsAt(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !digitsAt(text, 5, 2, mo) || text[7] != '-' ||
        !digitsAt(text, 8, 2, d)) {
        return std::nullopt;
    }
    // The month's range is tested first because daysInMonth() uses it as an index. 2024-02-29
    // passes, 2023-02-29 does not.
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo)) {
        return std::nullopt;
    }
    // From here `pos` is the first character not yet read. A date alone leaves it at the end,
    // which means local midnight; the zone branches below look at whatever is left.
    std::size_t pos = 10;
    std::int64_t fractionMillis = 0;
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
        if (!digitsAt(text, pos + 1, 2, h) || pos + 3 >= text.size() || text[pos + 3] != ':' ||
            !digitsAt(text, pos + 4, 2, mi)) {
            return std::nullopt;
        }
        pos += 6;
        if (pos < text.size() && text[pos] == ':') {
            if (!digitsAt(text, pos + 1, 2, s)) {
                return std::nullopt;
            }
            pos += 3;
            if (pos < text.size() && text[pos] == '.') {
                std::size_t start = ++pos;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    ++pos;
                }
                const std::size_t digits = pos - start;
                // One to nine digits are taken but only the first three count, cut and not
                // rounded: ".5" is 500 ms, ".12" is 120 and ".1239" is 123.
                if (digits < 1 || digits > 9) {
                    return std::nullopt;
                }
                int scale = 100;
                for (std::size_t i = start; i < start + std::min<std::size_t>(digits, 3); ++i, scale /= 10) {
                    fractionMillis += (text[i] - '0') * scale;
                }
            }
        }
    }
    // Hour 24 and a leap second (60) are refused too.
    if (h > 23 || mi > 59 || s > 59) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    std::int64_t secs = 0;
    if (pos >= text.size()) {
        tm.tm_isdst = -1;  // no zone: this machine's local time
        secs = std::mktime(&tm);
    } else if ((text[pos] == 'Z' || text[pos] == 'z') && pos + 1 == text.size()) {
        secs = timegm(&tm);
    } else if (text[pos] == '+' || text[pos] == '-') {
        // +HH, +HHMM or +HH:MM, at most 14 hours either way.
        int oh = 0, om = 0;
        const std::size_t zone = pos + 1;
        const std::size_t length = text.size() - zone;
        // The length alone picks the form, so "+5" or "+05:3" fits none and is refused. The limit
        // is 840 minutes: +14:00 passes, +14:01 does not.
        bool read = length == 2 ? digitsAt(text, zone, 2, oh)
            : length == 4       ? digitsAt(text, zone, 2, oh) && digitsAt(text, zone + 2, 2, om)
            : length == 5 ? digitsAt(text, zone, 2, oh) && text[zone + 2] == ':' && digitsAt(text, zone + 3, 2, om)
                          : false;
        if (!read || om > 59 || oh * 60 + om > 14 * 60) {
            return std::nullopt;
        }
        int offset = (oh * 60 + om) * 60;
        // A zone east of UTC is ahead of it, so its offset is taken off: 05:30 at +05:30 is 19800
        // seconds less, 00:00 UTC.
        secs = timegm(&tm) - (text[pos] == '+' ? offset : -offset);
    } else {
        return std::nullopt;
    }
    // The fraction counts forward before 1970 as well: second -1 with 999 ms is -1, the value
    // isoText() splits the same way.
    return secs * 1000 + fractionMillis;
}

std::string decodedSegment(std::string text)
{
    // The byte 0xFF never occurs in valid UTF-8, so no character of a well-formed segment is
    // changed.
    std::replace(text.begin(), text.end(), '\xFF', '/');
    return text;
}

bool isHexId(const std::string& id)
{
    // Upper-case digits pass as well, though newId() writes lower case. The lambda takes an
    // unsigned char because the <cctype> functions are undefined for negative values.
    return id.size() == 24 && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); });
}

bool isDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string toLower(std::string text)
{
    for (auto& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string trim(const std::string& text)
{
    auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) {
        return {};
    }
    auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

bool jsonDepthWithin(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Brackets inside a string do not count, and the character after a backslash is skipped so
        // that an escaped quote does not end the string. "[[1]]" fails a limit of 1 at its second
        // bracket and passes a limit of 2.
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool isJsonType(const std::string& contentType)
{
    // Without a ';' find() gives npos, and substr() then takes the whole text.
    std::string type = toLower(trim(contentType.substr(0, contentType.find(';'))));
    return type == "application/json";
}

std::string refId(const json& value)
{
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_object()) {
        // "_id" wins over "id"; one that is not a string is passed over. A value with neither
        // gives an empty text.
        for (const char* key : {"_id", "id"}) {
            auto it = value.find(key);
            if (it != value.end() && it->is_string()) {
                return it->get<std::string>();
            }
        }
    }
    return {};
}

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    auto escape = [&](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '\\') {
            // Both bytes of the pair are escaped and the second is consumed here. Other characters
            // that start with 0xC2, such as C2 A9, go through unchanged.
            escape(c);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // A C1 control character in UTF-8: some terminals act on these too.
            escape(c);
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string requestLogLine(const std::string& method, const std::string& path, int status)
{
    // rfind() from position 0 can only match at the start, so this is a prefix test.
    const bool servedFile = path.rfind("/files/", 0) == 0;
    return printable(method) + ' ' + (servedFile ? std::string("/files/(name withheld)") : printable(path)) + ' ' +
        std::to_string(status);
}

void logLine(std::ostream& out, const std::string& line)
{
    // The line and its end are joined into one string before the stream sees them.
    out << line + '\n' << std::flush;
}

}  // namespace svc
