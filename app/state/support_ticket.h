#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

enum class TicketStatus { open, inProgress, resolved, closed };

TicketStatus ticketStatusFromWire(const QString& wire);

// One message of a ticket's conversation.
struct TicketReply {
    bool fromSupport = false;
    QString message;
    QDateTime time;
};

// A support ticket as the service lists it. `serviceId` is the "_id" by which the service
// addresses it; `displayId` is what the user sees (its ticket number, else that same id).
struct SupportTicket {
    QString displayId;
    QString subject;
    QString description;
    QString category;
    QDateTime created;
    TicketStatus status = TicketStatus::open;
    QStringList attachments;
    QList<TicketReply> replies;
    QString serviceId;

    // Throws StateError when the object has no "_id" or a list key holds something else.
    static SupportTicket fromJson(const QJsonObject& json);
};

// The "category" sent for a label of the new-ticket form.
QString ticketCategoryForLabel(const QString& label);

// The list under `key` of a support answer: none when missing or null. Anything else there fails
// with StateError.
QJsonArray ticketList(const QJsonObject& json, const char* key);

// A ticket time: a UTC time stays UTC; missing or unreadable gives 1 January 1970, 00:00 local.
QDateTime ticketTime(const QJsonValue& value);
