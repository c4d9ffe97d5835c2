#pragma once

#include "state/records.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

// Details of a defaulter report that only its screens show.
struct DefaulterExtras {
    QStringList evidence;
    QList<QDateTime> reminderTimes;
    std::optional<QDateTime> settledAt;
    std::optional<QDateTime> updatedAt;  // read only while the report is in legal action

    static DefaulterExtras fromJson(const QJsonObject& report);
};

// One row of a report's timeline; `icon` is a glyph name of the icon font.
struct DefaulterEvent {
    QString title;
    QString subtitle;
    QDateTime at;
    QString icon;
};

// The process-wide side store of defaulter details, rebuilt by every reload of the store.
class DefaulterMeta : public QObject {
    Q_OBJECT
public:
    static DefaulterMeta& instance();

    // The id's extras; empty ones are created and kept for an unknown id (no notification).
    DefaulterExtras of(const QString& reportId);
    void hydrate(const QList<QJsonObject>& reports);
    void remove(const QString& reportId);
    // Oldest first; rows of equal time keep their natural order.
    QList<DefaulterEvent> timelineFor(const DemoDefaulter& report);

    // For the store's reload: swap in content read ahead, and notify once the store is whole.
    static QHash<QString, DefaulterExtras> read(const QList<QJsonObject>& reports);
    void replaceQuietly(QHash<QString, DefaulterExtras> extras);
    void notifyListeners() { emit changed(); }

signals:
    void changed();

private:
    DefaulterMeta() = default;
    QHash<QString, DefaulterExtras> extras_;
};

// "Resolved", "Legal action" or "Active".
QString statusLabel(const QString& status);
// The colour token of a severity.
QColor severityColor(const QString& severity);
// The clipboard text of a report.
QString shareSummary(const QString& customerName, const DemoDefaulter& report);
// The reminder text of a report.
QString reminderMessage(const QString& customerName, double amount);
