#include "features/reminders/reminder_rules.h"

#include "i18n/i18n.h"
#include "i18n/plural.h"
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

QString reminderStatusLabel(const ReminderMeta& meta)
{
    if (meta.status == ReminderStatus::pending)
        return meta.isDueSoon() ? trKey(QStringLiteral("Due Soon")) : trKey(QStringLiteral("Scheduled"));
    return reminderStatusLabel(meta.status);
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

QString partyNameOrThisParty(const PartyPtr& party)
{
    return party ? party->name : trText(QStringLiteral("this party"));
}

bool hasPhone(const PartyPtr& party)
{
    return party && !party->phone.trimmed().isEmpty();
}

QString sendDialogTitle(ReminderStatus status)
{
    return status == ReminderStatus::failed ? trKey(QStringLiteral("Retry reminder")) : trKey(QStringLiteral("Send Reminder"));
}

QString sendButtonLabel(ReminderStatus status)
{
    return status == ReminderStatus::sent ? trKey(QStringLiteral("Resend")) : trKey(QStringLiteral("Send Reminder"));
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

QString lateText(qint64 days)
{
    return trCount(days, QStringLiteral("%1 day overdue"), QStringLiteral("%1 days overdue"));
}

}  // namespace

QString dueText(const QDateTime& due)
{
    const QString english = dueLabel(due);
    const DueParts parts = dueParts(english);
    switch (parts.kind) {
    case DueParts::today: return trText(QStringLiteral("Today"));
    case DueParts::tomorrow: return trText(QStringLiteral("Tomorrow"));
    case DueParts::ahead: return trText(QStringLiteral("In %1 days")).arg(parts.days);
    case DueParts::late: return lateText(parts.days);
    case DueParts::other: break;
    }
    return english;
}

UiText dueBadgeText(const QDateTime& due)
{
    const QString english = dueLabel(due);
    const DueParts parts = dueParts(english);
    switch (parts.kind) {
    case DueParts::today:
    case DueParts::tomorrow: return u"Due";
    case DueParts::ahead: return UiText(u"Due %1 days").arg(parts.days);
    case DueParts::late:
        return UiText::counted(parts.days, QStringLiteral("%1 day overdue"), QStringLiteral("%1 days overdue"));
    case DueParts::other: break;
    }
    return UiText::asIs(english);
}

QString frequencyText(const ReminderMeta& meta)
{
    return meta.isRecurring ? recurringLabel(meta.recurringInterval) : trKey(QStringLiteral("One-time"));
}

QList<TimelineEvent> timelineEvents(const ReminderMeta& meta)
{
    QList<TimelineEvent> events;
    events.append({trText(QStringLiteral("Reminder Created")), fmtDay(meta.createdAt), AppIcon("add_circle"),
                   AppColors::brand});
    events.append({trText(QStringLiteral("Reminder Scheduled")), fmtDateTime(meta.scheduledAt), AppIcon("alarm"),
                   AppColors::info});
    if (meta.status == ReminderStatus::sent || (meta.status == ReminderStatus::cancelled && meta.sentAt))
        events.append({trText(QStringLiteral("Reminder Sent")), fmtDateTime(meta.sentAt.value_or(meta.scheduledAt)),
                       AppIcon("send"), AppColors::success});
    if (meta.status == ReminderStatus::failed)
        events.append({trText(QStringLiteral("Send Failed")), trText(QStringLiteral("Could not reach recipient")),
                       AppIcon("error"), AppColors::danger});
    if (meta.status == ReminderStatus::cancelled)
        events.append({trText(QStringLiteral("Marked as Completed")), trText(QStringLiteral("No further action needed")),
                       AppIcon("task"), AppColors::success});
    if (meta.status == ReminderStatus::pending)
        events.append({fmtDateTime(meta.scheduledAt), trText(QStringLiteral("Scheduled send time")),
                       AppIcon("event_available"), AppColors::warning, false});
    return events;
}

}  // namespace reminders
