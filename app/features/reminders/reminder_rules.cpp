#include "features/reminders/reminder_rules.h"

#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/format.h"

#include <QRegularExpression>

namespace reminders {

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
    return UiText(reminderStatusLabel(meta.status));
}

BadgeTone reminderStatusTone(const ReminderMeta& meta)
{
    switch (meta.status) {
    case ReminderStatus::pending: return meta.isDueSoon() ? BadgeTone::warning : BadgeTone::info;
    case ReminderStatus::sent: return BadgeTone::success;
    case ReminderStatus::failed: return BadgeTone::danger;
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
    return party && !party->phone.trimmed().isEmpty();
}

UiText sendDialogTitle(ReminderStatus status)
{
    return status == ReminderStatus::failed ? UiText(u"Retry reminder") : UiText(u"Send Reminder");
}

UiText sendButtonLabel(ReminderStatus status)
{
    return status == ReminderStatus::sent ? UiText(u"Resend") : UiText(u"Send Reminder");
}

QString previewMessage(const ReminderMeta& meta, const QString& recipient)
{
    if (!meta.message.isEmpty())
        return meta.message;
    return QStringLiteral("Payment reminder for ") + recipient + QLatin1Char('.');
}

namespace {

// The parts of dueLabel's English forms, so each reads as a whole translated sentence.
struct DueParts {
    enum Kind { today, tomorrow, ahead, late, other } kind = other;
    qint64 days = 0;
};

DueParts dueParts(const QString& english)
{
    if (english == QLatin1String("Today"))
        return {DueParts::today, 0};
    if (english == QLatin1String("Tomorrow"))
        return {DueParts::tomorrow, 1};
    static const QRegularExpression ahead(QStringLiteral("^In (\\d+) days$"));
    static const QRegularExpression late(QStringLiteral("^(\\d+) days? overdue$"));
    if (const auto m = ahead.match(english); m.hasMatch())
        return {DueParts::ahead, m.captured(1).toLongLong()};
    if (const auto m = late.match(english); m.hasMatch())
        return {DueParts::late, m.captured(1).toLongLong()};
    return {};
}

UiText lateText(qint64 days)
{
    return UiText::counted(days, QStringLiteral("%1 day overdue"), QStringLiteral("%1 days overdue"));
}

}  // namespace

UiText dueText(const QDateTime& due)
{
    const QString english = dueLabel(due);
    const DueParts parts = dueParts(english);
    switch (parts.kind) {
    case DueParts::today: return u"Today";
    case DueParts::tomorrow: return u"Tomorrow";
    case DueParts::ahead: return UiText(u"In %1 days").arg(parts.days);
    case DueParts::late: return lateText(parts.days);
    case DueParts::other: break;
    }
    return UiText::asIs(english);
}

UiText dueBadgeText(const QDateTime& due)
{
    const QString english = dueLabel(due);
    const DueParts parts = dueParts(english);
    switch (parts.kind) {
    case DueParts::today:
    case DueParts::tomorrow: return u"Due";
    case DueParts::ahead: return UiText(u"Due %1 days").arg(parts.days);
    case DueParts::late: return lateText(parts.days);
    case DueParts::other: break;
    }
    return UiText::asIs(english);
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
    if (meta.status == ReminderStatus::sent || (meta.status == ReminderStatus::cancelled && meta.sentAt))
        events.append({UiText(u"Reminder Sent"), UiText::asIs(fmtDateTime(meta.sentAt.value_or(meta.scheduledAt))),
                       AppIcon("send"), AppColors::success});
    if (meta.status == ReminderStatus::failed)
        events.append(
            {UiText(u"Send Failed"), UiText(u"Could not reach recipient"), AppIcon("error"), AppColors::danger});
    if (meta.status == ReminderStatus::cancelled)
        events.append(
            {UiText(u"Marked as Completed"), UiText(u"No further action needed"), AppIcon("task"), AppColors::success});
    if (meta.status == ReminderStatus::pending)
        events.append({UiText::asIs(fmtDateTime(meta.scheduledAt)), UiText(u"Scheduled send time"),
                       AppIcon("event_available"), AppColors::warning, false});
    return events;
}

}  // namespace reminders
