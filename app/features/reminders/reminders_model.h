#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"
#include "state/reminder_meta.h"

#include <QList>
#include <QString>

#include <functional>

// What the reminders page shows, computed from the store's reminders and parties: the rows of
// each tab, the key figures and the empty texts. No widgets.
namespace reminders {

enum class Tab { upcoming, done };
// `custom` lists the follow-up reminders.
enum class TypeFilter { all, whatsapp, payment, custom };

struct ReminderFilters {
    Tab tab = Tab::upcoming;
    TypeFilter type = TypeFilter::all;
    QString query;  // the raw text of the search box

    // The query trimmed and lower-cased.
    QString needle() const;
    // A type chosen or a needle typed (blanks alone do not count); the tab never counts.
    bool isFiltered() const;
};

// One reminder as the page shows it; `party` is null when the party is gone.
struct ReminderRow {
    ReminderPtr reminder;
    ReminderMeta meta;
    PartyPtr party;

    // The party's name, or the reminder's title when the party is gone.
    QString displayName() const;
    // The message, or the title when the message is empty.
    QString displayMessage() const;
};

// Always over every reminder of the shop, whatever the filters.
struct ReminderKpis {
    int dueSoon = 0;  // pending and due within 48 whole hours, late ones included
    int scheduled = 0;  // pending, later on
    int sent = 0;
    int failed = 0;
};

struct ReminderLists {
    QList<ReminderRow> upcoming;  // pending, earliest first
    QList<ReminderRow> finished;  // sent, failed and completed, latest first
    ReminderKpis kpis;
    bool storeEmpty = true;

    const QList<ReminderRow>& of(Tab tab) const { return tab == Tab::done ? finished : upcoming; }
};

bool typeMatches(TypeFilter filter, ReminderType type);

// Lower-cased: the party's name (empty when gone), the title, the message, the internal note and
// the amount as searchAmount writes it, joined by single blanks.
QString reminderHaystack(const ReminderRow& row);

// `partyOf` finds a reminder's party by id (the store's own index): a large shop has tens of
// thousands of parties, too many to index again for every filter.
ReminderLists reminderLists(const QList<ReminderPtr>& reminders, const std::function<PartyPtr(const QString&)>& partyOf,
                            const ReminderFilters& filters);

// The empty table's title and message.
UiText emptyTitle(bool storeEmpty, Tab tab);
UiText emptyMessage(bool filtered);

}  // namespace reminders
