#pragma once

#include "state/records.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class DemoStore;

// What the dashboard shows, computed from the store at each change; no widgets here.
namespace dashboard {

inline constexpr int kRecentRows = 5;
inline constexpr int kFollowUpRows = 3;
inline constexpr int kStockRows = 3;
// From this width the key figures stand four in a row, below it two.
inline constexpr int kKpiWide = 980;
// From this width the lists stand side by side.
inline constexpr int kPanelsWide = 760;

struct ActivityRow {
    QString entryId;
    QString title;  // the party's name, shown as it is; empty when the party is gone
    QString kindLabel;  // English
    QDateTime date;
    double amount = 0;
    bool increases = false;
};

struct FollowUpRow {
    QString reminderId;
    QString title;  // the party's name, shown as it is; empty when the party is gone
    QDateTime scheduledAt;
    double amount = 0;
    bool overdue = false;
};

struct StockRow {
    QString productId;
    QString name;
    QString category;
    qint64 stock = 0;
    qint64 lowStockAt = 0;
};

struct Counts {
    int customers = 0;
    int suppliers = 0;
    int draftDocuments = 0;
    int recordedPayments = 0;
    int products = 0;
};

struct Figures {
    QList<ActivityRow> recent;  // newest first, at most kRecentRows
    int openReminders = 0;
    QList<FollowUpRow> followUps;  // earliest first, at most kFollowUpRows
    int lowStock = 0;
    QList<StockRow> stockWatch;  // least stock first, at most kStockRows
    Counts counts;
};

struct EntryFigures;

// The lists and counts of the store as of `now` (local time).
Figures figuresOf(const DemoStore& store, const QDateTime& now);
// The same with what the entries give read already, for the store's lists as they are and `now`'s day.
Figures figuresOf(const DemoStore& store, const QDateTime& now, const EntryFigures& entries);

// What an entry is for its party: a supplier's purchase or payment, else a customer's credit or
// payment (also for a party that no longer exists).
QString activityKind(const Party* party, bool increases);

// The owner's first name as the greeting shows it: the trimmed name up to its first blank.
QString firstName(const QString& ownerName);

// An amount of the service's summary: summary.<key>.amount when it is a JSON number, else the
// fallback (a number written as text does not count).
double summaryAmount(const std::optional<QJsonObject>& answer, const QString& key, double fallback);

// Key figures per row at a width.
int kpiColumns(int width);

}  // namespace dashboard
