// The dashboard's lists, counts and figures over a small shop with the clock fixed on 15 March
// 2026: which reminders are overdue, which products need stock, how entries of deleted parties
// read, what counts as a draft, and the service summary against the store's totals.
#include "dashboard_fixture.h"

#include "features/dashboard/dashboard_model.h"

namespace state_test {
namespace {

using namespace dashboard;

// Works on the figures alone, without a window. The time is passed in and has to match the
// fixture's clock.
class DashboardModelTest : public DashboardShopTest {
protected:
    Figures figures() const { return figuresOf(*store, at(2026, 3, 15, 10, 0)); }
};

// Lateness is judged by date, not by hour: r1 was due at 09:00 and it is 10:00, yet it is not
// overdue. Open are r1, r2, r4 and r5; r5 is the latest and drops off the list while still being
// counted.
TEST_F(DashboardModelTest, FollowUpsAreOverdueByCalendarDayOnly)
{
    const Figures f = figures();
    EXPECT_EQ(f.openReminders, 4) << "a sent reminder is not open";
    ASSERT_EQ(f.followUps.size(), kFollowUpRows);
    // Earliest first: yesterday 23:59 is overdue, 09:00 today is only due.
    EXPECT_EQ(f.followUps[0].reminderId, "r2");
    EXPECT_TRUE(f.followUps[0].overdue);
    EXPECT_EQ(f.followUps[1].reminderId, "r1");
    EXPECT_FALSE(f.followUps[1].overdue);
    EXPECT_EQ(f.followUps[2].reminderId, "r4");
    // The row is kept with an empty title; the view supplies the wording for a missing party.
    EXPECT_EQ(f.followUps[2].title, "") << "the party is gone";
}

// The limit is inclusive: Tea with 10 at level 10 is low, Sugar with 11 is not. Salt with 0 comes
// before Tea.
TEST_F(DashboardModelTest, StockAtItsAlertLevelIsLowAndTheLeastStockComesFirst)
{
    const Figures f = figures();
    EXPECT_EQ(f.lowStock, 2);
    ASSERT_EQ(f.stockWatch.size(), 2);
    EXPECT_EQ(f.stockWatch[0].name, "Salt");
    EXPECT_EQ(f.stockWatch[1].name, "Tea") << "10 left at an alert level of 10";
}

// Seven entries exist, so the two oldest, e2 and e7, are cut off.
TEST_F(DashboardModelTest, RecentActivityIsNewestFirstAndADeletedPartyReadsAsACustomer)
{
    const Figures f = figures();
    ASSERT_EQ(f.recent.size(), kRecentRows);
    QStringList ids;
    for (const ActivityRow& row : f.recent)
        ids.append(row.entryId);
    EXPECT_EQ(ids, (QStringList{"e6", "e5", "e4", "e3", "e1"}));
    EXPECT_EQ(f.recent[0].title, "") << "the party is gone";
    EXPECT_EQ(f.recent[0].kindLabel, "Payment received");
    EXPECT_EQ(f.recent[1].kindLabel, "Payment to supplier");
    EXPECT_EQ(f.recent[2].kindLabel, "Purchase on credit");
    EXPECT_EQ(f.recent[3].kindLabel, "Credit given");
    EXPECT_EQ(f.recent[3].title, "Ravi Kumar");
    // A null party stands for a deleted one and gets the customer's wording.
    EXPECT_EQ(activityKind(nullptr, true), "Credit given");
}

// Bill b2 is sent, so it is no draft. Payments count whatever their status, including y3 without a
// date and the completed y4.
TEST_F(DashboardModelTest, CountsTakeDraftEstimatesAndEveryPayment)
{
    const Counts c = figures().counts;
    EXPECT_EQ(c.customers, 2);
    EXPECT_EQ(c.suppliers, 1);
    EXPECT_EQ(c.draftDocuments, 2) << "the draft bill and the draft estimate";
    EXPECT_EQ(c.recordedPayments, 6);
    EXPECT_EQ(c.products, 3);
}

// Trimming comes before the cut at the first space, otherwise the leading blanks would give an
// empty name. A name of blanks only gives an empty text.
TEST(DashboardTexts, TheGreetingTakesTheFirstWordOfTheTrimmedName)
{
    const struct {
        const char* owner;
        const char* first;
    } cases[] = {{"  Asha  Devi Rao ", "Asha"}, {"Ravi", "Ravi"}, {"", ""}, {"   ", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(firstName(QString::fromUtf8(c.owner)), QString::fromUtf8(c.first)) << c.owner;
}

// 99 plays the store's figure. Text, null, a bare number in place of the object, an array and a
// missing "summary" all fall back to it; 0.5 shows that fractions are kept.
TEST(DashboardTexts, OnlyAJsonNumberInTheSummaryWinsOverTheStoresFigure)
{
    using testing_support::obj;
    const struct {
        const char* answer;
        double shown;
    } cases[] = {
        {R"({"summary": {"youWillGet": {"amount": 1200}}})", 1200},
        {R"({"summary": {"youWillGet": {"amount": 0.5}}})", 0.5},
        {R"({"summary": {"youWillGet": {"amount": "1200"}}})", 99},
        {R"({"summary": {"youWillGet": {"amount": null}}})", 99},
        {R"({"summary": {"youWillGet": 1200}})", 99},
        {R"({"summary": [1200]})", 99},
        {R"({"youWillGet": {"amount": 1200}})", 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summaryAmount(obj(c.answer), QStringLiteral("youWillGet"), 99), c.shown) << c.answer;
    // No answer at all also leaves the store's figure.
    EXPECT_EQ(summaryAmount(std::nullopt, QStringLiteral("youWillGet"), 99), 99);
}

}  // namespace
}  // namespace state_test
