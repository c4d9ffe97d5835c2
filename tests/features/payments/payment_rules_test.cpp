// The rules of the payment screens without widgets: amounts, UPI ids, bank details, the page's
// figures and filters, the receipt's texts and the schedule's times and messages.
#include "features/payments/collect_rules.h"
#include "features/payments/payment_receipt.h"
#include "features/payments/payment_rules.h"
#include "features/payments/payments_model.h"
#include "features/payments/schedule_rules.h"

#include "support/gtest_printers.h"
#include "support/record_ids.h"
#include "support/shown_text.h"
#include "support/store_fixture.h"

#include "state/payment_profile.h"

#include <gtest/gtest.h>

namespace {

using namespace payments;
using testing_support::idsOf;

// Builds a party by hand with the three values the filters need, without a store or a service.
PartyPtr partyOf(const QString& id, const QString& name, PartyKind kind)
{
    auto party = std::make_shared<Party>(kind);
    party->id = id;
    party->name = name;
    return party;
}

// Takes the app's own words such as "Bank transfer" and "Received", not the service's
// "bank_transfer" and "received". The default date suits tests where time plays no part; those
// that check the order pass their own.
PaymentPtr paymentOf(const QString& id, const QString& partyId, double amount, const QString& direction,
                     const QString& status, const QString& mode,
                     QDateTime date = QDateTime(QDate(2026, 3, 5), QTime(9, 30)))
{
    auto p = std::make_shared<DemoPayment>();
    p->id = id;
    p->partyId = partyId;
    p->amount = amount;
    p->direction = direction;
    p->status = status;
    p->mode = mode;
    p->date = date;
    return p;
}

TEST(PaymentRules, AmountsAreReadAsPlainDecimalsAndBoundedByOneThousandMillion)
{
    struct Case {
        const char* text;
        std::optional<const char*> error;
    };
    // Signs, exponents and a second point make the text no number, so it fails like zero does. A
    // missing digit on one side of the point is fine, as in ".5" and "7.", and blanks around the
    // amount are ignored. The limit itself is still allowed.
    const Case cases[] = {
        {"", "Enter an amount above zero"},
        {"   ", "Enter an amount above zero"},
        {".", "Enter an amount above zero"},
        {"0", "Enter an amount above zero"},
        {"0.00", "Enter an amount above zero"},
        {"1.2.3", "Enter an amount above zero"},
        {"-5", "Enter an amount above zero"},
        {"1e5", "Enter an amount above zero"},
        {".5", std::nullopt},
        {"7.", std::nullopt},
        {" 1250.50 ", std::nullopt},
        {"1000000000", std::nullopt},
        {"1000000000.01", "Amount is too large"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> error = testing_support::shown(amountError(QString::fromUtf8(c.text)));
        // Both sides are brought to an optional string, so "no error" compares equal to "no error"
        // and a wrong message is printed with the text that caused it.
        EXPECT_EQ(error, c.error ? std::optional<QString>(QString::fromUtf8(*c.error)) : std::nullopt) << c.text;
    }
    // An unreadable text gives 0 and not a partial 1.2, which is why it ends up with the "above
    // zero" message.
    EXPECT_EQ(amountValue(QStringLiteral("1.2.3")), 0) << "two points read as no number";
    EXPECT_EQ(amountValue(QStringLiteral("1250.5")), 1250.5);
    // The filter drops the currency sign, the comma, the hyphen and the letters, and keeps the
    // digits and the point in their order.
    EXPECT_EQ(amountFilter()(QStringLiteral("₹1,250.5-ab")), QStringLiteral("1250.5"));
}

TEST(PaymentRules, UpiIdsNeedTwoCharactersEachSideOfOneAtSign)
{
    // Dots, hyphens and underscores are allowed before the sign, and digits after it. Blanks
    // around the id are ignored.
    for (const char* ok : {"ab@cd", "asha.devi-1_x@okhdfc", " shop@ybl ", "a.@b2"})
        EXPECT_TRUE(isUpiId(QString::fromUtf8(ok))) << ok;
    // These fail for different reasons: a side with fewer than two characters, a hyphen after the
    // sign, a second sign, a blank inside, or no sign.
    for (const char* bad : {"a@cd", "ab@c", "ab@c-d", "ab@cd@ef", "ab cd@ef", "abcd", "@cd", "ab@"})
        EXPECT_FALSE(isUpiId(QString::fromUtf8(bad))) << bad;
}

TEST(PaymentRules, BankAccountNumbersAndIfscCodes)
{
    // Both bounds are inclusive: 6 and 18 digits pass, 5 and 19 fail. An empty number is an error
    // here, unlike the empty UPI id on the payment form.
    for (const auto& [number, valid] :
         {std::pair{"123456", true}, std::pair{"123456789012345678", true}, std::pair{"12345", false},
          std::pair{"1234567890123456789", false}, std::pair{"", false}}) {
        EXPECT_EQ(!accountNumberError(QString::fromUtf8(number)).has_value(), valid) << number;
    }
    EXPECT_EQ(accountNumberError(QStringLiteral("12345"))->source(), QStringLiteral("Enter 6 to 18 digits"));
    // The accepted shape is four letters, a zero, then six letters or digits, in either case.
    // HDFC1001234 has a 1 where the zero belongs, HDF00001234 has a digit among the four letters,
    // and HDFC000123 is one character short.
    for (const auto& [ifsc, valid] :
         {std::pair{"HDFC0001234", true}, std::pair{"hdfc0001234", true}, std::pair{"SBIN0ABC123", true},
          std::pair{"HDFC1001234", false}, std::pair{"HDF00001234", false}, std::pair{"HDFC000123", false}}) {
        EXPECT_EQ(!ifscError(QString::fromUtf8(ifsc)).has_value(), valid) << ifsc;
    }
}

TEST(PaymentsModel, FiguresCoverEveryPaymentAndNetFlowMayBeNegative)
{
    // An empty list gives zero figures and not an error.
    EXPECT_EQ(paymentKpis({}).received, Money());
    EXPECT_EQ(paymentKpis({}).scheduledCount, 0);
    EXPECT_EQ(paymentKpis({}).netFlow(), Money());

    // The cancelled 999 and the pending 50 are there to be left out: neither may show up in a
    // figure below.
    const QList<PaymentPtr> all{
        paymentOf("1", "c", 1500, "Received", "Completed", "UPI"),
        paymentOf("2", "c", 250.5, "Received", "Completed", "Cash"),
        paymentOf("3", "s", 3000, "Paid", "Completed", "Bank transfer"),
        paymentOf("4", "c", 700, "Received", "Scheduled", "UPI"),
        paymentOf("5", "s", 300, "Paid", "Scheduled", "Cash"),
        paymentOf("6", "c", 999, "Received", "Cancelled", "Cash"),
        paymentOf("7", "c", 50, "Received", "Pending", "Cash"),
    };
    const PaymentKpis kpis = paymentKpis(all);
    // 1500 + 250.5 from the two completed receipts. The scheduled 700 is also "Received" but does
    // not count until it is completed.
    EXPECT_DOUBLE_EQ(kpis.received.rupees(), 1750.5);
    EXPECT_EQ(kpis.receivedCount, 2);
    EXPECT_DOUBLE_EQ(kpis.paid.rupees(), 3000);
    EXPECT_EQ(kpis.paidCount, 1);
    EXPECT_EQ(kpis.scheduledCount, 2);
    // Scheduled sums both directions, 700 coming in and 300 going out, without setting one off
    // against the other.
    EXPECT_DOUBLE_EQ(kpis.scheduled.rupees(), 1000);
    // Received less paid: 1750.5 - 3000 = -1249.5. The figure must not be cut off at zero.
    EXPECT_DOUBLE_EQ(kpis.netFlow().rupees(), -1249.5);
}

TEST(PaymentsModel, FiltersAndTheSearchHaystack)
{
    // The id "gone" used by the last payment is left out of the index on purpose.
    const PartyIndex parties = indexParties(
        {partyOf("c", "City Mart", PartyKind::customer), partyOf("s", "Metro Supplies", PartyKind::supplier)});
    // The dates are out of order on purpose: 1 March, 3 March, 2 March, 1 February. Newest first
    // is therefore b, c, a, d, which a filter that merely kept the input order would not give.
    QList<PaymentPtr> all{
        paymentOf("a", "c", 500, "Received", "Completed", "UPI", QDateTime(QDate(2026, 3, 1), QTime(9, 0))),
        paymentOf("b", "c", 1500, "Received", "Scheduled", "Cash", QDateTime(QDate(2026, 3, 3), QTime(9, 0))),
        paymentOf("c", "s", 250.5, "Paid", "Completed", "Bank transfer", QDateTime(QDate(2026, 3, 2), QTime(9, 0))),
        paymentOf("d", "gone", 75, "Paid", "Failed", "Cheque", QDateTime(QDate(2026, 2, 1), QTime(9, 0))),
    };
    all[2]->reference = QStringLiteral("UTR88213");
    all[3]->notes = QStringLiteral("Returned cheque");

    // The parts are joined with single spaces even when one is empty. The reference and the notes
    // are both empty here, so three spaces stand between "UPI" and the amount. The amount has at
    // least one decimal, which lets a search for "500.0" match.
    EXPECT_EQ(paymentHaystack(*all[0], QStringLiteral("City Mart")), QStringLiteral("City Mart UPI   500.0 Completed"));

    struct Case {
        PaymentFilters filters;
        QStringList ids;  // newest first
    };
    // The query is trimmed, ignores case and matches inside the text, so "500" finds both 500.0
    // and 1500.0. "removed" finds nothing, because the wording shown for a gone party is not
    // searched. The method must match exactly: "Bank Transfer", the spelling on the receipt, finds
    // nothing. Filters that are set together must all hold.
    const Case cases[] = {
        {{}, {"b", "c", "a", "d"}},
        {{.query = "500"}, {"b", "a"}},
        {{.query = "   "}, {"b", "c", "a", "d"}},
        {{.query = " METRO "}, {"c"}},
        {{.query = "utr88"}, {"c"}},
        {{.query = "returned"}, {"d"}},
        {{.query = "250.5"}, {"c"}},
        {{.query = "removed"}, {}},
        {{.direction = DirectionFilter::paid}, {"c", "d"}},
        {{.direction = DirectionFilter::received, .status = "Completed"}, {"a"}},
        {{.method = "Bank transfer"}, {"c"}},
        {{.method = "Bank Transfer"}, {}},
        {{.query = "city", .status = "Scheduled"}, {"b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsOf(filterPayments(all, parties, c.filters)), c.ids) << qPrintable(c.filters.query);

    EXPECT_FALSE(PaymentFilters{}.isFiltered());
    // A query of blanks hides no payment, as the table shows, yet it still counts as a filter.
    EXPECT_TRUE(PaymentFilters{.query = "  "}.isFiltered()) << "blanks count as filtered";
    EXPECT_TRUE(PaymentFilters{.direction = DirectionFilter::paid}.isFiltered());
    EXPECT_TRUE(PaymentFilters{.method = "Cash"}.isFiltered());
}

// These texts need a store because receiptText looks the party's name up by its id. The lists are
// served before the refresh, which then runs to its end, so the names are there when a test
// starts.
class ReceiptTexts : public state_test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        serveList("/customers", "customers",
                  {QJsonArray{testing_support::obj(R"({"_id": "c1", "name": "City Mart"})")}});
        serveList("/suppliers", "suppliers",
                  {QJsonArray{testing_support::obj(R"({"_id": "s1", "name": "Metro Supplies"})")}});
        testing_support::runSync(store->refresh());
    }
};

TEST_F(ReceiptTexts, ShareTextNamesThePartyAndTheReference)
{
    auto received = paymentOf("1", "c1", 1500, "Received", "Completed", "UPI");
    // Whole rupees are written without decimals; the 250.5 further down becomes 250.50.
    EXPECT_EQ(receiptText(*store, *received), QStringLiteral("Payment received from City Mart: ₹1500"));
    received->reference = QStringLiteral("UTR88213");
    // The reference goes on a line of its own, and without one there is no trailing line break.
    EXPECT_EQ(receiptText(*store, *received), QStringLiteral("Payment received from City Mart: ₹1500\nRef: UTR88213"));
    EXPECT_EQ(receiptText(*store, *paymentOf("2", "s1", 250.5, "Paid", "Completed", "Cash")),
              QStringLiteral("Payment paid to Metro Supplies: ₹250.50"));
    EXPECT_EQ(receiptText(*store, *paymentOf("3", "gone", 10, "Received", "Completed", "Cash")),
              QStringLiteral("Payment received from Removed party: ₹10"));
}

TEST(PaymentReceiptTexts, NumbersTitlesAndTotals)
{
    // The last eight characters in capitals: ...d3f1a2b3c4d5 gives A2B3C4D5. An id of eight
    // characters or fewer is used whole.
    EXPECT_EQ(receiptNumber(QStringLiteral("65f1c2a9e4b0d3f1a2b3c4d5")), QStringLiteral("PAYMENT #A2B3C4D5"));
    EXPECT_EQ(receiptNumber(QStringLiteral("104")), QStringLiteral("PAYMENT #104"));
    EXPECT_EQ(receiptNumber(QStringLiteral("abcdefgh")), QStringLiteral("PAYMENT #ABCDEFGH"));

    struct Case {
        const char* status;
        const char* direction;
        const char* sheet;
        const char* headline;
        const char* total;
        BadgeTone tone;
    };
    // Completed is the one status here with the receipt title and a total that follows the
    // direction. The others say "Planned amount" whatever the direction, even Failed and Refunded.
    // Pending and Cancelled share the neutral tone.
    const Case cases[] = {
        {"Completed", "Received", "Payment receipt", "Payment Successful!", "Total Received", BadgeTone::success},
        {"Completed", "Paid", "Payment receipt", "Payment Successful!", "Total Paid", BadgeTone::success},
        {"Scheduled", "Received", "Payment details", "Payment Scheduled", "Planned amount", BadgeTone::warning},
        {"Failed", "Paid", "Payment details", "Payment Failed", "Planned amount", BadgeTone::danger},
        {"Refunded", "Received", "Payment details", "Payment Refunded", "Planned amount", BadgeTone::info},
        {"Pending", "Received", "Payment details", "Payment Pending", "Planned amount", BadgeTone::neutral},
        {"Cancelled", "Paid", "Payment details", "Payment Cancelled", "Planned amount", BadgeTone::neutral},
    };
    for (const Case& c : cases) {
        const auto p = paymentOf("1", "c", 10, QString::fromUtf8(c.direction), QString::fromUtf8(c.status), "Cash");
        // source() gives the untranslated text, so the checks do not depend on the language in
        // use.
        EXPECT_EQ(receiptSheetTitle(p->status).source(), QString::fromUtf8(c.sheet)) << c.status;
        EXPECT_EQ(receiptHeadline(p->status).source(), QString::fromUtf8(c.headline)) << c.status;
        EXPECT_EQ(receiptTotalLabel(*p).source(), QString::fromUtf8(c.total)) << c.status << c.direction;
        EXPECT_EQ(statusTone(p->status), c.tone) << c.status;
    }
}

TEST(CollectTexts, BankDetailsShareTextAndConfirmation)
{
    // The profile is one instance shared by the whole process, so what is loaded here would be
    // seen by later tests as well.
    PaymentProfile& profile = PaymentProfile::instance();
    profile.load(testing_support::obj(R"({"upiId": "shop@okhdfc", "bankDetails": {"accountHolderName": "Asha Devi",
        "accountNumber": "123456789012", "ifsc": "HDFC0001234", "bankName": "HDFC Bank"}})"));
    // An amount of 0 means that none was asked for, so the text ends at the bank name; 1250.5 adds
    // a last line with two decimals.
    EXPECT_EQ(bankDetailsText(profile, 0),
              QStringLiteral("Bank transfer details:\nAccount Holder: Asha Devi\nAccount Number: 123456789012\n"
                             "IFSC Code: HDFC0001234\nBank Name: HDFC Bank"));
    EXPECT_TRUE(bankDetailsText(profile, 1250.5).endsWith(QStringLiteral("\nAmount: ₹1250.50")));
    EXPECT_EQ(shareQrText(QStringLiteral("shop@okhdfc"), 500, QStringLiteral("upi://pay?x")),
              QStringLiteral("Pay via UPI: shop@okhdfc - ₹500\nupi://pay?x"));
    // The same rule as for the bank details: with 0 the amount and its dash are left out, and the
    // link stays on the second line.
    EXPECT_EQ(shareQrText(QStringLiteral("shop@okhdfc"), 0, QStringLiteral("upi://pay?x")),
              QStringLiteral("Pay via UPI: shop@okhdfc\nupi://pay?x"));
    // The flag chooses the wording: false reads "from" the party, true reads "to".
    EXPECT_EQ(confirmMessage(1250.5, false, QStringLiteral("City Mart"), QStringLiteral("UPI")).shown(),
              QStringLiteral("Record a ₹1250.50 payment from City Mart via UPI?"));
    // Filling the values in with one arg() call after another would treat the %1 inside the name
    // as a further place to fill, and the method could land there. The mode is also shown as "Bank
    // Transfer" though it is passed as "Bank transfer".
    EXPECT_EQ(confirmMessage(300, true, QStringLiteral("Metro %1 Supplies"), QStringLiteral("Bank transfer")).shown(),
              QStringLiteral("Record a ₹300 payment to Metro %1 Supplies via Bank Transfer?"))
        << "a name with a placeholder in it stays as typed";
    // Empties the shared profile again. The checks above are EXPECTs, which let the test run on
    // after a failure, so this line is still reached.
    profile.load(QJsonObject());
}

TEST(ScheduleRules, ReminderDaysTimesAndMessages)
{
    const QDate march20(2026, 3, 20);
    // Leads count back from the payment day, so "1 week" from 20 March gives the 13th. A lead that
    // is not known falls back to the day itself.
    const std::pair<const char*, QDate> leads[] = {
        {"On the day", march20},        {"1 day", QDate(2026, 3, 19)},  {"2 days", QDate(2026, 3, 18)},
        {"3 days", QDate(2026, 3, 17)}, {"1 week", QDate(2026, 3, 13)}, {"anything", march20},
    };
    // The time is 10:00 in each case, because the user picks a day and not an hour.
    for (const auto& [lead, day] : leads)
        EXPECT_EQ(reminderTime(march20, QString::fromUtf8(lead), true), QDateTime(day, QTime(10, 0))) << lead;
    // The lead is ignored when the reminder is off, even if "1 week" is still selected.
    EXPECT_EQ(reminderTime(march20, QStringLiteral("1 week"), false), QDateTime(march20, QTime(10, 0)))
        << "without a reminder the day is the payment day";

    // The amount is passed as text and shown as typed, so 1250.5 stays "1250.5" where the receipt
    // texts would write 1250.50. A note follows the sentence after a space, and without one
    // nothing trails the full stop.
    EXPECT_EQ(scheduleMessage(QStringLiteral("500"), QDate(2026, 6, 5), QStringLiteral("Bank transfer"),
                              QStringLiteral("Invoice 12")),
              QStringLiteral("Payment of ₹500 due on Jun 5 via Bank Transfer. Invoice 12"));
    EXPECT_EQ(scheduleMessage(QStringLiteral("1250.5"), QDate(2026, 12, 25), QStringLiteral("UPI"), QString()),
              QStringLiteral("Payment of ₹1250.5 due on Dec 25 via UPI."));
    // Without an amount there is no sentence about a payment: the message is the note alone, or
    // empty when there is no note either.
    EXPECT_EQ(scheduleMessage(QString(), march20, QStringLiteral("UPI"), QStringLiteral("Rent")),
              QStringLiteral("Rent"));
    EXPECT_EQ(scheduleMessage(QString(), march20, QStringLiteral("UPI"), QString()), QString());

    // The two dates are the reminder's day and the payment's day. With a reminder the toast names
    // the party and the first date, without one it gives just the second.
    EXPECT_EQ(scheduledToastText(true, QStringLiteral("Asha"), QDate(2026, 3, 17), march20).shown(),
              QStringLiteral("Payment reminder for Asha scheduled for Mar 17"));
    EXPECT_EQ(scheduledToastText(false, QStringLiteral("Asha"), QDate(2026, 3, 17), march20).shown(),
              QStringLiteral("Payment scheduled for Mar 20"));
}

}  // namespace
