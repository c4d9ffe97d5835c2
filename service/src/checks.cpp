/*
 * Guards JSON request bodies in two stages. scanJsonBody streams the raw text through a counting
 * SAX handler, so depth and size are judged without building a tree, against a budget that
 * jsonValueLimit picks from the path. The expect and require helpers then look up keys in a parsed
 * body and throw a 400 ApiError at the first mismatch, while textOf and numberOf put a default in
 * place of a wrong or missing value. No state outlives a call.
 */
#include "checks.h"

#include "records.h"

#include <cmath>

namespace svc {

namespace {

// The pointer leads into `body`, so it lasts only as long as the body stays unchanged. A body that
// is not an object counts as lacking the key; a key holding null gives a non-null pointer, which
// is why callers test is_null too.
const json* find(const json& body, const char* key)
{
    auto it = body.find(key);
    return it == body.end() ? nullptr : &*it;
}

[[noreturn]] void refuse(const char* key, const std::string& what)
{
    throw ApiError(400, std::string("\"") + key + "\" " + what, "VALIDATION");
}

// Counts a body's values as they are read; stops the reading past a bound.
class ValueCount : public nlohmann::json_sax<json> {
public:
    ValueCount(int maxDepth, std::size_t maxValues) : maxDepth_(maxDepth), maxValues_(maxValues) {}
    // Stays Ok until a callback stops the parse; it then holds the reason.
    BodyScan result = BodyScan::Ok;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(); }
    // Keys are free: {"a":1} counts two values, the object and the number.
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        result = BodyScan::Invalid;
        return false;
    }

private:
    bool value()
    {
        // Counts before comparing, so exactly maxValues_ values pass and the next one stops the
        // parse.
        if (++values_ > maxValues_) {
            result = BodyScan::TooManyValues;
            return false;
        }
        return true;
    }
    bool open()
    {
        // Depth is tested before the count, so a container past both bounds reports TooDeep. With
        // maxDepth_ 1, [1] passes and [[1]] stops at the inner list.
        if (++depth_ > maxDepth_) {
            result = BodyScan::TooDeep;
            return false;
        }
        return value();
    }
    bool close()
    {
        --depth_;
        return true;
    }

    int maxDepth_;
    std::size_t maxValues_;
    int depth_ = 0;
    std::size_t values_ = 0;
};

// A line item holds its own keys (14), up to 8 others, and may name its product as an object.
constexpr std::size_t kValuesPerLine = 1 + 14 + 8 + 8;
constexpr std::size_t kValuesPerPayment = 1 + 7 + 8;
// Any one record besides its lists: its own keys, 32 others and a few nested objects, with room.
constexpr std::size_t kValuesPerRecord = 1024;
constexpr std::size_t kMaxBulkItems = 500;

bool startsWithSegment(std::string_view path, std::string_view prefix)
{
    // "/bills" matches "/bills" and "/bills/7" but not "/billsX". The index is in range because
    // the equal prefix and differing size prove the path longer.
    return path.substr(0, prefix.size()) == prefix && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

}  // namespace

std::size_t jsonValueLimit(std::string_view path)
{
    if (path == "/customers/bulk" || path == "/suppliers/bulk") {
        // 500 * 1024 / 4 = 128000 values, an average of 256 for each of 500 items.
        return kMaxBulkItems * kValuesPerRecord / 4;
    }
    for (std::string_view documents : {"/bills", "/estimates", "/transactions"}) {
        if (startsWithSegment(path, documents)) {
            return records::kMaxLineItems * kValuesPerLine + records::kMaxPayments * kValuesPerPayment +
                kValuesPerRecord;
        }
    }
    return 4 * kValuesPerRecord;
}

BodyScan scanJsonBody(std::string_view text, int maxDepth, std::size_t maxValues)
{
    ValueCount count(maxDepth, maxValues);
    const bool whole = json::sax_parse(text, &count);
    // A failed parse whose handler still says Ok becomes Invalid, so a failure cannot come back as
    // Ok. Text after the first JSON value also fails the parse.
    return whole ? BodyScan::Ok : count.result == BodyScan::Ok ? BodyScan::Invalid : count.result;
}

void expectText(const json& body, const char* key, bool required)
{
    const json* v = find(body, key);
    // Null is treated as missing: refused when required, accepted otherwise.
    if ((!v || v->is_null()) && required) {
        refuse(key, "is required.");
    }
    if (v && !v->is_null() && !v->is_string()) {
        refuse(key, "must be text.");
    }
}

void expectNumber(const json& body, const char* key, bool required)
{
    const json* v = find(body, key);
    if ((!v || v->is_null()) && required) {
        refuse(key, "is required.");
    }
    // is_number has to come first, since get<double> throws on text.
    if (v && !v->is_null() && (!v->is_number() || !std::isfinite(v->get<double>()))) {
        refuse(key, "must be a number.");
    }
}

void expectBool(const json& body, const char* key)
{
    const json* v = find(body, key);
    if (v && !v->is_null() && !v->is_boolean()) {
        refuse(key, "must be true or false.");
    }
}

void expectObject(const json& body, const char* key)
{
    const json* v = find(body, key);
    if (v && !v->is_null() && !v->is_object()) {
        refuse(key, "must be an object.");
    }
}

void expectList(const json& body, const char* key, bool objects)
{
    const json* v = find(body, key);
    if (!v || v->is_null()) {
        return;
    }
    if (!v->is_array()) {
        refuse(key, "must be a list.");
    }
    // An empty list passes either way; without `objects` the elements are not looked at.
    if (objects) {
        for (const auto& item : *v) {
            if (!item.is_object()) {
                refuse(key, "must hold only objects.");
            }
        }
    }
}

void expectOneOf(const json& body, const char* key, std::initializer_list<const char*> values, bool required)
{
    const json* v = find(body, key);
    if (!v || v->is_null()) {
        if (required) {
            refuse(key, "is required.");
        }
        return;
    }
    // A value that is not text skips the comparison and gets the same message as an unlisted one.
    // Matching is exact, case included.
    if (v->is_string()) {
        for (const char* allowed : values) {
            if (v->get<std::string>() == allowed) {
                return;
            }
        }
    }
    std::string list;
    for (const char* allowed : values) {
        list += list.empty() ? "" : ", ";
        list += allowed;
    }
    refuse(key, "must be one of: " + list + ".");
}

std::string requireText(const json& body, const char* key, const std::string& message)
{
    const json* v = find(body, key);
    // A wrong type gets the generic refusal; missing, null or blank text gets the caller's message
    // below.
    if (v && !v->is_null() && !v->is_string()) {
        refuse(key, "must be text.");
    }
    std::string text = v && v->is_string() ? trim(v->get<std::string>()) : std::string();
    if (text.empty()) {
        throw ApiError(400, message, "VALIDATION");
    }
    return text;
}

std::string requirePhone(const json& body, const char* key)
{
    const json* v = find(body, key);
    std::string phone = v && v->is_string() ? trim(v->get<std::string>()) : std::string();
    // The size counts bytes after trimming, so a country prefix or an inner space is refused:
    // "12345 67890" has 11.
    if (phone.size() != 10 || !isDigits(phone)) {
        throw ApiError(400, "Enter a valid 10-digit mobile number.", "INVALID_PHONE");
    }
    return phone;
}

std::string textOf(const json& body, const char* key)
{
    const json* v = find(body, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

double numberOf(const json& body, const char* key, double fallback)
{
    const json* v = find(body, key);
    // Numeric text is not converted: "5" gives the fallback.
    return v && v->is_number() ? v->get<double>() : fallback;
}

}  // namespace svc
