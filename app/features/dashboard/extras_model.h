#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class DemoStore;

// The figures of the dashboard's extra panels: this month's collections and payments against last
// month's collections, and the scheduled payments with those due within a week.
namespace dashboard {

inline constexpr int kScheduledRows = 3;
inline constexpr int kDueSoonDays = 7;
// From this width the extras stand in two columns.
inline constexpr int kExtrasWide = 980;

struct MonthWindow {
    QDateTime start;  // local midnight on the 1st
    QDateTime end;  // the next month's start, not included
    bool holds(const QDateTime& time) const { return time >= start && time < end; }
};

// The calendar month of `now`, and the one `monthsBack` before it.
MonthWindow monthOf(const QDateTime& now, int monthsBack = 0);

struct ExtrasFigures {
    QDate month;  // the 1st of now's month
    Money collected;
    Money paidOut;
    Money lastMonthCollected;
    Money net;
    std::optional<double> growth;  // percent; none without collections last month
    QList<PaymentPtr> scheduled;  // every "Scheduled" payment, earliest first
    int dueSoon = 0;
};

struct EntryFigures;

ExtrasFigures extrasFiguresOf(const DemoStore& store, const QDateTime& now);
// The same with what the entries give read already, for the store's lists as they are and `now`'s day.
ExtrasFigures extrasFiguresOf(const DemoStore& store, const QDateTime& now, const EntryFigures& entries);

// Whether a payment dated `date` is due within the week from today's midnight (overdue ones too).
bool dueSoon(const QDateTime& date, const QDateTime& now);

// The trend line under the month's figures, translated, and whether it rises.
struct Trend {
    QString text;
    bool rising = true;
};
Trend trendOf(const ExtrasFigures& figures);

// "March 2026", translated.
QString monthTitle(const QDate& month);

// The subtitles of the pending payments panel and of the notifications action, translated.
UiText pendingSubtitle(int dueSoon);
UiText unreadSubtitle(int unread);

}  // namespace dashboard
