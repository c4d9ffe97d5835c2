/*
 * Turns amounts, rates, dates and elapsed times into display text. Both formatMoney overloads end
 * in moneyText, while formatRate groups the digits itself because it must not round to the paisa.
 * dueLabel and timeAgo only word the counts from calendarDaysUntil and timeAgoParts, so changing a
 * count changes the text too. The clock is read afresh on each call that needs it.
 */
#include "ui/tokens/format.h"

#include "ui/tokens/relative_days.h"

#include "platform/services.h"

#include <QLocale>

#include <cmath>

namespace {

// The sign comes in separately because an amount rounded to zero no longer has one.
QString moneyText(bool negative, Money amount, bool fixedPaise)
{
    QString out;
    if (negative)
        out += QLatin1Char('-');
    out += QStringLiteral("\u20B9");
    out += amount.groupedRupees();
    // abs() comes first because % keeps the sign of its left side: -250050 % 100 is -50. A
    // remainder of 5 is padded to "05".
    const std::int64_t paise = amount.abs().paise() % 100;
    if (fixedPaise || paise != 0)
        out += QLatin1Char('.') + QString::number(paise).rightJustified(2, QLatin1Char('0'));
    return out;
}

}  // namespace

QString formatMoney(double value, bool fixedPaise)
{
    if (!std::isfinite(value))
        return QStringLiteral("\u20B90");
    // The sign of the value before rounding: -0.004 shows as "-₹0".
    return moneyText(value < 0, Money::fromRupees(value), fixedPaise);
}

QString formatMoney(Money amount, bool fixedPaise)
{
    return moneyText(amount.paise() < 0, amount, fixedPaise);
}

QString formatRate(double rate)
{
    if (!std::isfinite(rate))
        return QStringLiteral("\u20B90.00");
    // The shortest text that reads back as the double: the decimal the rate was written as.
    const QString shortest = QString::number(std::fabs(rate), 'f', QLocale::FloatingPointShortest);
    // A whole number such as 100 has no point, so its fraction stays empty and is padded to "00"
    // at the end.
    const qsizetype point = shortest.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? shortest : shortest.left(point);
    const QString fraction = point < 0 ? QString() : shortest.mid(point + 1);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const qsizetype fromRight = whole.size() - i;
        // A comma goes in front of a digit when 3, 5, 7 and so on digits remain, counting that
        // digit. For "120000" that is at 5 and 3 remaining, giving "1,20,000". The i > 0 test
        // prevents a leading comma in "99995".
        if (i > 0 && fromRight >= 3 && (fromRight - 3) % 2 == 0)
            grouped += QLatin1Char(',');
        grouped += whole[i];
    }
    const bool negative = rate < 0 && shortest != QLatin1String("0");
    // leftJustified only pads: "5" becomes "50", while "995" keeps its third decimal.
    return (negative ? QStringLiteral("-\u20B9") : QStringLiteral("\u20B9")) + grouped + QLatin1Char('.') +
        fraction.leftJustified(2, QLatin1Char('0'));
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
    // The range check guards the array index; QDate::month() is 0 for an invalid date.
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
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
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
    // The year is left out only when it equals the current local year, so the same value can read
    // differently after New Year.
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

std::optional<qint64> calendarDaysUntil(const QDateTime& due)
{
    if (!due.isValid())
        return std::nullopt;
    // Calendar days: a time due at 00:01 tomorrow is "Tomorrow" even when it is minutes away.
    return now().toLocalTime().date().daysTo(due.date());
}

QString dueLabel(const QDateTime& due)
{
    const std::optional<qint64> days = calendarDaysUntil(due);
    if (!days)
        return QStringLiteral("-");
    if (*days == 0)
        return QStringLiteral("Today");
    if (*days == 1)
        return QStringLiteral("Tomorrow");
    if (*days > 1)
        return QStringLiteral("In %1 days").arg(*days);
    // Only negative counts get here, so late is at least 1: a due date three days back gives -3
    // and reads "3 days overdue".
    const qint64 late = -*days;
    return QStringLiteral("%1 %2 overdue").arg(late).arg(late == 1 ? QStringLiteral("day") : QStringLiteral("days"));
}

TimeAgoParts timeAgoParts(const QDateTime& time)
{
    using Unit = TimeAgoParts::Unit;
    if (!time.isValid())
        return {};
    // Whole spans, truncated; a time ahead of now counts as none.
    const qint64 elapsedMs = time.msecsTo(now());
    // Division drops the remainder, so 90 seconds is 1 minute. Future times give zero or a
    // negative number, which the next test catches.
    const qint64 minutes = elapsedMs / 60'000;
    if (minutes < 1)
        return {Unit::justNow, 0};
    if (minutes < 60)
        return {Unit::minutes, minutes};
    const qint64 hours = elapsedMs / 3'600'000;
    if (hours < 24)
        return {Unit::hours, hours};
    const qint64 days = elapsedMs / 86'400'000;
    if (days < 30)
        return {Unit::days, days};
    // From 30 full days on; the count still holds the days, though timeAgo prints the date
    // instead.
    return {Unit::date, days};
}

QString timeAgo(const QDateTime& time)
{
    using Unit = TimeAgoParts::Unit;
    const TimeAgoParts parts = timeAgoParts(time);
    switch (parts.unit) {
    case Unit::none: return QStringLiteral("-");
    case Unit::justNow: return QStringLiteral("Just now");
    case Unit::minutes: return QStringLiteral("%1m ago").arg(parts.count);
    case Unit::hours: return QStringLiteral("%1h ago").arg(parts.count);
    case Unit::days: return QStringLiteral("%1d ago").arg(parts.count);
    case Unit::date: break;
    }
    // Only the date unit gets here, since the other cases return. Day and month are not padded,
    // unlike in formatDate.
    const QDate date = time.date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString plainAmount(double value)
{
    return plainAmount(Money::fromRupees(value));
}

QString plainAmount(Money amount)
{
    // These texts go to customers: a value that was not finite reads 0, as formatMoney shows it.
    const QString fixed = amount.fixedText();
    // Whole rupees lose the last three characters, ".00", so "1500.00" becomes "1500". This
    // depends on fixedText ending in a point and two digits.
    return amount.paise() % 100 == 0 ? fixed.chopped(3) : fixed;
}
