/*
 * Turns a support ticket's JSON into a SupportTicket and a topic's label into the category sent
 * for it. A missing id or a list of the wrong type throws StateError, while other gaps fall back
 * to defaults, so one odd field does not lose the ticket.
 */
#include "state/support_ticket.h"

#include "core/state_error.h"
#include "state/json_text.h"

TicketStatus ticketStatusFromWire(const QString& wire)
{
    if (wire == QLatin1String("in_progress"))
        return TicketStatus::inProgress;
    if (wire == QLatin1String("resolved"))
        return TicketStatus::resolved;
    if (wire == QLatin1String("closed"))
        return TicketStatus::closed;
    // A status that is missing or unknown counts as open.
    return TicketStatus::open;
}

QJsonArray ticketList(const QJsonObject& json, const char* key)
{
    // Absent and null both mean an empty list; another type, such as a string, is refused.
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw StateError(QStringLiteral("The server returned an invalid response."));
    return value.toArray();
}

QDateTime ticketTime(const QJsonValue& value)
{
    // A time with an offset is turned into UTC: 10:00+05:30 becomes 04:30. One without a zone
    // stays local time.
    const QDateTime parsed = QDateTime::fromString(json_text::textOr(value), Qt::ISODateWithMs);
    if (parsed.isValid())
        return parsed.timeSpec() == Qt::OffsetFromUTC ? parsed.toUTC() : parsed;
    // Unreadable times become the start of 1970 in local time, so the result is valid in either
    // case.
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0));
}

SupportTicket SupportTicket::fromJson(const QJsonObject& json)
{
    const auto serviceId = json_text::text(json.value(QLatin1String("_id")));
    if (!serviceId)
        throw StateError(QStringLiteral("The server returned an invalid response."));

    SupportTicket ticket;
    ticket.serviceId = *serviceId;
    ticket.displayId = json_text::textOr(json.value(QLatin1String("ticketNumber")));
    // Without a ticket number the service's id is shown.
    if (ticket.displayId.isEmpty())
        ticket.displayId = *serviceId;
    ticket.subject = json_text::textOr(json.value(QLatin1String("subject")));
    ticket.description = json_text::textOr(json.value(QLatin1String("description")));
    ticket.category = json_text::textOr(json.value(QLatin1String("category")), QStringLiteral("other"));
    ticket.created = ticketTime(json.value(QLatin1String("createdAt")));
    ticket.status = ticketStatusFromWire(json_text::textOr(json.value(QLatin1String("status"))));
    for (const QJsonValue& url : ticketList(json, "attachments"))
        ticket.attachments.append(json_text::textOr(url));
    for (const QJsonValue& entry : ticketList(json, "replies")) {
        // An entry that is not an object reads as an empty one: a reply not from the admin, dated
        // 1970.
        const QJsonObject reply = entry.toObject();
        ticket.replies.append({reply.value(QLatin1String("sender")).toString() == QLatin1String("admin"),
                               json_text::textOr(reply.value(QLatin1String("message"))),
                               ticketTime(reply.value(QLatin1String("createdAt")))});
    }
    return ticket;
}

QString ticketCategoryForLabel(const QString& label)
{
    // Labels must match exactly, case included; others fall to "other".
    if (label == QLatin1String("Payment Issue") || label == QLatin1String("Bill / Invoice Problem"))
        return QStringLiteral("billing");
    if (label == QLatin1String("Technical Bug"))
        return QStringLiteral("technical");
    if (label == QLatin1String("Feature Request"))
        return QStringLiteral("feature_request");
    if (label == QLatin1String("Account / Login"))
        return QStringLiteral("account");
    return QStringLiteral("other");
}
