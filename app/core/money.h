#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

// An amount of rupees as a whole number of paise. Every amount the program computes, compares,
// sums or shows goes through it; records keep the service's double, rounded to the paisa.
//
// The one rounding rule: to the nearest paisa, an exact half away from zero, decided on the
// decimal value a double stands for (its shortest text that reads back as the same double), never
// on the binary value it holds: 1.005 is 101 paise, 2.675 is 268.
//
// Sums and products saturate far beyond any real amount instead of wrapping; a double that is not
// finite reads as zero.
class Money {
public:
    // The largest amount the service takes: ten lakh crore rupees.
    static constexpr std::int64_t kLimitPaise = 100'000'000'000'000;

    constexpr Money() = default;
    static constexpr Money fromPaise(std::int64_t paise) { return Money(paise); }
    // A JSON number of rupees.
    static Money fromRupees(double rupees);
    // quantity × price, worked out on the decimals the two doubles stand for and rounded once.
    static Money times(double quantity, double price);
    // A decimal text as typed, blanks around it allowed ("12", "-0.5", "1500.25", ".5"); none when
    // it is not one. More than two decimals round by the rule; moneyFieldProblem() tells a field
    // to refuse them.
    static std::optional<Money> parse(QStringView text);

    constexpr std::int64_t paise() const { return paise_; }
    // The JSON number: the double nearest to the decimal amount, which reads back unchanged.
    double rupees() const { return static_cast<double>(paise_) / 100; }

    // The amount × percent / 100, rounded once: the tax at a rate.
    Money percent(double rate) const;
    // The amount × (percent / 2) / 100, rounded once: the CGST or SGST share at a GST rate.
    Money halfPercent(double rate) const;
    // The amount rounded to whole rupees, a half away from zero.
    Money wholeRupees() const;
    constexpr Money abs() const { return Money(paise_ < 0 ? -paise_ : paise_); }
    constexpr bool isZero() const { return paise_ == 0; }

    // "1234.50", "-0.45", "0.00": the sign, the rupees and two paise digits, no grouping.
    QString fixedText() const;
    // Indian digit grouping of the rupees without sign: "12,34,567".
    QString groupedRupees() const;

    // Whether the service takes it as an amount: at most kLimitPaise either way.
    constexpr bool inServiceRange() const { return paise_ <= kLimitPaise && paise_ >= -kLimitPaise; }

    friend Money operator+(Money a, Money b);
    friend Money operator-(Money a, Money b);
    friend constexpr Money operator-(Money a) { return Money(-a.paise_); }
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(std::int64_t paise) : paise_(paise) {}
    std::int64_t paise_ = 0;
};

// Why a money field's text cannot be sent, checked as the service checks it. Empty text is the
// field's own business (required or not) and reads as a number problem here.
enum class MoneyFieldProblem {
    none,
    notNumber,  // not a plain decimal number
    tooManyDecimals,  // more than two decimals
    tooLarge,  // beyond kLimitPaise
};
MoneyFieldProblem moneyFieldProblem(QStringView text);
