/*
 * Checks the rules for a bill's status, amounts due, overdue and expiry dates, badge tones, GST
 * labels and round-off on records built in memory, with no store or service. Bills come from
 * billOf; syncBillStatus then changes the status in place, or a BillingBill wrapped around the
 * record derives the amounts and the status to show. "Overdue" and "Expired" are only derived by
 * displayStatus, while the record goes on saying "Sent" or "Partial". The calendar test sets the
 * clock of the platform doubles before it asks, because the answers depend on today's date.
 */
#include "support/gtest_printers.h"
#include "state/billing_bill.h"
#include "state/billing_store.h"
#include "support/platform_doubles.h"

#include <gtest/gtest.h>

namespace {

using testing_support::installPlatformDoubles;

// The total is not a field to set: it comes from a single line of quantity 1 whose rate is the
// wanted total. A total of 0 leaves the bill with no lines at all.
DemoBill billOf(double total, double paid, const QString& status, bool estimate = false)
{
    DemoBill bill;
    bill.isEstimate = estimate;
    bill.status = status;
    bill.paidAmount = paid;
    if (total != 0) {
        BillLine line;
        line.name = QStringLiteral("Rice");
        line.quantity = 1;
        line.rate = total;
        bill.lines.append(line);
    }
    return bill;
}

TEST(PaidStatusRule, MovesStatusByPaidAmount)
{
    struct Case {
        double total;
        double paid;
        const char* before;
        const char* after;
    };
    // 999.996 is 0.004 short of 1000, under half a paisa, so it settles the bill; 999.99 is short
    // by a whole 0.01 and stays Partial. With nothing paid, Paid and Partial fall back to Sent,
    // but a Draft stays a Draft.
    const Case cases[] = {
        {1000, 999.996, "Sent", "Paid"},  // within half a paisa
        {1000, 999.99, "Sent", "Partial"},  // a paisa short
        {1000, 1200, "Draft", "Paid"},  // overpaid
        {1000, 1, "Draft", "Partial"},
        {1000, 0, "Paid", "Sent"},  // nothing paid any more
        {1000, 0, "Partial", "Sent"},
        {1000, 0, "Draft", "Draft"},
        {0, 0, "Draft", "Draft"},  // a zero total is never Paid by the rule
        {0, 0, "Paid", "Sent"},
        {0, 5, "Sent", "Partial"},
        {1000, 1000, "Cancelled", "Cancelled"},  // cancelled stays whatever is paid
        {1000, 0, "Cancelled", "Cancelled"},
    };
    for (const Case& c : cases) {
        // The rule writes its result into the bill it is given, so every row needs a fresh one.
        DemoBill bill = billOf(c.total, c.paid, QString::fromLatin1(c.before));
        BillingStore::syncBillStatus(bill);
        EXPECT_EQ(bill.status, QString::fromLatin1(c.after)) << c.total << " paid " << c.paid << " was " << c.before;
    }
}

TEST(BillingBill, PaidBillCountsItsTotalAsReceived)
{
    // The paid amount is 0 here on purpose: status "Paid" alone makes the full 1000 count as
    // received.
    const DemoBill paid = billOf(1000, 0, QStringLiteral("Paid"));
    EXPECT_DOUBLE_EQ(BillingBill(paid).received().rupees(), 1000);
    EXPECT_DOUBLE_EQ(BillingBill(paid).balanceDue().rupees(), 0);
    EXPECT_TRUE(BillingBill(paid).isPaid());

    const DemoBill partial = billOf(1000, 300, QStringLiteral("Partial"));
    EXPECT_DOUBLE_EQ(BillingBill(partial).received().rupees(), 300);
    EXPECT_DOUBLE_EQ(BillingBill(partial).balanceDue().rupees(), 700);

    // 1000 less 1500 would be -500; the balance due stops at 0.
    const DemoBill over = billOf(1000, 1500, QStringLiteral("Partial"));
    EXPECT_DOUBLE_EQ(BillingBill(over).balanceDue().rupees(), 0);

    // An estimate owes nothing and is never paid, even in status "Paid".
    const DemoBill estimate = billOf(1000, 200, QStringLiteral("Paid"), true);
    EXPECT_DOUBLE_EQ(BillingBill(estimate).received().rupees(), 200);
    EXPECT_DOUBLE_EQ(BillingBill(estimate).balanceDue().rupees(), 0);
    EXPECT_FALSE(BillingBill(estimate).isPaid());
}

TEST(BillingBill, OverdueAndExpiredGoByCalendarDay)
{
    auto doubles = installPlatformDoubles();
    // Five past midnight separates calendar days from elapsed time: 23:59 yesterday is only six
    // minutes ago yet overdue, while 00:00 today has also passed and is not.
    doubles.clock->set(QDateTime(QDate(2026, 4, 10), QTime(0, 5)));
    const QDateTime yesterdayLate(QDate(2026, 4, 9), QTime(23, 59));
    const QDateTime todayEarly(QDate(2026, 4, 10), QTime(0, 0));
    const QDateTime todayLater(QDate(2026, 4, 10), QTime(23, 0));

    DemoBill sent = billOf(500, 0, QStringLiteral("Sent"));
    sent.dueDate = yesterdayLate;
    EXPECT_EQ(BillingBill(sent).displayStatus(), QStringLiteral("Overdue"));
    sent.dueDate = todayEarly;  // due today is not overdue, even though that moment has passed
    EXPECT_EQ(BillingBill(sent).displayStatus(), QStringLiteral("Sent"));
    sent.dueDate.reset();
    EXPECT_EQ(BillingBill(sent).displayStatus(), QStringLiteral("Sent"));

    DemoBill partial = billOf(500, 100, QStringLiteral("Partial"));
    partial.dueDate = todayLater;
    EXPECT_EQ(BillingBill(partial).displayStatus(), QStringLiteral("Partial"));
    partial.dueDate = yesterdayLate;
    EXPECT_EQ(BillingBill(partial).displayStatus(), QStringLiteral("Overdue"));

    // A draft shows as Draft even when its due date has gone by.
    DemoBill draft = billOf(500, 0, QStringLiteral("Draft"));
    draft.dueDate = yesterdayLate;
    EXPECT_EQ(BillingBill(draft).displayStatus(), QStringLiteral("Draft"));

    DemoBill estimate = billOf(500, 0, QStringLiteral("Sent"), true);
    estimate.dueDate = yesterdayLate;  // an estimate is never overdue
    EXPECT_EQ(BillingBill(estimate).displayStatus(), QStringLiteral("Sent"));
    // For an estimate validUntil decides, not dueDate, and its last valid day still counts as
    // valid.
    estimate.validUntil = yesterdayLate;
    EXPECT_EQ(BillingBill(estimate).displayStatus(), QStringLiteral("Expired"));
    estimate.validUntil = todayEarly;
    EXPECT_EQ(BillingBill(estimate).displayStatus(), QStringLiteral("Sent"));

    // A date written in UTC that falls on yesterday's local day is past.
    sent.dueDate = QDateTime(QDate(2026, 4, 9), QTime(18, 0), Qt::UTC);  // 23:30 local
    // This expects a local zone of UTC+5:30. In a zone six or more hours ahead of UTC, 18:00 UTC
    // would already be 10 April and the bill not overdue.
    EXPECT_EQ(BillingBill(sent).displayStatus(), QStringLiteral("Overdue"));
}

TEST(BillingDisplay, TonesLabelsAndRoundOff)
{
    EXPECT_EQ(toneForStatus(QStringLiteral("Paid")), BadgeTone::success);
    EXPECT_EQ(toneForStatus(QStringLiteral("Accepted")), BadgeTone::success);
    EXPECT_EQ(toneForStatus(QStringLiteral("Partial")), BadgeTone::warning);
    EXPECT_EQ(toneForStatus(QStringLiteral("Expired")), BadgeTone::warning);
    EXPECT_EQ(toneForStatus(QStringLiteral("Sent")), BadgeTone::info);
    EXPECT_EQ(toneForStatus(QStringLiteral("Overdue")), BadgeTone::danger);
    EXPECT_EQ(toneForStatus(QStringLiteral("Rejected")), BadgeTone::danger);
    EXPECT_EQ(toneForStatus(QStringLiteral("Converted")), BadgeTone::brand);
    EXPECT_EQ(toneForStatus(QStringLiteral("Cancelled")), BadgeTone::neutral);
    // The match is case-sensitive; a spelling it does not know gets the neutral tone.
    EXPECT_EQ(toneForStatus(QStringLiteral("paid")), BadgeTone::neutral);

    EXPECT_EQ(gstLabel(0), QStringLiteral("No GST"));
    EXPECT_EQ(gstLabel(5), QStringLiteral("5%"));
    EXPECT_EQ(gstLabel(18), QStringLiteral("18%"));
    EXPECT_EQ(gstLabel(12.5), QStringLiteral("12.5%"));

    // The result is the amount to add to reach a whole rupee: 10040 - 40 = 10000, while 10050 + 50
    // = 10100 because a half goes up. For -250 it is -50, giving -300.
    EXPECT_EQ(automaticRoundOff(Money::fromPaise(10040)).paise(), -40);
    EXPECT_EQ(automaticRoundOff(Money::fromPaise(10050)).paise(), 50);
    EXPECT_EQ(automaticRoundOff(Money::fromPaise(10045)).paise(), -45);
    EXPECT_EQ(automaticRoundOff(Money::fromPaise(-250)).paise(), -50);  // halves away from zero
    EXPECT_EQ(automaticRoundOff(Money::fromPaise(25000)).paise(), 0);
}

}  // namespace
