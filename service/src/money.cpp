#include "money.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace svc {

namespace {

using Wide = __int128;

// Past this a sum is held, not wrapped: only absurd stored values (or quantities) get there.
constexpr std::int64_t kSaturate = std::numeric_limits<std::int64_t>::max() / 4;
constexpr Wide kWideMax = static_cast<Wide>(~static_cast<unsigned __int128>(0) >> 1);

// 10^n for n in 0..38.
Wide pow10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

Wide magnitude(Wide v)
{
    return v < 0 ? -v : v;
}

std::int64_t clampPaise(Wide v)
{
    if (v > kSaturate) {
        return kSaturate;
    }
    if (v < -kSaturate) {
        return -kSaturate;
    }
    return static_cast<std::int64_t>(v);
}

// num / den rounded to the nearest whole number, halves away from zero (den > 0).
Wide divideRounded(Wide num, Wide den)
{
    Wide q = num / den;
    Wide r = magnitude(num % den);
    if (r >= den - r) {
        q += num < 0 ? -1 : 1;
    }
    return q;
}

// digits x 10^shift as paise, rounded once; `shift` may be negative.
std::int64_t scaled(Wide digits, int shift)
{
    if (digits == 0) {
        return 0;
    }
    if (shift >= 0) {
        if (shift > 36 || magnitude(digits) > kWideMax / pow10(shift)) {
            return digits < 0 ? -kSaturate : kSaturate;
        }
        return clampPaise(digits * pow10(shift));
    }
    if (-shift > 38) {
        return 0;  // below a millionth of a paisa: |digits| < 10^37 always
    }
    return clampPaise(divideRounded(digits, pow10(-shift)));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string mantissa;
    int fraction = 0;
    bool point = false, any = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (isDigit(c)) {
            any = true;
            if (!(mantissa.empty() && c == '0')) {
                mantissa += c;
            }
            if (point) {
                ++fraction;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) {
        return std::nullopt;
    }
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            expNegative = text[i] == '-';
            ++i;
        }
        bool expAny = false;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            expAny = true;
            exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
        }
        if (!expAny) {
            return std::nullopt;
        }
        exponent = expNegative ? -exponent : exponent;
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    if (mantissa.empty()) {
        return Decimal{};
    }
    long scale = fraction - exponent;
    // Leading zeros of the fraction were dropped with the mantissa's; they still count in `fraction`.
    while (mantissa.size() > 1 && mantissa.back() == '0') {
        mantissa.pop_back();
        --scale;
    }
    if (mantissa.size() > 36 || scale > 100000 || scale < -100000) {
        return std::nullopt;
    }
    Wide digits = 0;
    for (char c : mantissa) {
        digits = digits * 10 + (c - '0');
    }
    return Decimal{negative ? -digits : digits, static_cast<int>(scale)};
}

Decimal Decimal::of(double value)
{
    if (!std::isfinite(value) || value == 0) {
        return {};
    }
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return parse(std::string_view(buf, static_cast<std::size_t>(result.ptr - buf))).value_or(Decimal{});
}

Money Money::of(double rupees)
{
    return of(Decimal::of(rupees));
}

Money Money::of(const Decimal& rupees)
{
    return fromPaise(scaled(rupees.digits, 2 - rupees.scale));
}

Money Money::product(const Decimal& a, const Decimal& b)
{
    if (a.digits == 0 || b.digits == 0) {
        return {};
    }
    if (magnitude(a.digits) > kWideMax / magnitude(b.digits)) {
        return fromPaise((a.digits < 0) != (b.digits < 0) ? -kSaturate : kSaturate);
    }
    return fromPaise(scaled(a.digits * b.digits, 2 - a.scale - b.scale));
}

Money Money::percent(const Decimal& rate, int parts) const
{
    if (paise_ == 0 || rate.digits == 0) {
        return {};
    }
    if (magnitude(rate.digits) > kWideMax / magnitude(static_cast<Wide>(paise_))) {
        return fromPaise((rate.digits < 0) != (paise_ < 0) ? -kSaturate : kSaturate);
    }
    Wide num = static_cast<Wide>(paise_) * rate.digits;
    // paise x rate / 100 / parts, where rate = digits x 10^-scale: divide by 10^(scale + 2) and parts.
    int shift = rate.scale + 2;
    if (shift < 0) {
        return fromPaise(clampPaise(divideRounded(scaled(num, -shift), parts)));
    }
    if (shift > 36) {
        return {};
    }
    return fromPaise(clampPaise(divideRounded(num, pow10(shift) * parts)));
}

Money operator+(Money a, Money b)
{
    return Money::fromPaise(clampPaise(static_cast<Wide>(a.paise_) + b.paise_));
}

Money operator-(Money a, Money b)
{
    return Money::fromPaise(clampPaise(static_cast<Wide>(a.paise_) - b.paise_));
}

Money moneyAt(const json& object, const char* key)
{
    auto it = object.find(key);
    return it != object.end() && it->is_number() ? Money::of(it->get<double>()) : Money{};
}

std::optional<std::string> moneyProblem(const std::string& field, std::string_view text, double value)
{
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(Money::kLimitPaise / 100)) {
        return "\"" + field + "\" must be at most 1000000000000 rupees.";
    }
    auto decimal = Decimal::parse(text);
    if (!decimal || decimal->scale > 2) {
        return "\"" + field + "\" must be an amount in rupees with at most two decimals.";
    }
    return std::nullopt;
}

namespace {

// Amounts under these keys, wherever they stand; a line's "discount" only inside "lineItems".
const std::set<std::string, std::less<>>& moneyKeys()
{
    static const std::set<std::string, std::less<>> keys = {"totalAmount", "amount",     "subtotal",
                                                            "gstAmount",   "discountAmount", "roundOff",
                                                            "paidAmount",  "dueAmount",  "openingBalance"};
    return keys;
}

// Reads a body's numbers with their texts (the parsed value keeps only a double) and stops at the
// first money field that cannot be taken.
class MoneyFields : public nlohmann::json_sax<json> {
public:
    std::optional<std::string> problem;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t v) override { return number(std::to_string(v), static_cast<double>(v)); }
    bool number_unsigned(number_unsigned_t v) override { return number(std::to_string(v), static_cast<double>(v)); }
    bool number_float(number_float_t v, const string_t& text) override { return number(text, v); }
    bool string(string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t& k) override
    {
        frames_.back().key = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Frame {
        bool array = false;
        std::size_t index = 0;
        std::string key;    // the current key of an object
        std::string path;   // where this container stands ("lineItems[2]")
        std::string owner;  // the key this container stands under
    };

    std::string childPath() const
    {
        if (frames_.empty()) {
            return {};
        }
        const Frame& f = frames_.back();
        if (f.array) {
            return f.path + "[" + std::to_string(f.index) + "]";
        }
        return f.path.empty() ? f.key : f.path + "." + f.key;
    }

    bool open(bool array)
    {
        Frame f;
        f.array = array;
        f.path = childPath();
        f.owner = frames_.empty() ? std::string() : frames_.back().array ? frames_.back().owner : frames_.back().key;
        frames_.push_back(std::move(f));
        return true;
    }

    bool close()
    {
        frames_.pop_back();
        return scalar();
    }

    // A value ended: an array moves on to its next element.
    bool scalar()
    {
        if (!frames_.empty() && frames_.back().array) {
            ++frames_.back().index;
        }
        return true;
    }

    bool isMoney() const
    {
        if (frames_.empty() || frames_.back().array) {
            return false;
        }
        const std::string& k = frames_.back().key;
        if (moneyKeys().count(k)) {
            return true;
        }
        return k == "discount" && frames_.size() >= 2 && frames_[frames_.size() - 2].array &&
               frames_[frames_.size() - 2].owner == "lineItems";
    }

    bool number(const std::string& text, double value)
    {
        if (isMoney()) {
            problem = moneyProblem(childPath(), text, value);
            if (problem) {
                return false;
            }
        }
        return scalar();
    }

    std::vector<Frame> frames_;
};

}  // namespace

std::optional<std::string> moneyFieldProblem(std::string_view body)
{
    MoneyFields fields;
    json::sax_parse(body, &fields);
    return fields.problem;
}

}  // namespace svc
