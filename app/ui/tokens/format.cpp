#include "ui/tokens/format.h"

#include <cmath>

QString formatMoney(double value, bool fixedPaise)
{
    static const QString rupee = QStringLiteral("\u20B9");
    if (!std::isfinite(value))
        return rupee + QLatin1Char('0');

    // QString::number rounds an exact half away from zero (0.125 -> "0.13"); printf would not.
    const QString fixed = QString::number(std::fabs(value), 'f', 2);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    const QString rupees = fixed.left(dot);
    const QString paise = fixed.mid(dot + 1);

    // Indian grouping: the last three digits, then groups of two.
    QString grouped;
    const qsizetype n = rupees.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype fromRight = n - i;
        if (i > 0 && (fromRight == 3 || (fromRight > 3 && (fromRight - 3) % 2 == 0)))
            grouped += QLatin1Char(',');
        grouped += rupees[i];
    }

    QString out;
    if (value < 0)  // the sign of the value before rounding: -0.004 shows as "-₹0"
        out += QLatin1Char('-');
    out += rupee;
    out += grouped;
    if (fixedPaise || paise != QLatin1String("00"))
        out += QLatin1Char('.') + paise;
    return out;
}

QString formatDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString formatDate(const QDateTime& dateTime)
{
    return formatDate(dateTime.date());
}
