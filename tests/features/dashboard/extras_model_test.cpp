// The extra panels' figures: month windows at their edges and across the year's end, what counts
// as collected or paid out, the growth sentence, and which scheduled payments are due soon.
#include "dashboard_fixture.h"

#include "features/dashboard/extras_model.h"
#include "i18n/i18n.h"

namespace state_test {
namespace {

using namespace dashboard;

class ExtrasModelTest : public DashboardShopTest {};

TEST_F(ExtrasModelTest, CollectionsCountMoneyReceivedInTheMonthOnly)
{
    const ExtrasFigures f = extrasFiguresOf(*store, at(2026, 3, 15, 10, 0));
    // e1 at 00:00 on the 1st and e6 of a deleted party; credit given (e3) counts nowhere.
    EXPECT_DOUBLE_EQ(f.collected.rupees(), 1000 + 200);
    // e5; the purchase on credit (e4) counts nowhere.
    EXPECT_DOUBLE_EQ(f.paidOut.rupees(), 600);
    EXPECT_DOUBLE_EQ(f.net.rupees(), 600);
    // e2 at 23:59 on the last day of February; e7 in January is older.
    EXPECT_DOUBLE_EQ(f.lastMonthCollected.rupees(), 400);
    ASSERT_TRUE(f.growth.has_value());
    EXPECT_DOUBLE_EQ(*f.growth, 200);
    EXPECT_EQ(f.month, QDate(2026, 3, 1));
}

TEST_F(ExtrasModelTest, ACompletedPaymentIsCollectedOnceThroughItsEntryOrAsItself)
{
    // y7 made e1, which is stored: e1 counts, y7 not again. y8's entry is gone: y8 counts.
    serveList("/payments", "payments",
              {QJsonArray{obj(R"({"_id": "y7", "party": {"partyId": "c1"}, "amount": 1000, "type": "received",
                                  "status": "completed", "paidAt": "2026-03-01T00:00:00", "transaction": "e1"})"),
                          obj(R"({"_id": "y8", "party": {"partyId": "c2"}, "amount": 250, "type": "received",
                                  "status": "completed", "paidAt": "2026-03-05T10:00:00", "transaction": "gone"})")}});
    runSync(store->refresh());
    const ExtrasFigures f = extrasFiguresOf(*store, at(2026, 3, 15, 10, 0));
    EXPECT_DOUBLE_EQ(f.collected.rupees(), 1000 + 200 + 250);
}

TEST_F(ExtrasModelTest, InJanuaryLastMonthIsDecemberOfTheYearBefore)
{
    // On 5 February, January's e7 is last month's only collection and nothing is collected yet.
    const ExtrasFigures february = extrasFiguresOf(*store, at(2026, 2, 5, 8, 0));
    EXPECT_DOUBLE_EQ(february.lastMonthCollected.rupees(), 50);
    EXPECT_DOUBLE_EQ(february.collected.rupees(), 400) << "e2 on the 28th";

    const MonthWindow december = monthOf(at(2026, 1, 10), 1);
    EXPECT_EQ(december.start, at(2025, 12, 1));
    EXPECT_EQ(december.end, at(2026, 1, 1));
    const MonthWindow thisDecember = monthOf(at(2026, 12, 31, 23, 59));
    EXPECT_EQ(thisDecember.end, at(2027, 1, 1));
    EXPECT_TRUE(thisDecember.holds(at(2026, 12, 31, 23, 59, 59)));
    EXPECT_FALSE(thisDecember.holds(at(2027, 1, 1)));
}

TEST_F(ExtrasModelTest, OnlyScheduledPaymentsAreListedEarliestFirst)
{
    const ExtrasFigures f = extrasFiguresOf(*store, at(2026, 3, 15, 10, 0));
    QStringList ids;
    for (const PaymentPtr& p : f.scheduled)
        ids.append(p->id);
    // y3 is pending without a time and y4 completed: neither is listed.
    EXPECT_EQ(ids, (QStringList{"y5", "y1", "y2", "y6"}));
    // y5 a week ago and y1 seven days ahead at 23:00; y2 eight days ahead at 00:00 is not.
    EXPECT_EQ(f.dueSoon, 2);
}

TEST(ExtrasRules, DueSoonMeansWithinSevenWholeDaysOfTodaysMidnight)
{
    const QDateTime now = at(2026, 3, 15, 18, 30);
    const struct {
        QDateTime date;
        bool soon;
    } cases[] = {
        {at(2026, 3, 22, 23, 0), true}, {at(2026, 3, 23, 0, 0), false}, {at(2026, 3, 8, 10, 0), true},
        {at(2026, 3, 15, 0, 0), true},  {at(2025, 1, 1), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dueSoon(c.date, now), c.soon) << c.date.toString(Qt::ISODate).toStdString();
}

TEST(ExtrasRules, TheTrendSentenceAndItsDirection)
{
    I18n i18n;
    I18n::setInstance(&i18n);
    const struct {
        double collected;
        double lastMonth;
        const char* text;
        bool rising;
    } cases[] = {
        {1500, 1000, "Your collections are 50% up compared to last month (₹1.0k).", true},
        {500, 1000, "Your collections are 50% down compared to last month (₹1.0k).", false},
        {997, 1000, "Your collections are 0% down compared to last month (₹1.0k).", false},
        {1000, 1000, "Your collections are 0% up compared to last month (₹1.0k).", true},
        {1500, 0, "No collections last month to compare with.", true},
        {0, 0, "No collections last month to compare with.", true},
    };
    for (const auto& c : cases) {
        ExtrasFigures f;
        f.collected = Money::fromRupees(c.collected);
        f.lastMonthCollected = Money::fromRupees(c.lastMonth);
        if (c.lastMonth > 0)
            f.growth = (c.collected - c.lastMonth) / c.lastMonth * 100;
        const Trend trend = trendOf(f);
        EXPECT_EQ(trend.text, QString::fromUtf8(c.text));
        EXPECT_EQ(trend.rising, c.rising) << c.text;
    }
    I18n::setInstance(nullptr);
}

TEST(ExtrasRules, SubtitlesOfThePendingPanelAndTheNotificationsAction)
{
    I18n i18n;
    I18n::setInstance(&i18n);
    EXPECT_EQ(unreadSubtitle(0).shown(), "You are all caught up");
    EXPECT_EQ(unreadSubtitle(3).shown(), "3 unread");
    EXPECT_EQ(pendingSubtitle(0).shown(), "Nothing due in the next 7 days");
    EXPECT_EQ(pendingSubtitle(2).shown(), "2 pending payments due soon");
    EXPECT_EQ(monthTitle(QDate(2026, 3, 1)), "March 2026");
    i18n.setCode(QStringLiteral("hi"));
    EXPECT_EQ(unreadSubtitle(3).shown(), "3 अपठित");
    I18n::setInstance(nullptr);
}

}  // namespace
}  // namespace state_test
