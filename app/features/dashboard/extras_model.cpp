/*
 * Works out the figures and texts of the dashboard's extra panels. The entry totals come in
 * ready-made or are read on the spot; to them are added the net, the growth against last month and
 * the scheduled payments taken from the store. The text functions then turn these plain figures
 * into translated lines, so they need no store.
 */
#include "features/dashboard/extras_model.h"

#include "features/dashboard/entry_figures.h"
#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "state/demo_store.h"
#include "state/ledger_source.h"
#include "ui/calendar_names.h"
#include "ui/compact_money.h"

#include <algorithm>
#include <cmath>

namespace dashboard {

MonthWindow monthOf(const QDateTime& now, int monthsBack)
{
    // Steps back from the 1st, not from today: a month before 31 March would be cut to the last
    // day of February, while 1 March gives 1 February. January steps back into December of the
    // year before.
    const QDate first = QDate(now.date().year(), now.date().month(), 1).addMonths(-monthsBack);
    return {QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1), QTime(0, 0))};
}

bool dueSoon(const QDateTime& date, const QDateTime& now)
{
    const QDateTime midnight(now.date(), QTime(0, 0));
    // Whole days after today's midnight, cut toward zero: +7 days 23:00 is still within the week.
    const qint64 days = midnight.msecsTo(date) / (qint64(24) * 60 * 60 * 1000);
    // An overdue payment gives a negative count and passes. At exactly 8 days from midnight the
    // count is 8 and the payment is left out.
    return days <= kDueSoonDays;
}

ExtrasFigures extrasFiguresOf(const DemoStore& store, const QDateTime& now)
{
    // Reads every entry on the calling thread; a caller that holds the entry figures already
    // should use the overload below.
    return extrasFiguresOf(store, now, entryFiguresOf(store.ledgerSource(), now));
}

ExtrasFigures extrasFiguresOf(const DemoStore& store, const QDateTime& now, const EntryFigures& entries)
{
    ExtrasFigures figures;
    figures.month = monthOf(now).start.date();
    figures.collected = entries.collected;
    figures.paidOut = entries.paidOut;
    figures.lastMonthCollected = entries.lastMonthCollected;
    figures.net = figures.collected - figures.paidOut;
    // Growth stays unset without collections last month, which also avoids a division by zero.
    // With 12000 paise last month and 15000 now it is 3000 / 12000 * 100 = 25.
    if (figures.lastMonthCollected > Money())
        figures.growth = double((figures.collected - figures.lastMonthCollected).paise()) /
            double(figures.lastMonthCollected.paise()) * 100;

    for (const PaymentPtr& payment : store.payments())
        if (payment->status == QLatin1String("Scheduled"))
            figures.scheduled.append(payment);
    // Stable, so payments with equal dates keep the store's order and do not swap places between
    // refreshes.
    std::stable_sort(figures.scheduled.begin(), figures.scheduled.end(),
                     [](const PaymentPtr& a, const PaymentPtr& b) { return a->date < b->date; });
    figures.dueSoon = int(std::count_if(figures.scheduled.begin(), figures.scheduled.end(),
                                        [&now](const PaymentPtr& p) { return dueSoon(p->date.toLocalTime(), now); }));
    return figures;
}

Trend trendOf(const ExtrasFigures& figures)
{
    // Tests whether a growth exists, not whether it is zero: a growth of 0 goes on and reads as 0%
    // up.
    if (!figures.growth)
        return {trText(QStringLiteral("No collections last month to compare with.")), true};
    // The sign is dropped from the number and told by the wording instead: -12.5 becomes "13%
    // down".
    const double growth = *figures.growth;
    // Halves round away from zero.
    const QString percent = QString::number(std::round(std::abs(growth)), 'f', 0);
    const QString base = compactMoney(figures.lastMonthCollected);
    if (growth >= 0)
        return {trText(QStringLiteral("Your collections are %1% up compared to last month (%2).")).arg(percent, base),
                true};
    return {trText(QStringLiteral("Your collections are %1% down compared to last month (%2).")).arg(percent, base),
            false};
}

QString monthTitle(const QDate& month)
{
    return trText(calendar_names::month(month.month())) + QLatin1Char(' ') + QString::number(month.year());
}

UiText pendingSubtitle(int dueSoon)
{
    if (dueSoon == 0)
        return u"Nothing due in the next 7 days";
    return UiText::counted(dueSoon, QStringLiteral("%1 pending payment due soon"),
                           QStringLiteral("%1 pending payments due soon"));
}

UiText unreadSubtitle(int unread)
{
    if (unread == 0)
        return u"You are all caught up";
    return UiText(u"%1 unread").arg(qint64(unread));
}

}  // namespace dashboard
