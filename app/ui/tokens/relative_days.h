#pragma once

#include <QDateTime>

#include <optional>

// The parts of format.h's relative dates, from which i18n/relative_dates.h says them on screen in
// the user's language; the same clock and the same counting as dueLabel and timeAgo.

// The calendar days from today to the value's date (negative when past), as dueLabel counts them;
// none for an invalid time.
std::optional<qint64> calendarDaysUntil(const QDateTime& due);

// What timeAgo says, in parts: "5m ago" is {minutes, 5}; `date` past 30 days (timeAgo's text).
struct TimeAgoParts {
    enum class Unit { none, justNow, minutes, hours, days, date } unit = Unit::none;
    qint64 count = 0;
};
TimeAgoParts timeAgoParts(const QDateTime& time);
