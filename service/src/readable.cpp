/*
 * Decides whether a stored record can be used: its text must be a JSON object in which each amount
 * field listed for its kind is absent, null or a number. readableText answers that without
 * building the record, first with a fast hand-written walk and, where that walk gives no verdict,
 * with the JSON library's event parser feeding ReadableCheck. readRecord applies the same rule to
 * a record it builds and returns, so a change to the rule has to be made in all three places.
 * unreadableRecords runs the check over the whole records table and reports what fails.
 */
#include "readable.h"

#include "service.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <limits>

namespace svc {

namespace {

// Walks a stored text once without building it: stops at the first thing that makes the record
// unreadable. A key given twice counts as its last value, as the built record holds it.
class ReadableCheck {
public:
    // The key list is held by reference and must outlive the check; amountKeysRead returns static
    // lists, which do. Every flag starts true, so an absent amount does not make the record
    // unreadable.
    explicit ReadableCheck(const std::vector<std::string>& keys) : keys_(keys), numeric_(keys.size(), true) {}

    // Null passes as a number here, because a null amount is allowed.
    bool null() { return value(true); }
    bool boolean(bool) { return value(false); }
    bool number_integer(json::number_integer_t) { return value(true); }
    bool number_unsigned(json::number_unsigned_t) { return value(true); }
    bool number_float(json::number_float_t, const json::string_t&) { return value(true); }
    bool string(json::string_t&) { return value(false); }
    bool binary(json::binary_t&) { return value(false); }
    bool start_object(std::size_t)
    {
        // The outermost object is the only value allowed at depth 0. An object further in is a
        // value of the field that holds it and is reported before depth_ grows, so {"amount": {}}
        // marks the amount as not a number.
        if (depth_ == 0) {
            object_ = true;
        } else {
            value(false);
        }
        ++depth_;
        return true;
    }
    bool end_object()
    {
        --depth_;
        return true;
    }
    bool start_array(std::size_t)
    {
        // An array as the whole text ends the walk here; one inside an amount field is recorded as
        // not a number and the walk goes on.
        if (!value(false)) {
            return false;
        }
        ++depth_;
        return true;
    }
    bool end_array()
    {
        --depth_;
        return true;
    }
    bool key(json::string_t& name)
    {
        // Only keys of the outermost object count, so an "amount" inside a nested item is ignored.
        // Any other key at this level sets -1, which keeps its value from being credited to the
        // amount before it.
        if (depth_ == 1) {
            auto it = std::find(keys_.begin(), keys_.end(), name);
            current_ = it == keys_.end() ? -1 : static_cast<int>(it - keys_.begin());
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool readable() const
    {
        return object_ && std::all_of(numeric_.begin(), numeric_.end(), [](bool ok) { return ok; });
    }

private:
    // A value at the current depth; false stops the walk (the text is not an object).
    bool value(bool isNumber)
    {
        if (depth_ == 0) {
            return false;
        }
        if (depth_ == 1 && current_ >= 0) {
            // Overwrites the flag instead of combining it, which is what makes the last of two
            // equal keys count: "x" followed by 5 ends as readable.
            numeric_[static_cast<std::size_t>(current_)] = isNumber;
        }
        return true;
    }

    const std::vector<std::string>& keys_;
    std::vector<bool> numeric_;
    int depth_ = 0;
    int current_ = -1;
    bool object_ = false;
};

// The plain JSON the service writes, walked at memory speed (the full parser builds every text it
// passes). It decides only a text it takes whole: valid JSON by a grammar no wider than the parser's,
// with no number in exponent form or longer than 300 characters, no escaped surrogate, no escaped key
// at the top, no byte-order mark and at most 512 levels deep. Anything else is left to the parser, so
// its verdict is always the parser's.
class PlainWalk {
public:
    // Keeps pointers into the text and a reference to the keys, so both must outlive the object.
    // One object serves one walk, since at_ only moves forward. The bytes are read as unsigned so
    // that those above 0x7F compare correctly in the UTF-8 tests.
    PlainWalk(std::string_view text, const std::vector<std::string>& keys)
        : at_(reinterpret_cast<const unsigned char*>(text.data())),
          end_(at_ + text.size()),
          keys_(keys),
          numeric_(keys.size(), true)
    {}

    // Whether the record can be read; nothing when the parser is to decide.
    std::optional<bool> readable()
    {
        blank();
        if (at_ == end_) {
            return std::nullopt;
        }
        // Noted before the walk moves on. A valid text that is not an object, such as [1], gets a
        // firm false; only a text the walk cannot take whole goes to the parser.
        const bool object = *at_ == '{';
        if (!value(0)) {
            return std::nullopt;
        }
        blank();
        if (at_ != end_) {
            return std::nullopt;
        }
        return object && std::all_of(numeric_.begin(), numeric_.end(), [](bool ok) { return ok; });
    }

private:
    static constexpr int kMaxDepth = 512;
    // A number without an exponent and at most 300 characters long stays below 1e300, well inside
    // the range of a double, so the parser could not refuse it as too large.
    static constexpr std::ptrdiff_t kMaxNumber = 300;

    void blank()
    {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) {
            ++at_;
        }
    }

    bool value(int depth)
    {
        // The outermost value has depth 0 and each container adds one. The limit also bounds the
        // recursion, so a deeply nested text cannot exhaust the stack.
        if (at_ == end_ || depth >= kMaxDepth) {
            return false;
        }
        switch (*at_) {
        case '{': return object(depth + 1);
        case '[': return array(depth + 1);
        case '"': return text(nullptr);
        case 't': return word("true");
        case 'f': return word("false");
        case 'n': return word("null");
        // Any stray character lands here too and is refused, as it is neither a minus sign nor a
        // digit.
        default: return number();
        }
    }

    bool object(int depth)
    {
        ++at_;
        blank();
        // An empty object is settled before the loop. Inside the loop a key must follow each
        // comma, so {"a":1,} fails.
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            blank();
            std::string_view key;
            // The key's characters are asked for only at the top level, where they are compared
            // with the amount keys; nested keys are merely checked for form.
            if (at_ == end_ || *at_ != '"' || !text(depth == 1 ? &key : nullptr)) {
                return false;
            }
            blank();
            if (at_ == end_ || *at_ != ':') {
                return false;
            }
            ++at_;
            blank();
            // The end is tested first because the first byte of the value is read here, before
            // value() makes its own test.
            if (depth == 1 && at_ != end_) {
                auto it = std::find(keys_.begin(), keys_.end(), key);
                if (it != keys_.end()) {
                    // The value is checked whole below; its first character says whether it is a number or null.
                    const unsigned char c = *at_;
                    numeric_[static_cast<std::size_t>(it - keys_.begin())] =
                        c == '-' || (c >= '0' && c <= '9') || c == 'n';
                }
            }
            if (!value(depth)) {
                return false;
            }
            blank();
            if (at_ == end_) {
                return false;
            }
            if (*at_ == '}') {
                ++at_;
                return true;
            }
            if (*at_ != ',') {
                return false;
            }
            ++at_;
        }
    }

    bool array(int depth)
    {
        ++at_;
        blank();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            blank();
            // A bracket right after a comma reaches value() and is refused, so a trailing comma is
            // no more accepted here than in an object.
            if (!value(depth)) {
                return false;
            }
            blank();
            if (at_ == end_) {
                return false;
            }
            if (*at_ == ']') {
                ++at_;
                return true;
            }
            if (*at_ != ',') {
                return false;
            }
            ++at_;
        }
    }

    bool word(std::string_view w)
    {
        // The length is compared first so that the view never runs past the end. Letters after the
        // word, as in "truex", are caught by the caller, which expects a comma, a closing bracket
        // or the end.
        if (static_cast<std::size_t>(end_ - at_) < w.size() ||
            std::string_view(reinterpret_cast<const char*>(at_), w.size()) != w) {
            return false;
        }
        at_ += w.size();
        return true;
    }

    static bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

    bool number()
    {
        const unsigned char* start = at_;
        if (at_ != end_ && *at_ == '-') {
            ++at_;
        }
        if (at_ == end_ || !digit(*at_)) {
            return false;
        }
        // A leading zero stands alone: for 01 the walk stops at the 1, which the caller then
        // refuses. Nothing is rewound after a failure, because one false ends the whole walk.
        if (*at_ == '0') {
            ++at_;
        } else {
            while (at_ != end_ && digit(*at_)) {
                ++at_;
            }
        }
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            // JSON wants a digit after the point, so "1." is refused.
            if (at_ == end_ || !digit(*at_)) {
                return false;
            }
            while (at_ != end_ && digit(*at_)) {
                ++at_;
            }
        }
        // An exponent may take a number past the double range, which the parser refuses.
        return (at_ == end_ || (*at_ != 'e' && *at_ != 'E')) && at_ - start <= kMaxNumber;
    }

    static bool hex(unsigned char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    static bool in(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

    // A text; its characters as written when `raw` is given (false for one with an escape).
    bool text(std::string_view* raw)
    {
        // Steps over the opening quote, so start is the first character of the content and the
        // view given back has no quotes.
        const unsigned char* start = ++at_;
        while (at_ != end_) {
            const unsigned char c = *at_;
            if (c == '"') {
                if (raw) {
                    *raw =
                        std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(at_ - start));
                }
                ++at_;
                return true;
            }
            // JSON allows control characters in a text only in escaped form.
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                if (raw || end_ - at_ < 2) {
                    return false;
                }
                const unsigned char e = at_[1];
                if (e == 'u') {
                    if (end_ - at_ < 6 || !hex(at_[2]) || !hex(at_[3]) || !hex(at_[4]) || !hex(at_[5])) {
                        return false;
                    }
                    // An escaped surrogate (D800 to DFFF) must be paired: left to the parser.
                    if ((at_[2] == 'd' || at_[2] == 'D') &&
                        (at_[3] == '8' || at_[3] == '9' || in(at_[3], 'a', 'f') || in(at_[3], 'A', 'F'))) {
                        return false;
                    }
                    at_ += 6;
                } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                           e == 't') {
                    at_ += 2;
                } else {
                    return false;
                }
                continue;
            }
            if (c < 0x80) {
                ++at_;
                continue;
            }
            // UTF-8 as the parser takes it (RFC 3629): no overlong form, no surrogate, nothing past U+10FFFF.
            const std::ptrdiff_t left = end_ - at_;
            // In each branch the number of bytes left is tested before the later bytes are read,
            // so a character cut off at the end of the text is refused without reading past it.
            if (in(c, 0xC2, 0xDF) && left >= 2 && in(at_[1], 0x80, 0xBF)) {
                at_ += 2;
            } else if (left >= 3 && in(at_[2], 0x80, 0xBF) &&
                       ((c == 0xE0 && in(at_[1], 0xA0, 0xBF)) || (in(c, 0xE1, 0xEC) && in(at_[1], 0x80, 0xBF)) ||
                        (c == 0xED && in(at_[1], 0x80, 0x9F)) || (in(c, 0xEE, 0xEF) && in(at_[1], 0x80, 0xBF)))) {
                // The rupee sign, E2 82 B9, passes here.
                at_ += 3;
            } else if (left >= 4 && in(at_[2], 0x80, 0xBF) && in(at_[3], 0x80, 0xBF) &&
                       ((c == 0xF0 && in(at_[1], 0x90, 0xBF)) || (in(c, 0xF1, 0xF3) && in(at_[1], 0x80, 0xBF)) ||
                        (c == 0xF4 && in(at_[1], 0x80, 0x8F)))) {
                at_ += 4;
            } else {
                // Reached by a lone continuation byte, by lead bytes that no valid character
                // starts with, such as C0 or F5, and by sequences cut short.
                return false;
            }
        }
        // The text ended before its closing quote.
        return false;
    }

    // Must stay declared before end_, whose initialiser reads it: members are initialised in the
    // order of declaration.
    const unsigned char* at_;
    const unsigned char* end_;
    const std::vector<std::string>& keys_;
    std::vector<bool> numeric_;
};

}  // namespace

const char* const kUnreadableCode = "RECORD_UNREADABLE";
const char* const kUnreadableMessage = "This record cannot be read; it is kept for repair.";

// The lists are static, so the reference stays valid for the checkers that keep it. For a kind not
// named here the list is empty, and a record of that kind only has to be a JSON object.
const std::vector<std::string>& amountKeysRead(std::string_view kind)
{
    static const std::vector<std::string> none;
    static const std::vector<std::string> party = {"openingBalance"};
    static const std::vector<std::string> entry = {"totalAmount"};
    static const std::vector<std::string> payment = {"amount"};
    static const std::vector<std::string> document = {"totalAmount", "paidAmount", "dueAmount"};
    if (kind == "customers" || kind == "suppliers") {
        return party;
    }
    if (kind == "transactions") {
        return entry;
    }
    if (kind == "payments") {
        return payment;
    }
    if (kind == "bills" || kind == "estimates") {
        return document;
    }
    return none;
}

bool readableText(std::string_view kind, std::string_view text)
{
    const std::vector<std::string>& keys = amountKeysRead(kind);
    // The condition asks whether the walk reached a verdict, not what it was; a verdict of false
    // is returned as well and does not fall through to the parser.
    if (std::optional<bool> plain = PlainWalk(text, keys).readable()) {
        return *plain;
    }
    ReadableCheck check(keys);
    // The flags mean something only after a complete parse, so check.readable() is asked second.
    return json::sax_parse(text.data(), text.data() + text.size(), &check) && check.readable();
}

std::optional<json> readRecord(std::string_view kind, std::string_view text)
{
    // With exceptions switched off, broken JSON yields a discarded value, which is turned into an
    // empty result along with texts that are not objects.
    json record = json::parse(text.data(), text.data() + text.size(), nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
        return std::nullopt;
    }
    for (const std::string& key : amountKeysRead(kind)) {
        auto it = record.find(key);
        if (it != record.end() && !it->is_number() && !it->is_null()) {
            return std::nullopt;
        }
    }
    return record;
}

void refuseUnreadable()
{
    throw ApiError(500, kUnreadableMessage, kUnreadableCode);
}

// Returns the seq of each failing record in rising order and logs a warning for each. It only
// reads; the records stay as they are.
std::vector<std::int64_t> unreadableRecords(Db& db)
{
    constexpr std::int64_t kChunk = 4096;
    std::vector<std::int64_t> seqs;
    // Starting from the lowest value lets the first query take in zero and negative seqs as well.
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    for (;;) {
        auto rows =
            db.query("SELECT seq, id, kind, body FROM records WHERE seq > ? ORDER BY seq LIMIT ?", {after, kChunk});
        for (const auto& r : rows) {
            // Set for every row, good or bad, because the last one read is where the next chunk
            // begins. Were it set only for failing rows, the same chunk would be fetched again.
            after = Db::integer(r[0]);
            const std::string kind = Db::text(r[2]);
            const std::string* body = std::get_if<std::string>(&r[3]);
            // A body not held as text, such as a null, counts as unreadable too.
            if (!body || !readableText(kind, *body)) {
                logLine(std::clog,
                        "warning: record " + printable(Db::text(r[1])) + " cannot be read (" + printable(kind) +
                            "); it is left out of every answer, balance and search, and kept for repair");
                seqs.push_back(after);
            }
        }
        // A chunk that is not full is the last one. With 5000 records the second query returns 904
        // rows and ends the loop; with exactly 4096 a second, empty query does.
        if (static_cast<std::int64_t>(rows.size()) < kChunk) {
            return seqs;
        }
    }
}

}  // namespace svc
