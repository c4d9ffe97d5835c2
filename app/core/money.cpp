#include "core/money.h"

#include <charconv>
#include <cmath>

namespace {

using Wide = __int128;

// Far beyond any real amount, and far enough from the 64-bit bounds that a sum of two or a
// change of sign stays representable before it is clamped.
constexpr std::int64_t kHuge = 4'000'000'000'000'000'000;

std::int64_t clampHuge(Wide value)
{
    if (value > kHuge)
        return kHuge;
    if (value < -kHuge)
        return -kHuge;
    return static_cast<std::int64_t>(value);
}

// A decimal number: mantissa × 10^exponent.
struct Decimal {
    Wide mantissa = 0;
    int exponent = 0;
};

// The decimal a finite double stands for: its shortest text that reads back as the same double
// ("1.005", "2.675", "1e+22"). At most 17 significant digits.
Decimal decimalOf(double value)
{
    // Most quantities, rates and amounts have few decimals: when the double is the one nearest to
    // n / scale, no shorter text reads back as it, so that decimal is the one it stands for.
    if (std::fabs(value) < 1e11) {
        for (const double scale : {1.0, 100.0, 10000.0}) {
            const long long n = std::llround(value * scale);
            if (static_cast<double>(n) / scale == value)
                return {n, scale == 1.0 ? 0 : scale == 100.0 ? -2 : -4};
        }
    }
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    Decimal d;
    bool negative = false;
    const char* p = text;
    if (p != end && *p == '-') {
        negative = true;
        ++p;
    }
    for (bool fraction = false; p != end && *p != 'e'; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        d.mantissa = d.mantissa * 10 + (*p - '0');
        if (fraction)
            --d.exponent;
    }
    if (p != end) {  // 'e', a sign, digits
        int exponent = 0;
        std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
        d.exponent += exponent;
    }
    if (negative)
        d.mantissa = -d.mantissa;
    return d;
}

// mantissa × 10^exponent paise, rounded to a whole paisa, an exact half away from zero.
// |mantissa| stays below 10^37.
std::int64_t roundScaled(Wide mantissa, int exponent)
{
    if (mantissa == 0)
        return 0;
    const bool negative = mantissa < 0;
    Wide magnitude = negative ? -mantissa : mantissa;
    if (exponent >= 0) {
        for (int i = 0; i < exponent; ++i) {
            if (magnitude > kHuge)
                break;
            magnitude *= 10;
        }
    } else if (exponent < -38) {
        magnitude = 0;  // below 10^-1 paise
    } else {
        Wide divisor = 1;
        for (int i = 0; i < -exponent; ++i)
            divisor *= 10;
        const Wide rest = magnitude % divisor;
        magnitude /= divisor;
        if (2 * rest >= divisor)
            ++magnitude;
    }
    return clampHuge(negative ? -magnitude : magnitude);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The parts of a plain decimal text: an optional sign, digits with at most one point, at least
// one digit. Blanks around it are allowed.
struct DecimalText {
    bool negative = false;
    QStringView whole;
    QStringView fraction;
};

std::optional<DecimalText> splitDecimal(QStringView text)
{
    text = text.trimmed();
    DecimalText parts;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        parts.negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    parts.whole = point < 0 ? text : text.left(point);
    parts.fraction = point < 0 ? QStringView() : text.mid(point + 1);
    if (parts.whole.isEmpty() && parts.fraction.isEmpty())
        return std::nullopt;
    for (QStringView part : {parts.whole, parts.fraction}) {
        for (QChar c : part) {
            if (!isDigit(c))
                return std::nullopt;
        }
    }
    return parts;
}

}  // namespace

Money Money::fromRupees(double rupees)
{
    if (!std::isfinite(rupees))
        return {};
    // Most amounts are already whole paise: then the double is the one nearest to p / 100, and
    // its shortest text is that of p / 100.
    if (std::fabs(rupees) < 1e13) {
        const long long p = std::llround(rupees * 100);
        if (static_cast<double>(p) / 100 == rupees)
            return Money(p);
    }
    const Decimal d = decimalOf(rupees);
    return Money(roundScaled(d.mantissa, d.exponent + 2));
}

Money Money::times(double quantity, double price)
{
    if (!std::isfinite(quantity) || !std::isfinite(price))
        return {};
    const Decimal q = decimalOf(quantity);
    const Decimal p = decimalOf(price);
    return Money(roundScaled(q.mantissa * p.mantissa, q.exponent + p.exponent + 2));
}

std::optional<Money> Money::parse(QStringView text)
{
    const std::optional<DecimalText> parts = splitDecimal(text);
    if (!parts)
        return std::nullopt;
    Wide magnitude = 0;
    for (QChar c : parts->whole) {
        magnitude = magnitude * 10 + (c.unicode() - '0');
        if (magnitude > kHuge)
            return Money(parts->negative ? -kHuge : kHuge);
    }
    // Two paise digits; the third decides the rounding (a half and more goes away from zero).
    for (int i = 0; i < 2; ++i)
        magnitude = magnitude * 10 + (i < parts->fraction.size() ? parts->fraction[i].unicode() - '0' : 0);
    if (parts->fraction.size() > 2 && parts->fraction[2] >= QLatin1Char('5'))
        ++magnitude;
    return Money(clampHuge(parts->negative ? -magnitude : magnitude));
}

Money Money::percent(double rate) const
{
    if (!std::isfinite(rate))
        return {};
    const Decimal r = decimalOf(rate);
    return Money(roundScaled(Wide(paise_) * r.mantissa, r.exponent - 2));
}

Money Money::halfPercent(double rate) const
{
    if (!std::isfinite(rate))
        return {};
    const Decimal r = decimalOf(rate);
    // rate / 2 = rate × 5 / 10, kept exact.
    return Money(roundScaled(Wide(paise_) * r.mantissa * 5, r.exponent - 3));
}

Money Money::wholeRupees() const
{
    const std::int64_t magnitude = (abs().paise_ + 50) / 100 * 100;
    return Money(paise_ < 0 ? -magnitude : magnitude);
}

QString Money::fixedText() const
{
    const std::int64_t magnitude = abs().paise_;
    QString out;
    if (paise_ < 0)
        out += QLatin1Char('-');
    out += QString::number(magnitude / 100);
    out += QLatin1Char('.');
    out += QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
    return out;
}

QString Money::groupedRupees() const
{
    const QString digits = QString::number(abs().paise_ / 100);
    // Indian grouping: the last three digits, then groups of two.
    QString grouped;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype fromRight = n - i;
        if (i > 0 && fromRight >= 3 && (fromRight - 3) % 2 == 0)
            grouped += QLatin1Char(',');
        grouped += digits[i];
    }
    return grouped;
}

Money operator+(Money a, Money b)
{
    return Money(clampHuge(Wide(a.paise_) + b.paise_));
}

Money operator-(Money a, Money b)
{
    return Money(clampHuge(Wide(a.paise_) - b.paise_));
}

MoneyFieldProblem moneyFieldProblem(QStringView text)
{
    const std::optional<DecimalText> parts = splitDecimal(text);
    if (!parts)
        return MoneyFieldProblem::notNumber;
    QStringView fraction = parts->fraction;
    while (fraction.endsWith(QLatin1Char('0')))  // 1.50 and 1.500 are the amount 1.5
        fraction.chop(1);
    if (fraction.size() > 2)
        return MoneyFieldProblem::tooManyDecimals;
    if (!Money::parse(text)->inServiceRange())
        return MoneyFieldProblem::tooLarge;
    return MoneyFieldProblem::none;
}
