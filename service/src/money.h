#pragma once

// Money as a whole number of paise, with the one rounding rule (halves away from zero). Amounts
// arrive and are stored as JSON numbers in rupees; everything the service sums, splits, prints or
// writes goes through this type, so a printed row never disagrees with the total it adds up to.
#include "util.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace svc {

// A decimal number as written: digits x 10^-scale, without trailing zeros (scale may be negative).
struct Decimal {
    __int128 digits = 0;
    int scale = 0;

    // The value of a JSON number's text ("12.345", "-1.5e3"); nothing when it is not one or has
    // more significant digits than are kept (36).
    static std::optional<Decimal> parse(std::string_view text);
    // The shortest text that reads back as this double: the number as it was sent or stored.
    static Decimal of(double value);
};

class Money {
public:
    // Amounts are bounded so that no sum of them can overflow or lose a paisa.
    static constexpr std::int64_t kLimitPaise = 100'000'000'000'000;  // 10^12 rupees

    constexpr Money() = default;
    static constexpr Money fromPaise(std::int64_t paise)
    {
        Money m;
        m.paise_ = paise;
        return m;
    }
    // An amount in rupees (a JSON number) rounded to the paisa: 3.085 gives 309 paise.
    static Money of(double rupees);
    static Money of(const Decimal& rupees);
    // a x b rupees, worked out exactly and rounded once (quantity x rate).
    static Money product(const Decimal& a, const Decimal& b);

    // This amount x percent / 100 / parts, rounded once: a tax at a rate, or its half (parts 2).
    Money percent(const Decimal& rate, int parts = 1) const;

    constexpr std::int64_t paise() const { return paise_; }
    // Held within the bound (a stored value from before amounts were checked can lie past it).
    Money bounded() const { return fromPaise(std::clamp(paise_, -kLimitPaise, kLimitPaise)); }
    // The double nearest to the amount: it writes out as the amount's own digits ("12.34").
    double rupees() const { return static_cast<double>(paise_) / 100.0; }

    friend Money operator+(Money a, Money b);
    friend Money operator-(Money a, Money b);
    Money operator-() const { return fromPaise(-paise_); }
    Money& operator+=(Money b) { return *this = *this + b; }
    Money& operator-=(Money b) { return *this = *this - b; }
    friend constexpr bool operator==(Money a, Money b) { return a.paise_ == b.paise_; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.paise_ <=> b.paise_; }

private:
    std::int64_t paise_ = 0;
};

// The amount stored under `key` (0 when missing or not a number).
Money moneyAt(const json& object, const char* key);

// Why a money field's number cannot be taken, or nothing: more than two decimals in its text, or
// beyond 10^12 rupees. `field` names it in the message.
std::optional<std::string> moneyProblem(const std::string& field, std::string_view text, double value);

// How a number stored under a key is bounded: an amount of money (a number of whole paise within the
// limit, zero or more unless signed), a rate, price, quantity or stock (any finite number within the
// limit), or a percentage (a GST rate: 0 to 100).
enum class AmountRule { Money, SignedMoney, Rate, Percent };

// Why `value` cannot be stored under `field` by `rule`, or nothing (null counts as absent).
std::optional<std::string> amountProblem(const std::string& field, const json& value, AmountRule rule);

// The one rule for a record's amounts, wherever they stand (top level, line items, payments, nested
// objects): every money field, rate and price, and each line's quantity x rate within the money limit.
// A value equal to the one stored at the same place in `old` is taken as it is. The first problem,
// as a message naming where it stands.
std::optional<std::string> recordAmountsProblem(const json& record, const json* old = nullptr);

}  // namespace svc
