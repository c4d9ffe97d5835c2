#pragma once

#include "ui/tokens/badge_tone.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

enum class NoticeType { paymentReceived, paymentDue, reminder, defaulter, weeklyReport, system };

NoticeType noticeTypeFromWire(const QString& wire);
QString noticeTypeLabel(NoticeType type);
// Glyph name of the notice's icon in the icon font.
QString noticeTypeIcon(NoticeType type);
// The colour of the notice's icon and badge.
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
