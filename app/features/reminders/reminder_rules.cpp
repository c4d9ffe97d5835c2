/*
 * Maps one reminder, its status or its party to the texts, tones and timeline entries shown for
 * it. The functions share no state and change nothing: the caller passes in the record or its meta
 * and gets a finished value back. Pending is the one status that splits in two, and the label and
 * the tone both ask isDueSoon for it, so their branches have to stay in step.
 */
#include "features/reminders/reminder_rules.h"

#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/format.h"
#include "ui/tokens/relative_days.h"

namespace reminders {

// Scans from the front, so with duplicate ids the earliest entry wins. The entries are
// dereferenced unchecked: the list must hold no null pointers.
ReminderPtr reminderById(const QList<ReminderPtr>& reminders, const QString& id)
{
    for (const ReminderPtr& reminder : reminders) {
        if (reminder->id == id)
            return reminder;
    }
    return nullptr;
}

UiText reminderStatusLabel(const ReminderMeta& meta)
{
    if (meta.status == ReminderStatus::pending)
        return meta.isDueSoon() ? UiText(u"Due Soon") : UiText(u"Scheduled");
    // Picks the overload that takes a bare status, so this is not a recursive call.
    return UiText(reminderStatusLabel(meta.status));
}

BadgeTone reminderStatusTone(const ReminderMeta& meta)
{
    switch (meta.status) {
    case ReminderStatus::pending: return meta.isDueSoon() ? BadgeTone::warning : BadgeTone::info;
    case ReminderStatus::sent: return BadgeTone::success;
    case ReminderStatus::failed: return BadgeTone::danger;
    // A cancelled reminder is presented as completed (see timelineEvents), hence the same tone as
    // a sent one.
    case ReminderStatus::cancelled: return BadgeTone::success;
    }
    return BadgeTone::neutral;
}

QString recipientName(const PartyPtr& party, const ReminderMeta& meta)
{
    return party ? party->name : meta.title;
}

UiText partyNameOrThisParty(const PartyPtr& party)
{
    return party ? UiText::asIs(party->name) : UiText(u"this party");
}

bool hasPhone(const PartyPtr& party)
{
    // Blanks are trimmed first, so a phone of "  " counts as none.
    return party && !party->phone.trimmed().isEmpty();
}

UiText sendDialogTitle(ReminderStatus status)
{
    return status == ReminderStatus::failed ? UiText(u"Retry reminder") : UiText(u"Send Reminder");
}

UiText sendButtonLabel(ReminderStatus status)
{
    // Title and button differ by status: a failed reminder gets "Retry reminder" over "Send
    // Reminder", a sent one "Send Reminder" over "Resend".
    return status == ReminderStatus::sent ? UiText(u"Resend") : UiText(u"Send Reminder");
}

QString previewMessage(const ReminderMeta& meta, const QString& recipient)
{
    // Only a truly empty message is replaced; one made of blanks is returned unchanged.
    if (!meta.message.isEmpty())
        return meta.message;
    return QStringLiteral("Payment reminder for ") + recipient + QLatin1Char('.');
}

UiText dueBadgeText(const QDateTime& due)
{
    // No day count gives "-". Otherwise 0 and 1 give "Due", 3 gives "Due 3 days", and -2 is
    // negated to 2 and gives "2 days overdue".
    const std::optional<qint64> days = calendarDaysUntil(due);
    if (!days)
        return UiText::asIs(QStringLiteral("-"));
    if (*days == 0 || *days == 1)
        return u"Due";
    if (*days > 1)
        return UiText(u"Due %1 days").arg(*days);
    return UiText::counted(-*days, QStringLiteral("%1 day overdue"), QStringLiteral("%1 days overdue"));
}

UiText frequencyText(const ReminderMeta& meta)
{
    return meta.isRecurring ? UiText(recurringLabel(meta.recurringInterval)) : UiText(u"One-time");
}

QList<TimelineEvent> timelineEvents(const ReminderMeta& meta)
{
    QList<TimelineEvent> events;
    events.append(
        {UiText(u"Reminder Created"), UiText::asIs(fmtDay(meta.createdAt)), AppIcon("add_circle"), AppColors::brand});
    events.append({UiText(u"Reminder Scheduled"), UiText::asIs(fmtDateTime(meta.scheduledAt)), AppIcon("alarm"),
                   AppColors::info});
    // A cancelled reminder gets this entry only if it was sent before, so its timeline has four
    // entries with a sentAt and three without. A sent one lacking sentAt shows its scheduled time.
    if (meta.status == ReminderStatus::sent || (meta.status == ReminderStatus::cancelled && meta.sentAt))
        events.append({UiText(u"Reminder Sent"), UiText::asIs(fmtDateTime(meta.sentAt.value_or(meta.scheduledAt))),
                       AppIcon("send"), AppColors::success});
    if (meta.status == ReminderStatus::failed)
        events.append(
            {UiText(u"Send Failed"), UiText(u"Could not reach recipient"), AppIcon("error"), AppColors::danger});
    if (meta.status == ReminderStatus::cancelled)
        events.append(
            {UiText(u"Marked as Completed"), UiText(u"No further action needed"), AppIcon("task"), AppColors::success});
    // The closing false sets `done`: this entry is still ahead, while the others keep the default
    // true.
    if (meta.status == ReminderStatus::pending)
        events.append({UiText::asIs(fmtDateTime(meta.scheduledAt)), UiText(u"Scheduled send time"),
                       AppIcon("event_available"), AppColors::warning, false});
    return events;
}

}  // namespace reminders
