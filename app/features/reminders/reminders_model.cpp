/*
 * Computes the page's rows, key figures and empty texts from the reminders and the current
 * filters. reminderLists does the main work in one pass: it builds a row, counts it, tests it
 * against the type and the needle, and files it under upcoming or finished, after which both lists
 * are sorted. Nothing is kept between calls, so a changed filter or store means computing the
 * lists again.
 */
#include "features/reminders/reminders_model.h"

#include "features/common/search_amount.h"
#include "i18n/i18n.h"
#include "state/reminder_service.h"

#include <QHash>

#include <algorithm>

namespace reminders {

QString ReminderFilters::needle() const
{
    return query.trimmed().toLower();
}

bool ReminderFilters::isFiltered() const
{
    // Tests the needle rather than the raw query, so this agrees with reminderLists on whether a
    // search is active.
    return type != TypeFilter::all || !needle().isEmpty();
}

QString ReminderRow::displayName() const
{
    return party ? party->name : meta.title;
}

QString ReminderRow::displayMessage() const
{
    return meta.message.isEmpty() ? meta.title : meta.message;
}

bool typeMatches(TypeFilter filter, ReminderType type)
{
    switch (filter) {
    case TypeFilter::all: return true;
    case TypeFilter::whatsapp: return type == ReminderType::whatsapp;
    case TypeFilter::payment: return type == ReminderType::payment;
    case TypeFilter::custom: return type == ReminderType::followUp;
    }
    return true;
}

QString reminderHaystack(const ReminderRow& row)
{
    const QStringList parts{row.party ? row.party->name : QString(), row.meta.title, row.meta.message, row.meta.note,
                            searchAmount(row.reminder->amount)};
    // Lower-cased like the needle, which makes the search ignore case. Since the parts are joined,
    // a needle with a blank in it can match across the end of one part and the start of the next.
    return parts.join(QLatin1Char(' ')).toLower();
}

ReminderLists reminderLists(const QList<ReminderPtr>& reminders, const std::function<PartyPtr(const QString&)>& partyOf,
                            const ReminderFilters& filters)
{
    ReminderLists lists;
    // Taken from the unfiltered list, so filters that hide all rows do not make the shop look
    // empty.
    lists.storeEmpty = reminders.isEmpty();
    const QString needle = filters.needle();
    for (const ReminderPtr& reminder : reminders) {
        ReminderRow row{reminder, ReminderService::metaFor(*reminder), partyOf(reminder->partyId)};
        // Counting comes before the filter checks below; moved after them, the figures would
        // shrink with each search.
        switch (row.meta.status) {
        case ReminderStatus::pending:
            if (row.meta.isDueSoon())
                ++lists.kpis.dueSoon;
            else
                ++lists.kpis.scheduled;
            break;
        case ReminderStatus::sent: ++lists.kpis.sent; break;
        case ReminderStatus::failed: ++lists.kpis.failed; break;
        // Completed reminders have no figure but are still listed as finished: one sent, one
        // failed and two cancelled give figures of 1 and 1 and four finished rows.
        case ReminderStatus::cancelled: break;
        }
        if (!typeMatches(filters.type, row.meta.type))
            continue;
        if (!needle.isEmpty() && !reminderHaystack(row).contains(needle))
            continue;
        (row.meta.status == ReminderStatus::pending ? lists.upcoming : lists.finished).append(std::move(row));
    }
    // The stable sort keeps reminders with the same time in the order the store gave them, so rows
    // do not swap places between refreshes.
    std::stable_sort(lists.upcoming.begin(), lists.upcoming.end(), [](const ReminderRow& a, const ReminderRow& b) {
        return a.meta.scheduledAt < b.meta.scheduledAt;
    });
    std::stable_sort(lists.finished.begin(), lists.finished.end(), [](const ReminderRow& a, const ReminderRow& b) {
        return a.meta.scheduledAt > b.meta.scheduledAt;
    });
    return lists;
}

UiText emptyTitle(bool storeEmpty, Tab tab)
{
    // An empty shop takes precedence over the tab. When filters alone hide the rows, the tab's
    // title appears together with the hint to clear them.
    if (storeEmpty)
        return UiText(u"No reminders yet");
    return tab == Tab::done ? UiText(u"No sent reminders yet") : UiText(u"No upcoming reminders");
}

UiText emptyMessage(bool filtered)
{
    return filtered ? UiText(u"Clear the search or type filter to see more.")
                    : UiText(u"Set a reminder to follow up on a payment.");
}

}  // namespace reminders
