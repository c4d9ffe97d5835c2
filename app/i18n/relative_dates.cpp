/*
 * Words a time relative to now as a UiText, with the count kept apart from the sentence pattern.
 */
#include "i18n/relative_dates.h"

#include "ui/tokens/format.h"
#include "ui/tokens/relative_days.h"

UiText dueText(const QDateTime& due)
{
    const std::optional<qint64> days = calendarDaysUntil(due);
    if (!days)
        return UiText::asIs(QStringLiteral("-"));
    if (*days == 0)
        return u"Today";
    if (*days == 1)
        return u"Tomorrow";
    if (*days > 1)
        return UiText(u"In %1 days").arg(*days);
    // Only negative day counts get here, so the sign is flipped: -1 gives "1 day overdue", -5
    // gives "5 days overdue".
    return UiText::counted(-*days, QStringLiteral("%1 day overdue"), QStringLiteral("%1 days overdue"));
}

UiText timeAgoText(const QDateTime& time)
{
    using Unit = TimeAgoParts::Unit;
    const TimeAgoParts parts = timeAgoParts(time);
    switch (parts.unit) {
    case Unit::justNow: return u"Just now";
    case Unit::minutes: return UiText(u"%1m ago").arg(parts.count);
    case Unit::hours: return UiText(u"%1h ago").arg(parts.count);
    case Unit::days: return UiText(u"%1d ago").arg(parts.count);
    case Unit::none:
    // Both units leave the switch for timeAgo's own text, shown untranslated.
    case Unit::date: break;
    }
    return UiText::asIs(timeAgo(time));  // a date, or "-"
}
