#pragma once

#include "api/api_client.h"
#include "i18n/ui_text.h"
#include "state/records.h"
#include "ui/chart_layout.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class DemoStore;

// The insights screen's figures as plain functions: the periods and their bounds, what the store
// gives at once (balances, rankings, low stock), the collection trend from the service's series,
// the monthly growth and the margin texts.
namespace insights {

// The margin card's period.
enum class Span { thisMonth, lastMonth, allTime };
inline constexpr std::array<Span, 3> kSpans{Span::thisMonth, Span::lastMonth, Span::allTime};
// "This month", "Last month", "All time".
UiText spanLabel(Span span);

// Two local moments, both inside.
struct Bounds {
    QDateTime from;
    QDateTime to;
};

// This month or last month, to the millisecond before the next one begins; none for all time.
std::optional<Bounds> boundsOf(Span span, const QDateTime& now);
// The first of this month to the end of today.
Bounds monthToDate(const QDateTime& now);
// The first of last month and as many days as today's day of the month (at most all of them).
Bounds lastMonthSameDays(const QDateTime& now);
// "from" and "to" as local ISO texts with milliseconds; nothing without bounds.
ApiQuery boundsQuery(const std::optional<Bounds>& bounds);

// A party with its balance, for rankings.
struct PartyBalance {
    PartyPtr party;
    double balance = 0;
};

// What the screen reads from the store at every change, in one pass over the entries.
struct StoreFigures {
    int customers = 0;  // parties of kind customer
    QList<PartyBalance> customersDue;  // balance above 0, largest first
    QList<PartyBalance> suppliersDue;  // balance above 0, largest first
    Money receivable;  // the positive customer balances
    Money payable;  // the positive supplier balances
    QList<DefaulterPtr> defaulters;  // status exactly "Active", largest due first
    QList<ProductPtr> lowStock;  // stock at or below the threshold, least stock first
    int products = 0;
    Money inventoryValue;
};
StoreFigures storeFigures(const DemoStore& store);

// The collection chart: the last 7 days from "trends" (weekly) or the last 6 months from
// "cashFlow", oldest first; only "credit" items count.
QList<BarGroup> trendGroups(bool weekly, const QDateTime& now, const QJsonArray& trendItems,
                            const QJsonArray& cashFlowItems);

// Month-to-date collections against the same days of last month.
struct Growth {
    enum class Trend { flat, up, down };
    Trend trend = Trend::flat;
    QString headline;  // translated: "12% up", "No change", "New this month", "No data yet"
    QString line;  // translated
};
Growth growthOf(double monthToDate, double lastMonthSameDays);

// The service's "profitMargin": a number or a numeric text; 0 otherwise.
double marginOf(const QJsonValue& value);
// No decimals and "%": 12.5 → "13%", -8 → "-8%".
QString marginText(double margin);

}  // namespace insights
