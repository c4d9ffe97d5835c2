#include "ui/compact_money.h"

#include <cmath>

QString compactMoney(double value)
{
    if (!std::isfinite(value))
        value = 0;
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const double a = std::fabs(value);
    const QString rupee = QStringLiteral("₹");
    // QString::number rounds the exact stored value with ties away from zero; printf would not.
    if (a >= 10'000'000)
        return sign + rupee + QString::number(a / 10'000'000, 'f', 1) + QStringLiteral("Cr");
    if (a >= 100'000)
        return sign + rupee + QString::number(a / 100'000, 'f', 1) + QStringLiteral("L");
    if (a < 1'000)
        return sign + rupee + QString::number(a, 'f', 0);
    return sign + rupee + QString::number(a / 1'000, 'f', a < 10'000 ? 1 : 0) + QStringLiteral("k");
}
