#pragma once

#include "state/records.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The kinds, channels and statuses of a payment reminder, with their wire texts and the labels,
// glyph names and colour tokens the screens show.
enum class ReminderType { payment, followUp, whatsapp };
enum class ReminderChannel { app, sms, whatsapp, email };
// A reminder marked done is stored as cancelled.
enum class ReminderStatus { pending, sent, failed, cancelled };

const QList<ReminderType>& reminderTypes();
const QList<ReminderChannel>& reminderChannels();
const QList<ReminderStatus>& reminderStatuses();

QString reminderTypeWire(ReminderType type);  // "payment", "follow_up", "whatsapp"
QString reminderTypeLabel(ReminderType type);
QString reminderTypeIcon(ReminderType type);
QColor reminderTypeColor(ReminderType type);
// "follow_up" and "whatsapp" read as themselves; anything else is a payment reminder.
ReminderType reminderTypeFromWire(const QString& wire);

QString reminderChannelWire(ReminderChannel channel);
QString reminderChannelLabel(ReminderChannel channel);
QString reminderChannelIcon(ReminderChannel channel);
// Unknown texts read as the in-app channel.
ReminderChannel reminderChannelFromWire(const QString& wire);

QString reminderStatusWire(ReminderStatus status);
// "Completed" for cancelled: a reminder marked done reads as completed.
QString reminderStatusLabel(ReminderStatus status);
// Unknown texts read as pending.
ReminderStatus reminderStatusFromWire(const QString& wire);

// The full details of one reminder. Times are local.
struct ReminderMeta {
    QString title;
    QString message;
    ReminderType type = ReminderType::payment;
    ReminderChannel channel = ReminderChannel::app;
    ReminderStatus status = ReminderStatus::pending;
    QDateTime scheduledAt;
    QDateTime createdAt;
    std::optional<QDateTime> sentAt;
    bool isRecurring = false;
    std::optional<QString> recurringInterval;  // "daily", "weekly" or "monthly"
    // The shop's internal note, never sent to the recipient; empty when the service keeps none.
    QString note;

    // Pending and less than 49 whole hours away (late ones included).
    bool isDueSoon() const;

    // Read from the reminder's JSON, which must not be empty.
    static ReminderMeta fromJson(const DemoReminder& reminder);
    // The details of a reminder made locally, which has no JSON.
    static ReminderMeta localDefault(const DemoReminder& reminder);
};

// "Every day", "Every week", "Every month", else "Recurring".
QString recurringLabel(const std::optional<QString>& interval);
// The default text of a new reminder; the amount is left out when it is not above 0.
QString defaultReminderMessage(const QString& partyName, double amount);
