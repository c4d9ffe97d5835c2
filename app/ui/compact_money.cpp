#include "ui/compact_money.h"

namespace {

// paise / unit to the nearest whole number, a half away from zero; paise is not negative.
std::int64_t roundedUnits(std::int64_t paise, std::int64_t unit)
{
    return (paise + unit / 2) / unit;
}

// Tenths as "12.3".
QString tenths(std::int64_t value)
{
    return QString::number(value / 10) + QLatin1Char('.') + QString::number(value % 10);
}

}  // namespace

QString compactMoney(double value)
{
    return compactMoney(Money::fromRupees(value));
}

QString compactMoney(Money amount)
{
    const QString sign = amount.paise() < 0 ? QStringLiteral("-") : QString();
    const std::int64_t a = amount.abs().paise();
    const QString rupee = QStringLiteral("₹");
    // Worked out on whole paise, so a tie is the decimal one: 9,950 gives "₹10.0k".
    if (a >= 1'000'000'000)  // a crore of rupees
        return sign + rupee + tenths(roundedUnits(a, 100'000'000)) + QStringLiteral("Cr");
    if (a >= 10'000'000)  // a lakh
        return sign + rupee + tenths(roundedUnits(a, 1'000'000)) + QStringLiteral("L");
    if (a < 100'000)
        return sign + rupee + QString::number(roundedUnits(a, 100));
    if (a < 1'000'000)
        return sign + rupee + tenths(roundedUnits(a, 10'000)) + QStringLiteral("k");
    return sign + rupee + QString::number(roundedUnits(a, 100'000)) + QStringLiteral("k");
}
