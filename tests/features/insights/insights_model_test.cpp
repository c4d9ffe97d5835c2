// The insights figures without widgets: period bounds by the calendar, the store's rankings, the
// collection trend, growth and margin texts.
#include "insights_fixture.h"

#include "features/insights/insights_model.h"
#include "state/demo_store.h"
#include "support/scoped_language.h"

namespace state_test {
namespace {

using namespace insights;

TEST(InsightsBounds, PeriodsAndTheSameDaysOfLastMonth)
{
    // The end of the compared range is the same day number one month back, cut to that month's
    // length: 31 March gives 28 February, or 29 in 2028. It runs to the last millisecond of that
    // day.
    const struct {
        QDateTime now;
        QDateTime lastFrom;
        QDateTime lastTo;
        const char* what;
    } cases[] = {
        {at(2026, 3, 31, 18), at(2026, 2, 1), at(2026, 2, 28, 23, 59, 59, 999), "the 31st covers all of February"},
        {at(2028, 3, 31, 18), at(2028, 2, 1), at(2028, 2, 29, 23, 59, 59, 999), "a leap February too"},
        {at(2026, 5, 1, 9), at(2026, 4, 1), at(2026, 4, 1, 23, 59, 59, 999), "the 1st compares with the 1st only"},
        {at(2026, 5, 15, 9), at(2026, 4, 1), at(2026, 4, 15, 23, 59, 59, 999), "the 15th with the 1st to the 15th"},
        {at(2027, 1, 10, 9), at(2026, 12, 1), at(2026, 12, 10, 23, 59, 59, 999), "January looks back into December"},
    };
    for (const auto& c : cases) {
        const Bounds last = lastMonthSameDays(c.now);
        EXPECT_EQ(last.from, c.lastFrom) << c.what;
        EXPECT_EQ(last.to, c.lastTo) << c.what;
    }

    const QDateTime now = at(2027, 1, 10, 9, 30);
    // Month to date runs to the end of today, not to the present minute: 9:30 on 10 January still
    // gives 23:59:59.999.
    const Bounds mtd = monthToDate(now);
    EXPECT_EQ(mtd.from, at(2027, 1, 1));
    EXPECT_EQ(mtd.to, at(2027, 1, 10, 23, 59, 59, 999));
    EXPECT_EQ(boundsOf(Span::thisMonth, now)->to, at(2027, 1, 31, 23, 59, 59, 999));
    EXPECT_EQ(boundsOf(Span::lastMonth, now)->from, at(2026, 12, 1));
    EXPECT_EQ(boundsOf(Span::lastMonth, now)->to, at(2026, 12, 31, 23, 59, 59, 999));
    // All time has no bounds, and no bounds make an empty query, so the service is asked without a
    // period.
    EXPECT_FALSE(boundsOf(Span::allTime, now).has_value());
    // Times are written with milliseconds and without a zone.
    EXPECT_EQ(boundsQuery(boundsOf(Span::thisMonth, now)),
              (ApiQuery{{"from", "2027-01-01T00:00:00.000"}, {"to", "2027-01-31T23:59:59.999"}}));
    EXPECT_TRUE(boundsQuery(std::nullopt).isEmpty());
}

TEST(InsightsTrend, DaysAndMonthsFromTheServicesSeries)
{
    // Only credits with a readable date inside the week count. The two on 14 June add up, 500 +
    // 250 = 750, though one carries a time; the debit, the unreadable date and the odd id are
    // passed over without spoiling the rest.
    const QJsonArray trends{
        obj(R"({"_id": {"date": "2026-06-14", "type": "credit"}, "total": 500})"),
        obj(R"({"_id": {"date": "2026-06-14T18:30:00", "type": "credit"}, "total": 250})"),
        obj(R"({"_id": {"date": "2026-06-14", "type": "debit"}, "total": 9000})"),
        obj(R"({"_id": {"date": "yesterday", "type": "credit"}, "total": 7000})"),
        obj(R"({"_id": {"date": "2026-06-07", "type": "credit"}, "total": 9000})"),  // before the week
        obj(R"({"_id": {"date": "2026-06-09", "type": "credit"}, "total": null})"),
        obj(R"({"_id": "odd", "total": 1})"),
    };
    // The week is the seven days ending today, 8 to 14 June, which puts 7 June just outside.
    const QDateTime sunday = at(2026, 6, 14, 20);
    const QList<BarGroup> week = trendGroups(true, sunday, trends, {});
    ASSERT_EQ(week.size(), 7);
    QStringList labels;
    for (const BarGroup& g : week)
        labels.append(g.label.shown());
    EXPECT_EQ(labels, (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    EXPECT_EQ(week[6].values, QList<double>{750});
    EXPECT_EQ(week[0].values, QList<double>{0});
    EXPECT_EQ(week[6].tooltip, "14 Jun 2026\nCollected: ₹750");
    // The other six days are present with a zero, 9 June with its null total among them.
    EXPECT_TRUE(
        std::all_of(week.begin(), week.end() - 1, [](const BarGroup& g) { return g.values == QList<double>{0}; }));

    // Seen from January 2027, the six months start in August 2026, so July falls out. The
    // September row has its year as text and is ignored, which leaves that month at zero.
    const QJsonArray flow{
        obj(R"({"_id": {"year": 2026, "month": 8, "type": "credit"}, "total": 1500})"),
        obj(R"({"_id": {"year": 2027, "month": 1, "type": "credit"}, "total": 2500})"),
        obj(R"({"_id": {"year": 2027, "month": 1, "type": "debit"}, "total": 8000})"),
        obj(R"({"_id": {"year": 2026, "month": 7, "type": "credit"}, "total": 4000})"),
        obj(R"({"_id": {"year": "2026", "month": 9, "type": "credit"}, "total": 4000})"),
    };
    const QList<BarGroup> months = trendGroups(false, at(2027, 1, 5), {}, flow);
    labels.clear();
    for (const BarGroup& g : months)
        labels.append(g.label.shown());
    EXPECT_EQ(labels, (QStringList{"AUG", "SEP", "OCT", "NOV", "DEC", "JAN"}));
    EXPECT_EQ(months[0].values, QList<double>{1500});
    EXPECT_EQ(months[1].values, QList<double>{0});
    EXPECT_EQ(months[5].values, QList<double>{2500});
    EXPECT_EQ(months[0].tooltip, "August 2026\nCollected: ₹1.5k");

    // Day and month names are words of the language, drawn in the one shown (never as typed data).
    testing_support::ScopedLanguage hindi(QStringLiteral("hi"));
    // The groups were made while English was shown and are not rebuilt here; the label looks up
    // its word when asked.
    EXPECT_EQ(week[0].label.shown(), QStringLiteral("सोम"));
    EXPECT_EQ(months[5].label.shown(), QStringLiteral("जन॰"));
}

TEST(InsightsGrowth, HeadlineIconAndLine)
{
    // The trend follows the rounded percentage: 1004 against 1000 is +0.4 %, which rounds to no
    // change, while 995 is -0.5 %, which rounds away from zero to 1 % down. With nothing collected
    // last month there is no percentage to give, so the headline says so in words.
    const struct {
        double m;
        double l;
        Growth::Trend trend;
        const char* headline;
        const char* line;
    } cases[] = {
        {0, 0, Growth::Trend::flat, "No data yet", "No collections this month or in the same days last month."},
        {500, 0, Growth::Trend::flat, "New this month", "₹500 collected so far; none in the same days last month."},
        {1004, 1000, Growth::Trend::flat, "No change", "₹1.0k collected so far vs ₹1.0k in the same days last month"},
        {667, 1000, Growth::Trend::down, "33% down", "₹667 collected so far vs ₹1.0k in the same days last month"},
        {1120, 1000, Growth::Trend::up, "12% up", "₹1.1k collected so far vs ₹1.0k in the same days last month"},
        {995, 1000, Growth::Trend::down, "1% down", "₹995 collected so far vs ₹1.0k in the same days last month"},
    };
    for (const auto& c : cases) {
        const Growth g = growthOf(c.m, c.l);
        EXPECT_EQ(g.trend, c.trend) << c.headline;
        EXPECT_EQ(g.headline, QString::fromUtf8(c.headline));
        EXPECT_EQ(g.line, QString::fromUtf8(c.line));
    }
}

TEST(InsightsMargin, ANumberOrANumericText)
{
    // The margin may come as a number or as numeric text. Missing, null, wordy and boolean values
    // count as 0 instead of failing.
    EXPECT_EQ(marginOf(QJsonValue(QStringLiteral("12.5"))), 12.5);
    EXPECT_EQ(marginText(marginOf(QJsonValue(QStringLiteral("12.5")))), "13%");
    EXPECT_EQ(marginText(marginOf(QJsonValue(-8))), "-8%");
    // A small negative that rounds to zero loses its sign, so "-0%" is not shown.
    EXPECT_EQ(marginText(-0.4), "0%");
    EXPECT_EQ(marginOf(QJsonValue()), 0);
    EXPECT_EQ(marginOf(QJsonValue(QJsonValue::Null)), 0);
    EXPECT_EQ(marginOf(QJsonValue(QStringLiteral("high"))), 0);
    EXPECT_EQ(marginOf(QJsonValue(true)), 0);
}

TEST_F(InsightsShopTest, StoreFiguresRankBalancesDefaultersAndLowStock)
{
    const StoreFigures f = storeFigures(*store);
    EXPECT_EQ(f.customers, 8);  // a zero balance counts as a customer
    QStringList due;
    for (const PartyBalance& p : f.customersDue)
        due.append(p.party->id);
    // Largest balance first: 1200, 900, 700, 400, 300, 50. Customers 2 and 8, at 0 and -80, are
    // left out.
    EXPECT_EQ(due, (QStringList{"c5", "c1", "c3", "c7", "c4", "c6"}));
    EXPECT_DOUBLE_EQ(f.receivable.rupees(), 900 + 700 + 300 + 1200 + 50 + 400);
    EXPECT_DOUBLE_EQ(f.receivable.rupees(), store->receivable());
    EXPECT_DOUBLE_EQ(f.payable.rupees(), store->payable());
    // The supplier with a zero balance is not listed.
    ASSERT_EQ(f.suppliersDue.size(), 1);

    QStringList defaulters;
    for (const DefaulterPtr& d : f.defaulters)
        defaulters.append(d->id);
    // Active reports by amount due, 1500, 900, 300, 100. The one whose customer is gone stays in
    // and comes first.
    EXPECT_EQ(defaulters, (QStringList{"d3", "d1", "d5", "d6"})) << "legal and settled reports are not listed";

    QStringList low;
    for (const ProductPtr& p : f.lowStock)
        low.append(p->name);
    // Least stock first: 0, 4, 10. Tea counts as low because its stock equals its alert level;
    // Sugar, 50 against 10, does not.
    EXPECT_EQ(low, (QStringList{"Salt", "Rice", "Tea"}));
    EXPECT_EQ(f.products, 4);
    EXPECT_DOUBLE_EQ(f.inventoryValue.rupees(), store->inventoryValue());
}

// Each product's stock × price is rounded once, then summed: 3 × 1.005 = 3.015 is ₹3.02 (as the
// product sheet shows it), 7 × 99.995 = 699.965 is ₹699.97.
TEST_F(InsightsShopTest, TheInventoryValueRoundsEachStockTimesPriceOnce)
{
    serveList("/products", "products",
              {QJsonArray{obj(R"({"_id": "p1", "name": "Ink", "price": 1.005, "stock": 3, "lowStockAlert": 0})"),
                          obj(R"({"_id": "p2", "name": "Ghee", "price": 99.995, "stock": 7, "lowStockAlert": 0})")}});
    runSync(store->refresh());
    // Both other orders give another total: rounding the prices first makes 303 + 70000 paise, and
    // rounding only the final sum of 702.98 makes 70298 instead of 70299.
    EXPECT_EQ(storeFigures(*store).inventoryValue.paise(), 302 + 69997);
}

}  // namespace
}  // namespace state_test
