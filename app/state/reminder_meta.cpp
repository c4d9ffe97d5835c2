/*
 * Turns a reminder's JSON record into typed values and gives the fixed wire text, label, icon and
 * colour for each type, channel and status. Records come in through ReminderMeta::fromJson, which
 * passes their texts to the FromWire functions; unknown text falls back to a default value there
 * instead of being reported. ReminderMeta::localDefault builds the same structure without reading
 * the JSON. The lists of channels and statuses also drive the reading of wire text, so they and
 * the wire functions must change together.
 */
#include "state/reminder_meta.h"

#include "platform/services.h"
#include "state/json_text.h"
#include "state/json_values.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/format.h"

#include <cmath>

const QList<ReminderType>& reminderTypes()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QList<ReminderType> all{ReminderType::payment, ReminderType::followUp, ReminderType::whatsapp};
    return all;
}

const QList<ReminderChannel>& reminderChannels()
{
    static const QList<ReminderChannel> all{ReminderChannel::app, ReminderChannel::sms, ReminderChannel::whatsapp,
                                            ReminderChannel::email};
    return all;
}

const QList<ReminderStatus>& reminderStatuses()
{
    static const QList<ReminderStatus> all{ReminderStatus::pending, ReminderStatus::sent, ReminderStatus::failed,
                                           ReminderStatus::cancelled};
    return all;
}

QString reminderTypeWire(ReminderType type)
{
    switch (type) {
    case ReminderType::payment: return QStringLiteral("payment");
    case ReminderType::followUp: return QStringLiteral("follow_up");
    case ReminderType::whatsapp: return QStringLiteral("whatsapp");
    }
    // Reached only if the value is none of the enumerators. The switch has no default case, so a
    // compiler can warn when a new enumerator is left out; the other switches here follow the same
    // pattern.
    return QStringLiteral("payment");
}

QString reminderTypeLabel(ReminderType type)
{
    switch (type) {
    case ReminderType::payment: return QStringLiteral("Scheduled Payment");
    case ReminderType::followUp: return QStringLiteral("Follow Up");
    case ReminderType::whatsapp: return QStringLiteral("WhatsApp Reminder");
    }
    return QStringLiteral("Scheduled Payment");
}

QString reminderTypeIcon(ReminderType type)
{
    switch (type) {
    case ReminderType::payment: return QStringLiteral("schedule");
    case ReminderType::followUp: return QStringLiteral("notifications");
    case ReminderType::whatsapp: return QStringLiteral("chat");
    }
    return QStringLiteral("schedule");
}

QColor reminderTypeColor(ReminderType type)
{
    switch (type) {
    case ReminderType::payment: return AppColors::info;
    case ReminderType::followUp: return AppColors::brand;
    case ReminderType::whatsapp: return AppColors::success;
    }
    return AppColors::info;
}

// The match is exact and case-sensitive: "follow_up" gives followUp, while "Follow_Up" or an empty
// text gives payment. A new type needs a branch here as well as in reminderTypeWire, since this
// function does not search reminderTypes().
ReminderType reminderTypeFromWire(const QString& wire)
{
    if (wire == QLatin1String("follow_up"))
        return ReminderType::followUp;
    if (wire == QLatin1String("whatsapp"))
        return ReminderType::whatsapp;
    return ReminderType::payment;
}

QString reminderChannelWire(ReminderChannel channel)
{
    switch (channel) {
    case ReminderChannel::app: return QStringLiteral("app");
    case ReminderChannel::sms: return QStringLiteral("sms");
    case ReminderChannel::whatsapp: return QStringLiteral("whatsapp");
    case ReminderChannel::email: return QStringLiteral("email");
    }
    return QStringLiteral("app");
}

QString reminderChannelLabel(ReminderChannel channel)
{
    switch (channel) {
    case ReminderChannel::app: return QStringLiteral("In-app");
    case ReminderChannel::sms: return QStringLiteral("SMS");
    case ReminderChannel::whatsapp: return QStringLiteral("WhatsApp");
    case ReminderChannel::email: return QStringLiteral("Email");
    }
    return QStringLiteral("In-app");
}

// The app and whatsapp icons are also those of the followUp and whatsapp types, so an icon alone
// does not tell a channel from a type.
QString reminderChannelIcon(ReminderChannel channel)
{
    switch (channel) {
    case ReminderChannel::app: return QStringLiteral("notifications");
    case ReminderChannel::sms: return QStringLiteral("sms");
    case ReminderChannel::whatsapp: return QStringLiteral("chat");
    case ReminderChannel::email: return QStringLiteral("mail");
    }
    return QStringLiteral("notifications");
}

// Compares the text with the wire form of each listed channel. A channel missing from
// reminderChannels() would still be written by reminderChannelWire but read back as app.
ReminderChannel reminderChannelFromWire(const QString& wire)
{
    for (const ReminderChannel channel : reminderChannels()) {
        if (reminderChannelWire(channel) == wire)
            return channel;
    }
    return ReminderChannel::app;
}

QString reminderStatusWire(ReminderStatus status)
{
    switch (status) {
    case ReminderStatus::pending: return QStringLiteral("pending");
    case ReminderStatus::sent: return QStringLiteral("sent");
    case ReminderStatus::failed: return QStringLiteral("failed");
    case ReminderStatus::cancelled: return QStringLiteral("cancelled");
    }
    return QStringLiteral("pending");
}

QString reminderStatusLabel(ReminderStatus status)
{
    switch (status) {
    case ReminderStatus::pending: return QStringLiteral("Pending");
    case ReminderStatus::sent: return QStringLiteral("Sent");
    case ReminderStatus::failed: return QStringLiteral("Failed");
    // The label differs from the wire text "cancelled" on purpose of display only: localDefault
    // gives this status to reminders that are done.
    case ReminderStatus::cancelled: return QStringLiteral("Completed");
    }
    return QStringLiteral("Pending");
}

ReminderStatus reminderStatusFromWire(const QString& wire)
{
    for (const ReminderStatus status : reminderStatuses()) {
        if (reminderStatusWire(status) == wire)
            return status;
    }
    // Unknown text counts as pending, so such a reminder can still be reported by isDueSoon.
    return ReminderStatus::pending;
}

bool ReminderMeta::isDueSoon() const
{
    if (status != ReminderStatus::pending)
        return false;
    // Whole hours truncated toward zero: 48 h 59 min is 48, a late one is 0 or below.
    const qint64 hours = platform::clock().now().secsTo(scheduledAt) / 3600;
    // There is no lower bound, so overdue pending reminders count too. Exactly 49 hours ahead
    // gives 49 and is not due soon; one second less gives 48 and is.
    return hours < 49;
}

ReminderMeta ReminderMeta::fromJson(const DemoReminder& reminder)
{
    const QJsonObject& raw = reminder.raw;
    ReminderMeta meta;
    // Set before createdAt, which falls back to this value when its own date cannot be read.
    meta.scheduledAt = json::parseDate(raw.value(QStringLiteral("scheduledAt"))).value_or(reminder.scheduledAt);
    meta.title = json::str(raw.value(QStringLiteral("title")));
    meta.message = json::str(raw.value(QStringLiteral("message")));
    meta.type = reminderTypeFromWire(json::str(raw.value(QStringLiteral("type"))));
    meta.channel = reminderChannelFromWire(json::str(raw.value(QStringLiteral("channel"))));
    meta.status = reminderStatusFromWire(json::str(raw.value(QStringLiteral("status"))));
    meta.createdAt = json::parseDate(raw.value(QStringLiteral("createdAt"))).value_or(meta.scheduledAt);
    // Has no fallback, so a reminder without a readable sending date keeps this empty.
    meta.sentAt = json::parseDate(raw.value(QStringLiteral("sentAt")));
    const QJsonValue recurring = raw.value(QStringLiteral("isRecurring"));
    // Only a JSON true counts; the text "true" or the number 1 gives false.
    meta.isRecurring = recurring.isBool() && recurring.toBool();
    meta.recurringInterval = json_text::text(raw.value(QStringLiteral("recurringInterval")));
    meta.note = json::str(raw.value(QStringLiteral("note")));
    return meta;
}

// Takes its values from the reminder's own fields, not from raw. Fields not assigned here, such as
// type and channel, keep the defaults ReminderMeta gives them.
ReminderMeta ReminderMeta::localDefault(const DemoReminder& reminder)
{
    ReminderMeta meta;
    meta.title = QStringLiteral("Payment reminder");
    meta.message = reminder.message;
    meta.status = reminder.done ? ReminderStatus::cancelled : ReminderStatus::pending;
    meta.scheduledAt = reminder.scheduledAt;
    meta.createdAt = reminder.scheduledAt;
    return meta;
}

QString recurringLabel(const std::optional<QString>& interval)
{
    // A missing interval becomes an empty text, which matches none of the known ones and ends as
    // "Recurring".
    const QString value = interval.value_or(QString());
    if (value == QLatin1String("daily"))
        return QStringLiteral("Every day");
    if (value == QLatin1String("weekly"))
        return QStringLiteral("Every week");
    if (value == QLatin1String("monthly"))
        return QStringLiteral("Every month");
    return QStringLiteral("Recurring");
}

QString defaultReminderMessage(const QString& partyName, double amount)
{
    QString amountPart;
    // No digit grouping; paise only when there are any (1500 -> "1500", 1500.5 -> "1500.50").
    if (const Money asked = Money::fromRupees(amount); asked > Money())
        amountPart = QStringLiteral("of \u20B9") + plainAmount(asked) + QLatin1Char(' ');
    // The amount part brings its own trailing space, so the sentence joins up either way:
    // "outstanding amount of ₹1500 is overdue" for 1500, "outstanding amount is overdue" for zero
    // or a negative amount.
    return QStringLiteral("Dear ") + partyName +
        QStringLiteral(" ji, this is a payment reminder from our shop. Your outstanding amount ") + amountPart +
        QStringLiteral("is overdue. Kindly arrange the payment at your earliest convenience. Thank you.");
}
