#pragma once

#include "ui/tokens/badge_tone.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

enum class NoticeType { paymentReceived, paymentDue, reminder, defaulter, weeklyReport, system };

NoticeType noticeTypeFromWire(const QString& wire);
QString noticeTypeLabel(NoticeType type);
// Glyph name of the notice's icon, drawn in the outlined style of the icon font; each type has
// its own.
QString noticeTypeIcon(NoticeType type);
// The colour of the notice's icon.
QColor noticeTypeColor(NoticeType type);
// The tone of the notice's badge, in the same colour family as its icon.
BadgeTone noticeTypeTone(NoticeType type);

// One notification of the signed-in user.
struct AppNotice {
    QString id;
    QString title;
    QString body;
    NoticeType type = NoticeType::system;
    QDateTime created;
    bool read = false;
    std::optional<QString> customerId;
    std::optional<QString> supplierId;
    std::optional<QString> defaulterId;
    std::optional<QString> billId;

    // `loadedAt` stands in for a missing or unreadable "createdAt".
    static AppNotice fromJson(const QJsonObject& json, const QDateTime& loadedAt);
};
