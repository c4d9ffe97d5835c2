/*
 * Computes rupee amounts in whole paise and checks the amounts in JSON records. A number becomes a
 * Decimal, whole digits with a power-of-ten scale, by way of its shortest decimal text, so binary
 * fractions do not disturb the rounding. Products and percentages are worked out in 128-bit
 * integers and rounded once, halves away from zero; results too large are held at `kSaturate`. The
 * checks walk a record by its key names, skip what equals the old record, and return the text of
 * the first problem.
 */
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
// Clearing the top bit of all ones gives 2^127 - 1, about 1.7 x 10^38, which is why pow10() stops
// at 38.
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
    // Not for the lowest 128-bit value, whose negation does not fit.
    return v < 0 ? -v : v;
}

std::int64_t clampPaise(Wide v)
{
    // The bound is a quarter of the 64-bit range, so adding two clamped values cannot overflow
    // even before the next clamp.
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
    // The same as 2r >= den, but doubling r could overflow for a den near 10^38. For -5 / 2, q is
    // -2 and r is 1, and 1 >= 1 moves q to -3.
    if (r >= den - r) {
        q += num < 0 ? -1 : 1;
    }
    return q;
}

// digits x 10^shift as paise, rounded once; `shift` may be negative.
std::int64_t scaled(Wide digits, int shift)
{
    // Zero has to leave first, or a large shift would turn it into the saturated value below.
    if (digits == 0) {
        return 0;
    }
    if (shift >= 0) {
        // Dividing the limit tells whether the multiplication would overflow without doing it.
        // Past a shift of 36 even a single digit is far beyond `kSaturate`.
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

// Takes a sign, digits with at most one point, and an exponent, and must use up the whole text:
// "", " 5", "1.2.3" and "1e" give nothing. One digit on either side of the point is enough, so
// "5." and ".5" pass.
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
            // Leading zeros take no room in the mantissa: "0.05" gives mantissa "5" with a
            // fraction of 2, which is 5 x 10^-2.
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
            // Capped at each digit, so an exponent of any length cannot overflow.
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
    // Zero in whatever spelling, such as "-0.00" or "0e5", becomes the same value, without a sign.
    if (mantissa.empty()) {
        return Decimal{};
    }
    // The value is digits x 10^-scale: "12.5e1" has digits 125, fraction 1 and exponent 1, so
    // scale 0.
    long scale = fraction - exponent;
    // Leading zeros of the fraction were dropped with the mantissa's; they still count in `fraction`.
    while (mantissa.size() > 1 && mantissa.back() == '0') {
        // "1.50" becomes 15 with scale 1, and "1500" becomes 15 with scale -2. moneyProblem()
        // relies on this, so that trailing zeros do not count as decimals.
        mantissa.pop_back();
        --scale;
    }
    // 36 digits stay below 10^36, so the loop below cannot overflow 128 bits.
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
    // NaN and the infinities have no decimal form and count as zero; a caller that must refuse
    // them has to test first.
    if (!std::isfinite(value) || value == 0) {
        return {};
    }
    char buf[64];
    // Without a precision this writes the shortest text that reads back as the same double: 1.005
    // gives 1005 with scale 3, though the binary value lies slightly below it.
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return parse(std::string_view(buf, static_cast<std::size_t>(result.ptr - buf))).value_or(Decimal{});
}

Money Money::of(double rupees)
{
    return of(Decimal::of(rupees));
}

Money Money::of(const Decimal& rupees)
{
    // The 2 turns rupees into paise. For 1.005 the shift is 2 - 3 = -1, so 1005 / 10 = 100.5
    // rounds to 101 paise.
    return fromPaise(scaled(rupees.digits, 2 - rupees.scale));
}

Money Money::product(const Decimal& a, const Decimal& b)
{
    if (a.digits == 0 || b.digits == 0) {
        return {};
    }
    // Tested by division beforehand, since overflow in signed arithmetic is undefined. The sign of
    // the held value is that of the true product.
    if (magnitude(a.digits) > kWideMax / magnitude(b.digits)) {
        return fromPaise((a.digits < 0) != (b.digits < 0) ? -kSaturate : kSaturate);
    }
    // 2.5 x 99.99 is 25 x 9999 = 249975 with a shift of 2 - 1 - 2 = -1: 24997.5 rounds to 24998
    // paise.
    return fromPaise(scaled(a.digits * b.digits, 2 - a.scale - b.scale));
}

// Gives one of `parts` equal shares of the percentage, and `parts` must be above zero. Shares are
// rounded on their own: 18% of 50 paise in two parts is 4.5, so 5 each, while the whole is 9.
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
    // A rate of 3000 is held as 3 with scale -3, so the shift is -1 and the digits are multiplied
    // up before the division by `parts`.
    if (shift < 0) {
        return fromPaise(clampPaise(divideRounded(scaled(num, -shift), parts)));
    }
    if (shift > 36) {
        return {};
    }
    // One division, so one rounding: 18% of 1025 paise in two parts is 18450 / 200 = 92.25, so 92.
    // Rounding 184.5 to 185 first would give 93.
    return fromPaise(clampPaise(divideRounded(num, pow10(shift) * parts)));
}

Money operator+(Money a, Money b)
{
    // Widened before adding, so the sum is exact when it is clamped.
    return Money::fromPaise(clampPaise(static_cast<Wide>(a.paise_) + b.paise_));
}

Money operator-(Money a, Money b)
{
    return Money::fromPaise(clampPaise(static_cast<Wide>(a.paise_) - b.paise_));
}

Money moneyAt(const json& object, const char* key)
{
    auto it = object.find(key);
    // A missing key, a null or a string counts as zero.
    return it != object.end() && it->is_number() ? Money::of(it->get<double>()) : Money{};
}

std::optional<std::string> moneyProblem(const std::string& field, std::string_view text, double value)
{
    // NaN needs its own test: comparing it with the limit is false and would let it through.
    // `value` and `text` must be the same number, one for the size and the other for the decimals.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(Money::kLimitPaise / 100)) {
        return "\"" + field + "\" must be at most 1000000000000 rupees.";
    }
    auto decimal = Decimal::parse(text);
    // "1.50" has scale 1 and passes; "1.005" and "1e-3" have scale 3 and are refused.
    if (!decimal || decimal->scale > 2) {
        return "\"" + field + "\" must be an amount in rupees with at most two decimals.";
    }
    return std::nullopt;
}

namespace {

constexpr double kLimitRupees = static_cast<double>(Money::kLimitPaise / 100);

// Amounts under these keys, wherever they stand; a line's "discount" only inside "lineItems".
const std::set<std::string, std::less<>>& moneyKeys()
{
    static const std::set<std::string, std::less<>> keys = {
        "totalAmount", "amount",         "subtotal",     "gstAmount", "discountAmount", "roundOff", "paidAmount",
        "dueAmount",   "openingBalance", "sellingPrice", "mrp",       "costPrice"};
    return keys;
}

// Rates, prices and stock (and a product's stock alert levels) keep their decimals; so does a line's
// quantity. Stock may be below zero.
const std::set<std::string, std::less<>>& rateKeys()
{
    static const std::set<std::string, std::less<>> keys = {"rate",  "price",         "purchasePrice",
                                                            "stock", "lowStockAlert", "minStock"};
    return keys;
}

const json* at(const json* old, const std::string& key)
{
    // Null stands for "no old value" and passes down through both overloads, so new parts of a
    // record are checked in full.
    if (!old || !old->is_object()) {
        return nullptr;
    }
    auto it = old->find(key);
    return it == old->end() ? nullptr : &*it;
}

const json* at(const json* old, std::size_t i)
{
    return old && old->is_array() && i < old->size() ? &(*old)[i] : nullptr;
}

double numberIn(const json& line, const char* key)
{
    auto it = line.find(key);
    return it != line.end() && it->is_number() ? it->get<double>() : 0;
}

// Walks one record beside its old version; `problem` holds the first finding and ends the walk.
class AmountWalk {
public:
    std::optional<std::string> problem;

    // `line`: the object is an element of "lineItems".
    void object(const std::string& path, const json& value, const json* old, bool line)
    {
        for (const auto& [key, child] : value.items()) {
            const json* before = at(old, key);
            // A value equal to the old one is not checked, so a stored amount that breaks a rule
            // does not block a change elsewhere in the record.
            if (problem || (before && *before == child)) {
                continue;
            }
            // Builds the path the message names, such as "lineItems[2].rate".
            const std::string where = path.empty() ? key : path + "." + key;
            // The key decides before the type does, so an object or a string under a money key is
            // refused as no number instead of being walked.
            if (moneyKeys().count(key) || (line && key == "discount")) {
                problem = amountProblem(where, child, key == "roundOff" ? AmountRule::SignedMoney : AmountRule::Money);
            } else if (rateKeys().count(key) || (line && key == "quantity")) {
                problem = amountProblem(where, child, AmountRule::Rate);
            } else if (key == "gstRate") {
                problem = amountProblem(where, child, AmountRule::Percent);
            } else if (child.is_object()) {
                object(where, child, before, false);
            } else if (child.is_array()) {
                for (std::size_t i = 0; i < child.size() && !problem; ++i) {
                    const json& item = child[i];
                    // Elements are paired by position: a line inserted at the front shifts the
                    // rest, and those that differ from their new counterpart are checked again.
                    const json* itemBefore = at(before, i);
                    if (itemBefore && *itemBefore == item) {
                        continue;
                    }
                    const std::string itemPath = where + "[" + std::to_string(i) + "]";
                    if (item.is_object()) {
                        object(itemPath, item, itemBefore, key == "lineItems");
                    }
                }
            }
        }
        if (!problem && line) {
            // Both are within the limit by now, so the product is exact in 128 bits.
            const Money gross =
                Money::product(Decimal::of(numberIn(value, "quantity")), Decimal::of(numberIn(value, "rate")));
            // Quantity and rate may each be in range and still multiply past it: 2000000 x 1000000
            // is 2000000000000 rupees. Both signs are tested because either factor may be
            // negative; a missing one counts as 0.
            if (gross > Money::fromPaise(Money::kLimitPaise) || gross < Money::fromPaise(-Money::kLimitPaise)) {
                problem = "\"" + path + "\": quantity × rate must be at most 1000000000000 rupees.";
            }
        }
    }
};

}  // namespace

std::optional<std::string> amountProblem(const std::string& field, const json& value, AmountRule rule)
{
    // Null means no amount was given and passes under each rule.
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_number()) {
        return "\"" + field + "\" must be a number.";
    }
    const double number = value.get<double>();
    if (rule == AmountRule::Percent) {
        if (!std::isfinite(number) || number < 0 || number > 100) {
            return "\"" + field + "\" must be a number from 0 to 100.";
        }
        return std::nullopt;
    }
    if (rule == AmountRule::Rate) {
        if (!std::isfinite(number) || std::fabs(number) > kLimitRupees) {
            return "\"" + field + "\" must be a number between -1000000000000 and 1000000000000.";
        }
        // No limit on decimals here, so a rate of 12.3456 passes.
        return std::nullopt;
    }
    // The shortest text that reads back as the number is the text it was sent as (a money amount has
    // at most 15 digits), so its decimals are those written.
    char buf[64];
    std::string_view text;
    // For a number that is not finite the text stays empty; moneyProblem() refuses by the value
    // before it reads the text.
    if (std::isfinite(number)) {
        auto result = std::to_chars(buf, buf + sizeof buf, number);
        text = std::string_view(buf, static_cast<std::size_t>(result.ptr - buf));
    }
    if (auto problem = moneyProblem(field, text, number)) {
        return problem;
    }
    // SignedMoney skips this test, so a "roundOff" of -0.4 is accepted.
    if (rule == AmountRule::Money && number < 0) {
        return "\"" + field + "\" cannot be negative.";
    }
    return std::nullopt;
}

std::optional<std::string> recordAmountsProblem(const json& record, const json* old)
{
    if (!record.is_object()) {
        return std::nullopt;
    }
    AmountWalk walk;
    // The top level is no line, so a "discount" or "quantity" directly in the record goes
    // unchecked. With a null `old` nothing counts as unchanged.
    walk.object({}, record, old, false);
    return walk.problem;
}

}  // namespace svc
