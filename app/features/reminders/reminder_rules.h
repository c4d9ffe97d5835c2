#pragma once

#include "features/reminders/reminders.h"
#include "i18n/relative_dates.h"
#include "i18n/ui_text.h"
#include "state/records.h"
#include "state/reminder_meta.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/badge_tone.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

// The texts and choices the reminder actions and the detail sheet show for one reminder. No
// widgets. A text that leaves the application (the message) is English.
namespace reminders {

// The first reminder with that id, or null.
ReminderPtr reminderById(const QList<ReminderPtr>& reminders, const QString& id);

// The party's name; the reminder's title when the party is gone.
QString recipientName(const PartyPtr& party, const ReminderMeta& meta);
// The party's name as data, or the text "this party" when it is gone.
UiText partyNameOrThisParty(const PartyPtr& party);
// A party with a phone that is not only blanks.
bool hasPhone(const PartyPtr& party);

// The send dialog: its title, its send button and the message it previews (and copies).
UiText sendDialogTitle(ReminderStatus status);
UiText sendButtonLabel(ReminderStatus status);
// The message leaves the application as it is: "Payment reminder for NAME." stands in for an
// empty one.
QString previewMessage(const ReminderMeta& meta, const QString& recipient);

// The detail's badge under the message: a leading "Today", "Tomorrow" or "In" of the due text
// reads "Due" ("Due", "Due 3 days"); the overdue form stays. A text, so it follows the language.
UiText dueBadgeText(const QDateTime& due);

// "Every day", "Every week", "Every month", "Recurring", or "One-time".
UiText frequencyText(const ReminderMeta& meta);

// One entry of the detail's activity timeline.
struct TimelineEvent {
    UiText title;
    UiText subtitle;
    AppIcon icon = AppIcon("event_available");
    QColor color;
    bool done = true;
};
QList<TimelineEvent> timelineEvents(const ReminderMeta& meta);

}  // namespace reminders
