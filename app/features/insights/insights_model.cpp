/*
 * Turns store records and the service's JSON answers into the figures, chart bars and texts of the
 * insights screen. The caller passes in the current time and the data, and nothing is kept between
 * calls. The period functions work in local calendar days and give ranges with both ends inside,
 * while the chart sums use ranges whose end is outside. Amounts are added up as Money and turned
 * into rupees for the result. Odd or missing JSON values are skipped or count as 0, so one bad
 * item does not spoil a sum.
 */
#include "features/insights/insights_model.h"

#include "core/money.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "ui/calendar_names.h"
#include "ui/compact_money.h"
#include "ui/tokens/format.h"

#include <algorithm>
#include <cmath>

namespace insights {

namespace {

constexpr int kTrendDays = 7;
constexpr int kTrendMonths = 6;
// A smaller change would round to 0 in the headline's whole percent, so growthOf() says "No
// change" instead of "0% up".
constexpr double kFlatGrowth = 0.5;  // percent

QDateTime midnight(const QDate& day)
{
    return QDateTime(day, QTime(0, 0));
}

// Month steps start from this day because addMonths() shortens a late day to fit: 31 March less
// one month is the last day of February.
QDate firstOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

// A missing or non-text "type" reads as an empty string and so does not count as credit.
bool isCredit(const QJsonObject& id)
{
    return id.value(QLatin1String("type")).toString() == QLatin1String("credit");
}

// A "total" that is a number; anything else adds nothing.
double totalOf(const QJsonObject& item)
{
    const QJsonValue total = item.value(QLatin1String("total"));
    return total.isDouble() && std::isfinite(total.toDouble()) ? total.toDouble() : 0;
}

// The start is inside and the end outside, so an item stamped exactly at midnight belongs to one
// day only. Items whose date cannot be parsed are left out.
double collectedByDay(const QJsonArray& items, const QDateTime& start, const QDateTime& end)
{
    Money sum;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        const QJsonObject id = item.value(QLatin1String("_id")).toObject();
        if (!isCredit(id))
            continue;
        const std::optional<QDateTime> at = json::parseDate(id.value(QLatin1String("date")));
        if (at && *at >= start && *at < end)
            sum += Money::fromRupees(totalOf(item));
    }
    return sum.rupees();
}

// These items carry a year and a month instead of a date. Each is placed at the first midnight of
// its month, so year 2024 and month 3 fall in the range from 1 March to 1 April 2024.
double collectedByMonth(const QJsonArray& items, const QDateTime& start, const QDateTime& end)
{
    Money sum;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        const QJsonObject id = item.value(QLatin1String("_id")).toObject();
        const QJsonValue year = id.value(QLatin1String("year"));
        const QJsonValue month = id.value(QLatin1String("month"));
        if (!isCredit(id) || !year.isDouble() || !month.isDouble())
            continue;
        const QDate first(year.toInt(), month.toInt(), 1);
        // toInt() gives 0 for a number that is not whole, so month 3.5 becomes month 0 and is
        // dropped here, as month 13 is.
        if (!first.isValid())
            continue;
        const QDateTime at = midnight(first);
        if (at >= start && at < end)
            sum += Money::fromRupees(totalOf(item));
    }
    return sum.rupees();
}

QString collectedTooltip(const QString& head, double value)
{
    return head + QLatin1Char('\n') + trText(QStringLiteral("Collected: %1")).arg(compactMoney(value));
}

}  // namespace

UiText spanLabel(Span span)
{
    switch (span) {
    case Span::thisMonth: return UiText(u"This month");
    case Span::lastMonth: return UiText(u"Last month");
    case Span::allTime: return UiText(u"All time");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new Span is not handled.
    return {};
}

std::optional<Bounds> boundsOf(Span span, const QDateTime& now)
{
    // On 15 March this month runs from 1 March 00:00 to 31 March 23:59:59.999. The end is one
    // millisecond before the next month because both bounds are inside.
    const QDate first = firstOfMonth(now.date());
    switch (span) {
    case Span::thisMonth: return Bounds{midnight(first), midnight(first.addMonths(1)).addMSecs(-1)};
    case Span::lastMonth: return Bounds{midnight(first.addMonths(-1)), midnight(first).addMSecs(-1)};
    case Span::allTime: break;
    }
    return std::nullopt;
}

Bounds monthToDate(const QDateTime& now)
{
    return {midnight(firstOfMonth(now.date())), midnight(now.date().addDays(1)).addMSecs(-1)};
}

Bounds lastMonthSameDays(const QDateTime& now)
{
    const QDate lastFirst = firstOfMonth(now.date()).addMonths(-1);
    // On 10 March this takes 1 to 10 February. On 31 March the day number is cut to February's 28
    // or 29 days, so the range does not run on into March.
    const int days = std::min(now.date().day(), lastFirst.daysInMonth());
    // Calendar days, so a change of clocks within the month moves nothing.
    return {midnight(lastFirst), midnight(lastFirst.addDays(days)).addMSecs(-1)};
}

ApiQuery boundsQuery(const std::optional<Bounds>& bounds)
{
    if (!bounds)
        return {};
    return {{QStringLiteral("from"), json::writeDate(bounds->from)},
            {QStringLiteral("to"), json::writeDate(bounds->to)}};
}

StoreFigures storeFigures(const DemoStore& store)
{
    StoreFigures f;
    const QList<PartyPtr>& parties = store.parties();
    // Goes by index because balanceAt() is asked by position in parties(), not by party.
    for (qsizetype at = 0; at < parties.size(); ++at) {
        const PartyPtr& party = parties[at];
        const Money balance = store.balanceAt(at);
        const bool customer = party->kind == PartyKind::customer;
        if (customer)
            ++f.customers;
        // Settled and negative balances enter neither list nor sum, though such a customer is
        // still counted above. A party of any kind other than customer goes to the supplier side.
        if (balance > Money()) {
            (customer ? f.customersDue : f.suppliersDue).append({party, balance.rupees()});
            (customer ? f.receivable : f.payable) += balance;
        }
    }
    // The comparison must stay strict, as the sort requires; equal balances then keep the store's
    // order.
    const auto largestFirst = [](const PartyBalance& a, const PartyBalance& b) { return a.balance > b.balance; };
    std::stable_sort(f.customersDue.begin(), f.customersDue.end(), largestFirst);
    std::stable_sort(f.suppliersDue.begin(), f.suppliersDue.end(), largestFirst);

    for (const DefaulterPtr& defaulter : store.defaulters())
        if (defaulter->status == QLatin1String("Active"))
            f.defaulters.append(defaulter);
    std::stable_sort(f.defaulters.begin(), f.defaulters.end(),
                     [](const DefaulterPtr& a, const DefaulterPtr& b) { return a->dueAmount > b->dueAmount; });

    f.products = int(store.products().size());
    for (const ProductPtr& product : store.products()) {
        f.inventoryValue += Money::times(double(product->stock), product->price);
        // The threshold itself counts as low: stock 5 with a threshold of 5 is listed.
        if (product->stock <= product->lowStockAt)
            f.lowStock.append(product);
    }
    std::stable_sort(f.lowStock.begin(), f.lowStock.end(),
                     [](const ProductPtr& a, const ProductPtr& b) { return a->stock < b->stock; });
    return f;
}

QList<BarGroup> trendGroups(bool weekly, const QDateTime& now, const QJsonArray& trendItems,
                            const QJsonArray& cashFlowItems)
{
    QList<BarGroup> groups;
    if (weekly) {
        // Counts down from six days ago to today, so today is the last bar, the one the page
        // highlights.
        for (int k = kTrendDays - 1; k >= 0; --k) {
            const QDate day = now.date().addDays(-k);
            // The end is the next calendar midnight, not 24 hours later, so a day on which the
            // clocks change is still covered exactly.
            const double value = collectedByDay(trendItems, midnight(day), midnight(day.addDays(1)));
            groups.append({UiText(calendar_names::shortDay(day.dayOfWeek())),
                           {value},
                           collectedTooltip(fmtDay(midnight(day)), value)});
        }
        return groups;
    }
    const QDate thisMonth = firstOfMonth(now.date());
    for (int k = kTrendMonths - 1; k >= 0; --k) {
        // In March the bars run from October of the year before to March. The tooltip names the
        // year because the bar label shows only the month.
        const QDate first = thisMonth.addMonths(-k);
        const double value = collectedByMonth(cashFlowItems, midnight(first), midnight(first.addMonths(1)));
        const QString head =
            trText(calendar_names::month(first.month())) + QLatin1Char(' ') + QString::number(first.year());
        groups.append(
            {UiText(calendar_names::shortMonth(first.month()).toUpper()), {value}, collectedTooltip(head, value)});
    }
    return groups;
}

Growth growthOf(double m, double l)
{
    Growth g;
    // Nothing to divide by, so no percentage is worked out. The negated test also sends a NaN
    // here, which l <= 0 would let through.
    if (!(l > 0)) {
        g.trend = Growth::Trend::flat;
        if (m > 0) {
            g.headline = trText(QStringLiteral("New this month"));
            g.line =
                trText(QStringLiteral("%1 collected so far; none in the same days last month.")).arg(compactMoney(m));
        } else {
            g.headline = trText(QStringLiteral("No data yet"));
            g.line = trText(QStringLiteral("No collections this month or in the same days last month."));
        }
        return g;
    }
    // 1120 against 1000 gives 12 and "12% up"; 800 against 1000 gives -20 and "20% down". The sign
    // is carried by the wording, so the number is printed without it.
    const double growth = (m - l) / l * 100;
    g.line = trText(QStringLiteral("%1 collected so far vs %2 in the same days last month"))
                 .arg(compactMoney(m), compactMoney(l));
    if (std::fabs(growth) < kFlatGrowth) {
        g.trend = Growth::Trend::flat;
        g.headline = trText(QStringLiteral("No change"));
        return g;
    }
    g.trend = growth >= 0 ? Growth::Trend::up : Growth::Trend::down;
    const QString percent = QString::number(std::fabs(growth), 'f', 0);
    g.headline =
        growth >= 0 ? trText(QStringLiteral("%1% up")).arg(percent) : trText(QStringLiteral("%1% down")).arg(percent);
    return g;
}

// A missing or null value and any other JSON type fall through to 0, so the margin card has a
// number to show before the first answer.
double marginOf(const QJsonValue& value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value.toDouble() : 0;
    if (value.isString())
        return json::num(value);
    return 0;
}

QString marginText(double margin)
{
    QString text = QString::number(margin, 'f', 0);
    // A margin that rounds to nothing reads "0%", not "-0%".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text + QLatin1Char('%');
}

}  // namespace insights
