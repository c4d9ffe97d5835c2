#include "ui/tokens/format.h"

#include "platform/services.h"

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

namespace {

QString monthAbbreviation(int month)
{
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? QLatin1String(names[month - 1]) : QString();
}

QDateTime now()
{
    return platform::clock().now();
}

}  // namespace

QString fmtTime(const QDateTime& time)
{
    if (!time.isValid())
        return QStringLiteral("-");
    const int hour = time.time().hour();
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(twelve)
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM"));
}

QString fmtDateTime(const QDateTime& time)
{
    if (!time.isValid())
        return QStringLiteral("-");
    const QDate date = time.date();
    QString out = QString::number(date.day()) + QLatin1Char(' ') + monthAbbreviation(date.month());
    if (date.year() != now().toLocalTime().date().year())
        out += QLatin1Char(' ') + QString::number(date.year());
    return out + QStringLiteral(", ") + fmtTime(time);
}

QString fmtDay(const QDateTime& time)
{
    if (!time.isValid())
        return QStringLiteral("-");
    const QDate date = time.date();
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(monthAbbreviation(date.month())).arg(date.year());
}

QString dueLabel(const QDateTime& due)
{
    if (!due.isValid())
        return QStringLiteral("-");
    // Calendar days: a time due at 00:01 tomorrow is "Tomorrow" even when it is minutes away.
    const qint64 days = now().toLocalTime().date().daysTo(due.date());
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Tomorrow");
    if (days > 1)
        return QStringLiteral("In %1 days").arg(days);
    const qint64 late = -days;
    return QStringLiteral("%1 %2 overdue").arg(late).arg(late == 1 ? QStringLiteral("day") : QStringLiteral("days"));
}

QString timeAgo(const QDateTime& time)
{
    if (!time.isValid())
        return QStringLiteral("-");
    // Whole spans, truncated; a time ahead of now counts as none.
    const qint64 elapsedMs = time.msecsTo(now());
    const qint64 minutes = elapsedMs / 60'000;
    if (minutes < 1)
        return QStringLiteral("Just now");
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    const qint64 hours = elapsedMs / 3'600'000;
    if (hours < 24)
        return QStringLiteral("%1h ago").arg(hours);
    const qint64 days = elapsedMs / 86'400'000;
    if (days < 30)
        return QStringLiteral("%1d ago").arg(days);
    const QDate date = time.date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString plainAmount(double value)
{
    // These texts go to customers: "nan" or "inf" in a reminder would be nonsense, so a value that
    // is not finite reads 0, as formatMoney shows it.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == std::round(value))
        return QString::number(value + 0.0, 'f', 0);  // + 0.0: -0 reads "0"
    return QString::number(value, 'f', 2);
}
