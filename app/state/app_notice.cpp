/*
 * Turns a notification's JSON into an AppNotice and gives each notice type its label, icon, tone
 * and colour. AppNotice::fromJson() reads the type through noticeTypeFromWire(), and the screens'
 * look then follows from that enum value alone. The colour is derived from the tone, so badge and
 * icon cannot drift apart. Nothing here keeps state, and unknown types end up as the system
 * notice.
 */
#include "state/app_notice.h"

#include "state/json_text.h"

NoticeType noticeTypeFromWire(const QString& wire)
{
    if (wire == QLatin1String("payment_received"))
        return NoticeType::paymentReceived;
    if (wire == QLatin1String("payment_due"))
        return NoticeType::paymentDue;
    if (wire == QLatin1String("reminder"))
        return NoticeType::reminder;
    if (wire == QLatin1String("defaulter"))
        return NoticeType::defaulter;
    if (wire == QLatin1String("weekly_report"))
        return NoticeType::weeklyReport;
    // Any other word lands here, so a type this program does not know still shows as a notice. The
    // comparison is case-sensitive: "Reminder" would be a system notice.
    return NoticeType::system;
}

QString noticeTypeLabel(NoticeType type)
{
    switch (type) {
    case NoticeType::paymentReceived: return QStringLiteral("Payment received");
    case NoticeType::paymentDue: return QStringLiteral("Payment due");
    case NoticeType::reminder: return QStringLiteral("Reminder");
    case NoticeType::defaulter: return QStringLiteral("Defaulter");
    case NoticeType::weeklyReport: return QStringLiteral("Weekly report");
    // Leaves for the return below the switch. With no default label, a compiler that warns about
    // unhandled enum values can point out a type added later.
    case NoticeType::system: break;
    }
    return QStringLiteral("System");
}

QString noticeTypeIcon(NoticeType type)
{
    switch (type) {
    case NoticeType::paymentReceived: return QStringLiteral("check_circle");
    case NoticeType::paymentDue: return QStringLiteral("warning_amber");
    case NoticeType::reminder: return QStringLiteral("schedule");
    case NoticeType::defaulter: return QStringLiteral("shield");
    case NoticeType::weeklyReport: return QStringLiteral("summarize");
    case NoticeType::system: break;
    }
    return QStringLiteral("notifications_none");
}

QColor noticeTypeColor(NoticeType type)
{
    // A due payment and a defaulter share the danger tone and so the same colour; only their icons
    // tell them apart.
    return badgeToneColors(noticeTypeTone(type)).foreground;
}

BadgeTone noticeTypeTone(NoticeType type)
{
    switch (type) {
    case NoticeType::paymentReceived: return BadgeTone::success;
    case NoticeType::paymentDue: return BadgeTone::danger;
    case NoticeType::reminder: return BadgeTone::warning;
    case NoticeType::defaulter: return BadgeTone::danger;
    case NoticeType::weeklyReport: return BadgeTone::info;
    case NoticeType::system: break;
    }
    return BadgeTone::brand;
}

AppNotice AppNotice::fromJson(const QJsonObject& json, const QDateTime& loadedAt)
{
    // A missing "data" gives an empty object, so the id lookups below need no check of their own.
    const QJsonObject data = json.value(QLatin1String("data")).toObject();
    AppNotice notice;
    notice.id = json_text::textOr(json.value(QLatin1String("_id")));
    notice.title = json_text::textOr(json.value(QLatin1String("title")));
    notice.body = json_text::textOr(json.value(QLatin1String("body")));
    notice.type = noticeTypeFromWire(json_text::textOr(json.value(QLatin1String("type"))));
    const QDateTime created =
        QDateTime::fromString(json_text::textOr(json.value(QLatin1String("createdAt"))), Qt::ISODateWithMs);
    // A time sent in UTC is shown in the user's zone: 20:00Z becomes 01:30 of the next day at
    // UTC+5:30.
    notice.created = created.isValid() ? created.toLocalTime() : loadedAt;
    // Only a JSON true counts as read; a missing value, 1 or the text "true" leaves the notice
    // unread.
    notice.read = json.value(QLatin1String("isRead")) == QJsonValue(true);
    notice.customerId = json_text::text(data.value(QLatin1String("customerId")));
    notice.supplierId = json_text::text(data.value(QLatin1String("supplierId")));
    notice.defaulterId = json_text::text(data.value(QLatin1String("defaulterId")));
    notice.billId = json_text::text(data.value(QLatin1String("billId")));
    return notice;
}
