// The invoice editor's state without widgets: start-up, numbering, dates, status, lines, GST,
// round-off, totals and the checks of a save, on a store with a fixed clock.
#include "billing_fixture.h"

#include "features/billing/invoice_editor_state.h"
#include "state/billing_store.h"

#include <cmath>
#include <limits>

namespace billing_test {
namespace {

using billing::InvoiceEditorPageState;
using billing::LineDraft;
using billing::Message;
using billing::SaveStart;

// Shared ground for the tests below: SetUp() fills a store, newBill(), newEstimate() and edit()
// open a form on it, and the tests then type into the form and read its errors, its snapshot() or
// the result of beginSave(). The forms hold the same store as the fixture, so a test that changes
// a bill through billWithNumber() changes what a form already open reads from the store.
class EditorState : public BillingStoreTest {
protected:
    // The base SetUp() runs first, then the parties, lists and clock are put in place, and load()
    // comes last. A test that replaces a list afterwards has to call load() again, as the product
    // test does with "/products".
    void SetUp() override
    {
        BillingStoreTest::SetUp();
        setParties();
        // The numbers here drive the numbering tests: the highest INV is 004 and the highest MN is
        // 003, so the next ones are INV-2026-005 and MN-2026-004. Adding a bill to either series
        // shifts those expectations. The three MN bills cover money states: 400 received of 1000,
        // cancelled with nothing received, and marked paid with a paidAmount of 0.
        setList("/bills", arr(R"([
            {"_id": "b00000000000000000000001", "customer": "c1", "billNumber": "INV-2026-004", "status": "sent",
             "billDate": "2026-03-10T09:30:00", "dueDate": "2026-03-20T00:00:00", "placeOfSupply": "",
             "notes": "old note", "termsAndConditions": "Pay in 7 days", "paymentMode": "upi", "roundOff": 0,
             "lineItems": [{"name": "Rice", "quantity": 2, "rate": 50, "gstRate": 5, "product": "p1", "unit": "kg"},
                           {"name": "Oil", "quantity": 1.5, "rate": 120.25, "discount": 10.5}]},
            {"_id": "b00000000000000000000002", "billNumber": "X-1", "partyName": "Walk-in Ravi", "customer": "gone",
             "status": "draft", "billDate": "2026-03-10T09:30:00", "customerGstin": "29BBBBB1111B1Z1",
             "lineItems": [{"name": "Soap", "quantity": 1, "rate": 40}]},
            {"_id": "b00000000000000000000003", "customer": "c2", "billNumber": "MN-2026-003", "status": "partial",
             "paidAmount": 400, "billDate": "2026-03-10T09:30:00", "lineItems": [{"name": "Tea", "quantity": 1, "rate": 1000}]},
            {"_id": "b00000000000000000000004", "customer": "c2", "billNumber": "MN-2026-002", "status": "cancelled",
             "paidAmount": 0, "billDate": "2026-03-10T09:30:00", "lineItems": [{"name": "Tea", "quantity": 1, "rate": 100}]},
            {"_id": "b00000000000000000000005", "customer": "c2", "billNumber": "MN-2026-001", "status": "paid",
             "paidAmount": 0, "billDate": "2026-03-10T09:30:00", "lineItems": [{"name": "Tea", "quantity": 1, "rate": 700}]}
        ])"));
        // The single estimate carries a QUO number, so the EST series is still empty and a new
        // estimate starts at 001. Its total is 1000 - 50 = 950, and convertedBill points at
        // MN-2026-003.
        setList("/estimates", arr(R"([
            {"_id": "e00000000000000000000001", "customer": "c1", "estimateNumber": "QUO-2026-007", "status": "converted",
             "convertedBill": "b00000000000000000000003",
             "estimateDate": "2026-03-10T09:30:00", "validUntil": "2026-03-25T00:00:00", "discountAmount": 50,
             "lineItems": [{"name": "Desk", "quantity": 1, "rate": 1000}]}
        ])"));
        // A time in the evening matters: dates picked in the editor are at midnight, so a
        // comparison that included the time would treat a due date on the same day as earlier than
        // the bill.
        doubles.clock->set(QDateTime(QDate(2026, 3, 10), QTime(18, 45)));
        load();
    }

    // The constructor takes the document being edited, then a document to prefill from, then
    // whether the form is for an estimate. With neither document the form starts empty.
    InvoiceEditorPageState newBill() { return InvoiceEditorPageState(store, std::nullopt, std::nullopt, false); }
    InvoiceEditorPageState newEstimate() { return InvoiceEditorPageState(store, std::nullopt, std::nullopt, true); }
    // Finds estimates as well as bills and takes the kind from the document itself. The number
    // must exist in the store, because the result is dereferenced without a check.
    InvoiceEditorPageState edit(const QString& number)
    {
        const BillPtr bill = billWithNumber(number);
        return InvoiceEditorPageState(store, *bill, std::nullopt, bill->isEstimate);
    }

    // Turns a message into its English text and keeps "no message" as nullopt, so a table of cases
    // can hold the expected text or nullopt and compare both with one EXPECT_EQ.
    static std::optional<QString> english(const std::optional<Message>& message)
    {
        return message ? std::optional<QString>(message->english()) : std::nullopt;
    }

    // Fills the first line (or a new one) of `form`.
    static void setLine(InvoiceEditorPageState& form, int index, const QString& name, const QString& qty,
                        const QString& rate, const QString& discount = {})
    {
        // Adds lines until `index` exists, so index 2 on a fresh form adds two. The reference
        // below is taken after the loop because adding a line may move the others. The line's GST
        // rate and product are left as they are, while a call without `discount` clears an earlier
        // one.
        while (form.lines.size() <= index)
            form.addLine();
        LineDraft& l = form.lines[index];
        l.name = name;
        l.qtyText = qty;
        l.rateText = rate;
        l.discountText = discount;
    }
};

// Checks the three ways to open a form. A new document takes its defaults from the shop and the
// clock, an edited one keeps its own values and falls back where they are empty, and a prefilled
// copy counts as new: it has content from the source but a number of its own.
TEST_F(EditorState, StartsFromNothingAnEditedDocumentOrACopy)
{
    const InvoiceEditorPageState bill = newBill();
    EXPECT_EQ(bill.series(), QStringLiteral("MN"));
    // One above MN-2026-003, the highest MN number in the store; the cancelled and paid bills hold
    // 002 and 001.
    EXPECT_EQ(bill.numberText, QStringLiteral("MN-2026-004"));
    EXPECT_FALSE(bill.numberEdited);
    EXPECT_EQ(bill.date, QDateTime(QDate(2026, 3, 10), QTime(18, 45)));
    EXPECT_EQ(bill.dueDate, bill.date);
    EXPECT_EQ(bill.termsText, QStringLiteral("Goods once sold will not be taken back."));
    EXPECT_EQ(bill.placeOfSupply, QStringLiteral("Maharashtra"));
    EXPECT_EQ(bill.status, QStringLiteral("Draft"));
    ASSERT_EQ(bill.lines.size(), 1);
    EXPECT_EQ(bill.lines[0].qtyText, QStringLiteral("1"));
    EXPECT_EQ(bill.lines[0].rateText, QString());
    EXPECT_EQ(bill.lines[0].gstRate, 0);
    EXPECT_TRUE(bill.roundOffOn);
    EXPECT_FALSE(bill.hasContent()) << "the default terms are not content";

    const InvoiceEditorPageState estimate = newEstimate();
    EXPECT_EQ(estimate.numberText, QStringLiteral("EST-2026-001"));
    // An estimate gets 15 days, so 10 March gives 25 March, and it has no due date. A bill gets a
    // due date equal to its own date instead.
    EXPECT_EQ(estimate.validUntil, estimate.date.addDays(15));
    EXPECT_FALSE(estimate.dueDate);
    EXPECT_EQ(estimate.termsText, QString());

    InvoiceEditorPageState edited = edit(QStringLiteral("INV-2026-004"));
    EXPECT_EQ(edited.series(), QStringLiteral("INV"));
    EXPECT_EQ(edited.numberText, QStringLiteral("INV-2026-004"));
    // An existing number counts as typed by the user, which is what stops setSeries() further down
    // from replacing it.
    EXPECT_TRUE(edited.numberEdited);
    EXPECT_EQ(edited.customerId, QStringLiteral("c1"));
    EXPECT_EQ(edited.customerName, QStringLiteral("Asha Traders"));
    EXPECT_EQ(edited.gstinText, QStringLiteral("27AAAAA0000A1Z5")) << "the party's GSTIN when the bill has none";
    EXPECT_EQ(edited.placeOfSupply, QStringLiteral("Maharashtra")) << "an empty place falls back to the shop's state";
    EXPECT_EQ(edited.notesText, QStringLiteral("old note"));
    EXPECT_EQ(edited.termsText, QStringLiteral("Pay in 7 days"));
    EXPECT_EQ(edited.paymentMode, QStringLiteral("UPI"));
    EXPECT_EQ(edited.status, QStringLiteral("Sent"));
    EXPECT_EQ(edited.defaultGstRate, 5) << "the first line rate above 0";
    EXPECT_FALSE(edited.roundOffOn) << "an edited document without round-off starts with it off";
    ASSERT_EQ(edited.lines.size(), 2);
    EXPECT_EQ(edited.lines[0].productId, QStringLiteral("p1"));
    EXPECT_EQ(edited.lines[0].unit, QStringLiteral("kg"));
    EXPECT_EQ(edited.lines[1].qtyText, QStringLiteral("1.5"));
    EXPECT_EQ(edited.lines[1].rateText, QStringLiteral("120.25"));
    EXPECT_EQ(edited.lines[1].discountText, QStringLiteral("10.5"));
    edited.setSeries(QStringLiteral("MN"));
    EXPECT_EQ(edited.numberText, QStringLiteral("INV-2026-004")) << "an existing number never changes";

    // A number outside the kind's series keeps its number; a party gone from the store leaves the
    // document's own name and GSTIN.
    const InvoiceEditorPageState odd = edit(QStringLiteral("X-1"));
    EXPECT_EQ(odd.series(), QStringLiteral("MN"));
    EXPECT_EQ(odd.numberText, QStringLiteral("X-1"));
    EXPECT_FALSE(odd.customerId);
    EXPECT_EQ(odd.customerName, QStringLiteral("Walk-in Ravi"));
    EXPECT_EQ(odd.gstinText, QStringLiteral("29BBBBB1111B1Z1"));

    // A prefilled copy gets a fresh number of its series, round-off on and automatic.
    const BillPtr copy = BillingStore::duplicateDocument(*store, *billWithNumber(QStringLiteral("INV-2026-004")));
    // Neither value may survive the prefill. The number is already taken by the source, so the
    // form moves on to 005, and the 0.3 must not show up as a manual round-off, although an edited
    // document with a differing round-off does open with one.
    copy->number = QStringLiteral("INV-2026-004");
    copy->roundOff = 0.3;
    const InvoiceEditorPageState prefilled(store, std::nullopt, *copy, false);
    EXPECT_EQ(prefilled.numberText, QStringLiteral("INV-2026-005"));
    EXPECT_FALSE(prefilled.numberEdited);
    EXPECT_TRUE(prefilled.roundOffOn);
    EXPECT_FALSE(prefilled.manualRoundOff);
    EXPECT_FALSE(prefilled.isEdit());
}

// A suggested number follows the chosen series only while numberEdited is false. INV goes to 005
// because 004 is taken. After typeNumber() the field belongs to the user, so the switch to SALE
// leaves it empty and the number check reports it.
TEST_F(EditorState, SeriesRenumbersUntilTheUserTypesANumber)
{
    InvoiceEditorPageState bill = newBill();
    bill.setSeries(QStringLiteral("INV"));
    EXPECT_EQ(bill.numberText, QStringLiteral("INV-2026-005"));
    bill.typeNumber(QString());  // even clearing the field counts as typing
    bill.setSeries(QStringLiteral("SALE"));
    EXPECT_EQ(bill.numberText, QString());
    EXPECT_EQ(english(bill.numberError()), QStringLiteral("Enter a number"));
}

// The check trims the typed text and ignores case before it looks for a match, so "  inv-2026-004
// " collides with INV-2026-004. Text made of blanks is reported as missing, not as taken.
TEST_F(EditorState, ANumberIsTakenByAnyOtherDocumentIgnoringCaseAndBlanks)
{
    InvoiceEditorPageState bill = newBill();
    const struct {
        const char* typed;
        std::optional<QString> error;
    } cases[] = {
        {"  inv-2026-004 ", QStringLiteral("Number already used")},
        {"quo-2026-007", QStringLiteral("Number already used")},  // estimates share the pool
        {"MN-2026-004", std::nullopt},
        {"   ", QStringLiteral("Enter a number")},
    };
    for (const auto& c : cases) {
        bill.typeNumber(QString::fromUtf8(c.typed));
        EXPECT_EQ(english(bill.numberError()), c.error) << c.typed;
    }
    // The edited document has to be left out of the search, or saving it under its unchanged
    // number would be refused. The different case and the leading blank show that this holds after
    // normalising too.
    InvoiceEditorPageState edited = edit(QStringLiteral("INV-2026-004"));
    edited.typeNumber(QStringLiteral(" Inv-2026-004"));
    EXPECT_FALSE(edited.numberError()) << "its own number is not taken";
}

// A new bill starts with its due date equal to its date, and setDate() carries the due date along
// until setDueDate() is called. From then on the picked day stays: moving the bill from 12 to 14
// March leaves 20 March in place.
TEST_F(EditorState, TheDueDateOfANewBillFollowsItsDateUntilPicked)
{
    InvoiceEditorPageState bill = newBill();
    EXPECT_EQ(bill.dueDate->date(), QDate(2026, 3, 10));
    bill.setDate(QDate(2026, 3, 12));
    EXPECT_EQ(bill.dueDate->date(), QDate(2026, 3, 12));
    bill.setDueDate(QDate(2026, 3, 20));
    bill.setDate(QDate(2026, 3, 14));
    EXPECT_EQ(bill.dueDate->date(), QDate(2026, 3, 20));

    InvoiceEditorPageState edited = edit(QStringLiteral("INV-2026-004"));
    edited.setDate(QDate(2026, 3, 12));
    EXPECT_EQ(edited.dueDate->date(), QDate(2026, 3, 20)) << "an edited bill's due date stays";

    InvoiceEditorPageState estimate = newEstimate();
    const auto validUntil = estimate.validUntil;
    // Moving the estimate back nine days would show any link between the two dates, since valid
    // till would then become 16 March instead of 25 March.
    estimate.setDate(QDate(2026, 3, 1));
    EXPECT_EQ(estimate.validUntil, validUntil) << "valid till never follows";
}

// Compares days, not moments. The bill is dated 10 March 18:45 and a due date picked for 10 March
// is midnight, 18 hours 45 minutes earlier, yet it is accepted; 9 March is refused. No due date at
// all is valid.
TEST_F(EditorState, DateChecksCompareCalendarDaysWhateverTheTimeOfDay)
{
    InvoiceEditorPageState bill = newBill();  // dated 10 March at 18:45
    const struct {
        std::optional<QDate> due;
        std::optional<QString> error;
    } cases[] = {
        {QDate(2026, 3, 10), std::nullopt},  // midnight of the same day
        {QDate(2026, 3, 9), QStringLiteral("Cannot be before the bill date")},
        {QDate(2026, 3, 11), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        bill.setDueDate(c.due);
        EXPECT_EQ(english(bill.dueDateError()), c.error) << (c.due ? c.due->toString().toStdString() : "none");
    }
    InvoiceEditorPageState estimate = newEstimate();
    // Set on the field directly, since setDate() takes a day without a time. One second before
    // midnight is the widest gap to a valid till at the start of the same day.
    estimate.date = QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59));
    estimate.setValidUntil(QDate(2026, 3, 10));
    EXPECT_FALSE(estimate.validUntilError());
    estimate.setValidUntil(QDate(2026, 3, 9));
    EXPECT_EQ(english(estimate.validUntilError()), QStringLiteral("Cannot be before the estimate date"));
}

// Two locks are checked separately. Money received locks both status and payment, while a
// cancelled bill with nothing received locks the status alone.
TEST_F(EditorState, StatusLocksOnceMoneyIsReceivedOrTheBillIsCancelled)
{
    InvoiceEditorPageState fresh = newBill();
    EXPECT_FALSE(fresh.statusLocked());
    EXPECT_EQ(fresh.statusChoices(), (QStringList{"Draft", "Sent"}));
    fresh.chooseStatus(QStringLiteral("Sent"));
    EXPECT_EQ(fresh.shownStatus(), QStringLiteral("Sent"));
    // Choosing nothing falls back to Draft and does not keep the earlier Sent.
    fresh.chooseStatus(std::nullopt);
    EXPECT_EQ(fresh.status, QStringLiteral("Draft"));

    InvoiceEditorPageState partial = edit(QStringLiteral("MN-2026-003"));
    EXPECT_TRUE(partial.statusLocked());
    EXPECT_TRUE(partial.paymentLocked());
    EXPECT_EQ(partial.statusChoices(), QStringList{"Partial"});
    EXPECT_EQ(partial.existingReceived().paise(), 40000);

    InvoiceEditorPageState cancelledBill = edit(QStringLiteral("MN-2026-002"));
    EXPECT_TRUE(cancelledBill.statusLocked());
    EXPECT_FALSE(cancelledBill.paymentLocked());
    // On a locked status chooseStatus() has no effect, so the Cancelled state cannot be left
    // through the editor's choice.
    cancelledBill.chooseStatus(QStringLiteral("Sent"));
    EXPECT_EQ(cancelledBill.status, QStringLiteral("Cancelled"));

    // Converted is not among the choices an estimate offers, so the form shows Draft in its place.
    // That is display only: the status itself is kept, and an ordinary save writes Converted
    // again, as a later test checks.
    InvoiceEditorPageState converted = edit(QStringLiteral("QUO-2026-007"));
    EXPECT_TRUE(converted.statusLocked());
    EXPECT_EQ(converted.shownStatus(), QStringLiteral("Draft"));
    EXPECT_EQ(converted.statusChoices(), (QStringList{"Draft", "Sent", "Accepted", "Rejected"}));
}

// Follows two lines through discount, GST and place of supply. The discount comes off before GST,
// and the place decides whether the tax is split into CGST and SGST or charged as IGST; the sum of
// the tax is 99 either way.
TEST_F(EditorState, MoneyFollowsTheLinesGstAndDiscounts)
{
    InvoiceEditorPageState bill = newBill();
    bill.setRoundOffOn(false);
    // 2 x 100 is 200, so a discount of 250 is capped there and the amount is zero, not -50. The
    // cap only keeps the figures sensible while typing; the line still reports the discount as an
    // error.
    setLine(bill, 0, "Rice", "2", "100", "250");
    EXPECT_EQ(bill.lineAmount(bill.lines[0]), Money()) << "the discount applies up to the line's amount";
    EXPECT_EQ(bill.lines[0].discountError()->english(), QStringLiteral("Too high"));
    setLine(bill, 0, "Rice", "2", "100", "20");
    setLine(bill, 1, "Oil", "1", "500");
    bill.setIncludeGst(true);  // both lines at 0 % take the default 18 %
    // Has to follow setIncludeGst(true). At 0 % the line would take the default along with the
    // other; set afterwards, the 5 stays.
    bill.setLineGst(bill.lines[0].key, 5);

    // Rice: 180 at 5 %, 4.50 + 4.50; Oil: 500 at 18 %, 45 + 45.
    DemoBill doc = bill.snapshot();
    // Subtotal is before discounts: 200 + 500 = 700. Then 20 of discount, and GST of 9 + 90 = 99,
    // half of it CGST. The first line alone comes to 180 + 9 = 189.
    EXPECT_EQ(doc.sums().subtotal.paise(), 70000);
    EXPECT_EQ(doc.sums().discountTotal.paise(), 2000);
    EXPECT_EQ(doc.sums().gstTotal().paise(), 9900);
    EXPECT_EQ(doc.sums().cgst.paise(), 4950);
    EXPECT_EQ(doc.sums().igst.paise(), 0);
    EXPECT_FALSE(doc.interState);
    EXPECT_EQ(bill.placeOfSupplyHelp().english(), QStringLiteral("Same state as Maharashtra: CGST + SGST"));
    EXPECT_EQ(bill.lineAmount(bill.lines[0]).paise(), 18900);

    // The shop is in Maharashtra, so Gujarat makes the sale inter-state and the whole 99 moves to
    // IGST. The snapshot is a copy of the form at one moment and must be taken again to see the
    // change.
    bill.placeOfSupply = QStringLiteral("Gujarat");
    doc = bill.snapshot();
    EXPECT_TRUE(doc.interState);
    EXPECT_EQ(doc.sums().igst.paise(), 9900);
    EXPECT_EQ(doc.sums().cgst.paise(), 0);
    EXPECT_EQ(doc.placeOfSupply, QStringLiteral("Gujarat"));
    EXPECT_EQ(bill.placeOfSupplyHelp().english(), QStringLiteral("Different state from Maharashtra: IGST"));
    // Without GST there is no inter-state question either, and the total is 700 - 20 = 680.
    bill.setIncludeGst(false);
    EXPECT_EQ(bill.snapshot().placeOfSupply, QString()) << "no place of supply without GST";
    EXPECT_FALSE(bill.interState());
    EXPECT_EQ(bill.snapshot().total().paise(), 68000);
}

// A change of default must not overwrite a rate the user chose. Turning GST on lifts lines at 0 to
// 18, and moving the default to 12 changes those at 18, the old default. The line set to 5 matches
// neither and stays through both steps.
TEST_F(EditorState, GstDefaultsReachOnlyLinesAtZeroOrAtTheOldDefault)
{
    InvoiceEditorPageState bill = newBill();
    setLine(bill, 0, "A", "1", "10");
    setLine(bill, 1, "B", "1", "10");
    setLine(bill, 2, "C", "1", "10");
    bill.setLineGst(bill.lines[1].key, 5);
    bill.setIncludeGst(true);
    // Captures the form by reference, so each call reads the rates as they are at that point.
    auto rates = [&] {
        QList<double> out;
        for (const LineDraft& l : bill.lines)
            out.append(l.gstRate);
        return out;
    };
    EXPECT_EQ(rates(), (QList<double>{18, 5, 18}));
    bill.setDefaultGst(12);
    EXPECT_EQ(rates(), (QList<double>{12, 5, 12}));
    bill.addLine();
    EXPECT_EQ(bill.lines.last().gstRate, 12);
    bill.setIncludeGst(false);
    bill.addLine();
    EXPECT_EQ(bill.lines.last().gstRate, 0) << "new lines take the default only while GST is on";

    // Removing the only line leaves one empty line at the default rate while GST is on.
    InvoiceEditorPageState single = newBill();
    single.setIncludeGst(true);
    // A form keeps at least one line. The replacement is blank but still picks up the default
    // rate, as a line from addLine() would.
    single.removeLine(single.lines[0].key);
    ASSERT_EQ(single.lines.size(), 1);
    EXPECT_EQ(single.lines[0].gstRate, 18);
    EXPECT_TRUE(single.lines[0].isBlank());
}

// Automatic round-off goes to the nearest whole rupee, with a half going up: 123.50 becomes 124,
// while 123.45 loses 0.45. A manual amount is added as given, so the total need not be whole:
// 1180.40 + 0.30 = 1180.70.
TEST_F(EditorState, RoundOffIsAutomaticManualOrOff)
{
    const struct {
        const char* rate;
        double automatic;
        double total;
    } cases[] = {{"1180.40", -0.40, 1180}, {"99.99", 0.01, 100}, {"123.50", 0.50, 124}, {"123.45", -0.45, 123}};
    for (const auto& c : cases) {
        InvoiceEditorPageState bill = newBill();
        setLine(bill, 0, "Item", "1", QString::fromUtf8(c.rate));
        EXPECT_DOUBLE_EQ(bill.roundOffAmount().rupees(), c.automatic) << c.rate;
        EXPECT_DOUBLE_EQ(bill.snapshot().total().rupees(), c.total) << c.rate;
    }

    InvoiceEditorPageState bill = newBill();
    setLine(bill, 0, "Item", "1", "1180.40");
    bill.applyRoundOff({true, 0.3});
    EXPECT_DOUBLE_EQ(bill.snapshot().total().rupees(), 1180.70);
    bill.setRoundOffOn(false);
    EXPECT_FALSE(bill.manualRoundOff) << "switching round-off off forgets the manual amount";
    EXPECT_DOUBLE_EQ(bill.snapshot().total().rupees(), 1180.40);

    // The dialog's Apply.
    const struct {
        bool manual;
        const char* text;
        std::optional<double> value;
        bool refused;
    } applies[] = {{true, "1.5", std::nullopt, true},   {true, "x", std::nullopt, true}, {true, "", std::nullopt, true},
                   {true, "-1", -1.0, false},           {true, "1.00", 1.0, false},      {true, " 0.30 ", 0.3, false},
                   {false, "junk", std::nullopt, false}};
    for (const auto& a : applies) {
        const billing::RoundOffApply result = billing::applyRoundOff(true, a.manual, QString::fromUtf8(a.text));
        EXPECT_EQ(result.error.has_value(), a.refused) << a.text;
        if (a.refused) {
            EXPECT_EQ(result.error->english(), QStringLiteral("Enter an amount between -1.00 and 1.00"));
            // A refused text yields an error and no amount to look at, so the checks on the result
            // are skipped.
            continue;
        }
        ASSERT_TRUE(result.result) << a.text;
        EXPECT_EQ(result.result->manual, a.value) << a.text;
    }
    // With round-off disabled the text is not checked, so 9 gives no error although it is out of
    // range.
    EXPECT_FALSE(billing::applyRoundOff(false, true, QStringLiteral("9")).result->enabled);
    // A round-off is money: the service would refuse a third decimal.
    EXPECT_EQ(billing::applyRoundOff(true, true, QStringLiteral("0.305")).error->english(),
              QStringLiteral("Enter at most two decimals"));
}

// The saved amount is compared with the automatic one, -0.40 for a total of 1180.40. 0.30 differs
// and is kept as manual. -0.404 rounds to -0.40 in paise, so it counts as automatic; a comparison
// of the raw doubles would have made it manual.
TEST_F(EditorState, AnEditedDocumentOpensWithItsRoundOffAsManualOnlyWhenItDiffers)
{
    for (const auto& [saved, manual] : {std::pair{0.30, true}, std::pair{-0.40, false}, std::pair{-0.404, false}}) {
        // A copy, so that the new line, round-off and paid amount do not reach the store's bill
        // between the rounds of the loop.
        auto bill = std::make_shared<DemoBill>(*billWithNumber(QStringLiteral("MN-2026-003")));
        bill->lines = {BillLine{.name = "Item", .quantity = 1, .rate = 1180.40}};
        bill->roundOff = saved;
        bill->paidAmount = 0;
        const InvoiceEditorPageState form(store, *bill, std::nullopt, false);
        EXPECT_TRUE(form.roundOffOn);
        EXPECT_EQ(form.manualRoundOff.has_value(), manual) << saved;
        EXPECT_DOUBLE_EQ(form.roundOffAmount().rupees(), manual ? saved : -0.40) << saved;
    }
}

TEST_F(EditorState, AStoredTotalStaysUntilTheDocumentsFiguresChange)
{
    // Saved under the earlier rule: 10.20 at 5 % stored as 10.71; its rows now add up to 10.72.
    DemoBill stored = *billWithNumber(QStringLiteral("MN-2026-003"));
    // GST on 10.20 at 5 % is 0.51 as a whole. Split in two, each half is 0.255 and rounds to 0.26,
    // which makes 0.52 and a total of 10.72. The one paisa between the two is what storedTotal has
    // to preserve.
    stored.lines = {BillLine{.name = "Soap", .quantity = 1, .rate = 10.20, .gstRate = 5}};
    stored.includeGst = true;
    // An empty place falls back to the shop's state, which makes this an intra-state bill with the
    // tax split in two halves.
    stored.placeOfSupply.clear();
    stored.roundOff = 0;
    stored.billDiscount = 0;
    stored.paidAmount = 0;
    stored.payments.clear();
    stored.status = QStringLiteral("Sent");
    stored.storedTotal = 10.71;

    InvoiceEditorPageState form(store, stored, std::nullopt, false);
    form.notesText = QStringLiteral("delivered");
    EXPECT_EQ(form.snapshot().total().paise(), 1071) << "a note changes no figure";
    setLine(form, 0, "Soap", "2", "10.20");
    // 20.40 at 5 %: 0.51 + 0.51.
    EXPECT_EQ(form.snapshot().total().paise(), 2142) << "a changed line recomputes the total";
}

// The limit is the total with GST: 1000 - 100 = 900, plus 162 makes 1062. Exactly 1062 is allowed
// and one paisa more is refused. An empty field means no discount, while a lone "." is an invalid
// amount.
TEST_F(EditorState, AnEstimatesOverallDiscountIsBoundByItsTotalBeforeRoundOff)
{
    InvoiceEditorPageState estimate = newEstimate();
    setLine(estimate, 0, "Desk", "1", "1000", "100");
    estimate.setIncludeGst(true);  // 900 + 18 % = 1062
    const struct {
        const char* typed;
        std::optional<QString> error;
    } cases[] = {{"", std::nullopt},
                 {"1062", std::nullopt},
                 {"1062.01", QStringLiteral("Cannot exceed ₹1,062")},
                 {"-5", QStringLiteral("Enter a valid amount")},
                 {"10.005", QStringLiteral("Enter at most two decimals")},
                 {".", QStringLiteral("Enter a valid amount")}};
    for (const auto& c : cases) {
        estimate.overallDiscountText = QString::fromUtf8(c.typed);
        EXPECT_EQ(english(estimate.overallDiscountError()), c.error) << c.typed;
    }
    estimate.overallDiscountText = QStringLiteral("62");
    // The overall discount comes off after GST: 1062 - 62 = 1000. Taken off the 900 before tax it
    // would give another total.
    EXPECT_EQ(estimate.snapshot().total().paise(), 100000);
}

// Quantity, rate and discount are checked separately, so one line can report several errors. A
// rate of 0 is allowed but a quantity of 0 is not. A discount may equal quantity times rate, here
// 200, but not pass it. With an unreadable quantity such as "1.2.3" the discount's own syntax is
// still checked.
TEST_F(EditorState, LineChecksRunOnlyOnNamedLines)
{
    const struct {
        const char* qty;
        const char* rate;
        const char* discount;
        std::optional<QString> qtyError, rateError, discountError;
    } cases[] = {
        {"", "", "", QStringLiteral("Invalid"), QStringLiteral("Invalid"), std::nullopt},
        {"0", "0", "", QStringLiteral("> 0"), std::nullopt, std::nullopt},
        {"2", "-1", "", std::nullopt, QStringLiteral("Invalid"), std::nullopt},
        {"2", "100", "200", std::nullopt, std::nullopt, std::nullopt},
        {"2", "100", "200.01", std::nullopt, std::nullopt, QStringLiteral("Too high")},
        {"1.2.3", "5", ".", QStringLiteral("Invalid"), std::nullopt, QStringLiteral("Invalid")},
    };
    for (const auto& c : cases) {
        LineDraft l = LineDraft::make(1, QStringLiteral("Item"));
        l.qtyText = QString::fromUtf8(c.qty);
        l.rateText = QString::fromUtf8(c.rate);
        l.discountText = QString::fromUtf8(c.discount);
        EXPECT_EQ(english(l.qtyError()), c.qtyError) << c.qty;
        EXPECT_EQ(english(l.rateError()), c.rateError) << c.rate;
        EXPECT_EQ(english(l.discountError()), c.discountError) << c.discount;
        // A name made of blanks counts as no name, so the same wrong figures no longer make the
        // line invalid.
        l.name = QStringLiteral("   ");
        EXPECT_TRUE(l.valid()) << "a blank line is never checked";
    }
    // parseDecimal() returns infinity for 400 nines, not nullopt, so the quantity check has to
    // refuse values that are not finite as well as text it cannot read.
    const QString huge(400, QLatin1Char('9'));
    LineDraft l = LineDraft::make(1, QStringLiteral("Item"));
    l.qtyText = huge;
    EXPECT_EQ(english(l.qtyError()), QStringLiteral("Invalid")) << "too large for a double";
}

TEST_F(EditorState, PickingAProductSetsNameRateAndGstTypingUnlinksIt)
{
    // Rice has stock but no GST rate of its own; Pen has a rate of 12 and no stock. Between them
    // they cover both sources of a line's rate and both ends of the stock check.
    setList("/products", arr(R"([{"_id": "p1", "name": "Rice 5kg", "price": 320, "stock": 3, "unit": "bag"},
                                  {"_id": "p2", "name": "Pen", "price": 10, "stock": 0, "gstRate": 12}])"));
    load();
    InvoiceEditorPageState bill = newBill();
    bill.setIncludeGst(true);
    const int key = bill.lines[0].key;
    bill.pickProduct(key, {store->productFor("p1"), QStringLiteral("Rice 5kg"), 320.0});
    // This pointer goes into the form's list of lines. It is used only until the next addLine(),
    // which may move them; after that the lines are looked up again by key.
    LineDraft* l = bill.line(key);
    EXPECT_EQ(l->rateText, QStringLiteral("320"));
    EXPECT_EQ(l->gstRate, 18) << "a product without a GST rate takes the default";
    EXPECT_EQ(l->toLine().unit, QStringLiteral("bag"));
    EXPECT_EQ(l->toLine().productId, QStringLiteral("p1"));
    l->qtyText = QStringLiteral("4");
    // The result is the stock on hand, 3, not the shortage of 1. It is empty when the quantity is
    // covered, so 0 for the pen further down is a real answer, "none left", and must not be read
    // as "no shortage".
    EXPECT_EQ(bill.stockShort(*l), 3);
    l->qtyText = QStringLiteral("3");
    EXPECT_FALSE(bill.stockShort(*l));

    // Typing a name cuts the link to the product, so its id and unit no longer go into the
    // document and the unit falls back to "unit". Rate and GST stay, since the user may still want
    // them for the renamed item.
    bill.typeName(key, QStringLiteral("Rice loose"));
    EXPECT_FALSE(l->product);
    EXPECT_FALSE(l->productId);
    EXPECT_EQ(l->rateText, QStringLiteral("320"));
    EXPECT_EQ(l->gstRate, 18);
    EXPECT_EQ(l->toLine().unit, QStringLiteral("unit"));

    const int pen = bill.addLine();
    bill.pickProduct(pen, {store->productFor("p2"), QStringLiteral("Pen"), 10.0});
    EXPECT_EQ(bill.line(pen)->gstRate, 12);
    bill.line(pen)->qtyText = QStringLiteral("1");
    EXPECT_EQ(bill.stockShort(*bill.line(pen)), 0);

    const int custom = bill.addLine();
    bill.line(custom)->gstRate = 0;
    bill.pickProduct(custom, {nullptr, QStringLiteral("Gift wrap"), std::nullopt});
    EXPECT_EQ(bill.line(custom)->gstRate, 18) << "GST on: a custom item at 0 % takes the default";
    EXPECT_EQ(bill.line(custom)->rateText, QString());
}

// beginSave() reports one problem at a time, in a fixed order: no named line, a line without a
// rate, then wrong fields. The banner is left in `error` and the toast is returned, and their
// texts can differ or one can be absent, so both are checked at each step.
TEST_F(EditorState, SaveChecksRunInOrderWithBannerAndToast)
{
    // Only blank lines: the first message, whatever else is wrong.
    InvoiceEditorPageState estimate = newEstimate();
    estimate.lines[0].name = QStringLiteral("   ");
    estimate.typeNumber(QString());
    SaveStart start = estimate.beginSave(false);
    EXPECT_EQ(start.outcome, SaveStart::Outcome::refused);
    EXPECT_EQ(estimate.error->english(), QStringLiteral("Add at least one item with a name"));
    EXPECT_EQ(start.toast->english(), QStringLiteral("Add at least one item with a name"));
    // The flag is set although the banner speaks of the items, so the customer field is marked
    // from the first attempt on.
    EXPECT_TRUE(estimate.customerMissing);

    // An estimate line without a rate.
    estimate.typeNumber(QStringLiteral("EST-9"));
    setLine(estimate, 0, "Desk", "1", "");
    start = estimate.beginSave(false);
    EXPECT_EQ(estimate.error->english(), QStringLiteral("Please add at least one item with a rate"));
    EXPECT_EQ(start.toast->english(), QStringLiteral("Every estimate item needs a rate"));

    // With the rate: the missing customer makes the form wrong, no toast.
    setLine(estimate, 0, "Desk", "1", "500");
    start = estimate.beginSave(false);
    EXPECT_EQ(estimate.error->english(), QStringLiteral("Fix the highlighted fields to continue"));
    EXPECT_FALSE(start.toast);
    // A name without an id is enough: a walk-in customer need not exist in the store.
    estimate.chooseCustomer({std::nullopt, QStringLiteral("Walk-in")});
    EXPECT_FALSE(estimate.customerMissing);
    start = estimate.beginSave(false);
    EXPECT_EQ(start.outcome, SaveStart::Outcome::ready);
    EXPECT_FALSE(estimate.error);
    // A successful start leaves `saving` set, and further calls are ignored while it is. A test
    // that needs a second save therefore opens a second form.
    EXPECT_TRUE(estimate.saving);
    EXPECT_EQ(estimate.beginSave(false).outcome, SaveStart::Outcome::ignored) << "one save at a time";

    // A total beyond a double: a toast, no banner.
    InvoiceEditorPageState bill = newBill();
    // 1 followed by 199 zeros fits in a double, so quantity and rate pass their own checks. Their
    // product, 10 to the power 398, is beyond the largest double, about 1.8 x 10 to the power 308,
    // and shows up only in the total.
    const QString digits = QStringLiteral("1") + QString(199, QLatin1Char('0'));
    setLine(bill, 0, "Gold", digits, digits);
    start = bill.beginSave(false);
    EXPECT_EQ(start.toast->english(), QStringLiteral("Document amount is too large"));
    EXPECT_FALSE(bill.error);
    EXPECT_FALSE(bill.saving);
}

// The amount received outranks both the chosen status and "save as draft": above 0 and below 1000
// gives Partial, 1000 gives Paid. With nothing received, saving as draft gives Draft even when
// Sent was chosen. More than two decimals is reported before the comparison with the total, so
// 1000.004 gets the message about decimals.
TEST_F(EditorState, ANewBillTakesItsPaymentAndStatusFromTheAmountReceived)
{
    const struct {
        const char* received;
        bool asDraft;
        const char* chosen;
        std::optional<QString> error;
        const char* status;
        double payment;
    } cases[] = {
        {"", true, "Sent", std::nullopt, "Draft", 0},
        {"", false, "Sent", std::nullopt, "Sent", 0},
        {"", false, "Draft", std::nullopt, "Draft", 0},
        {"400", true, "Draft", std::nullopt, "Partial", 400},
        {"400", false, "Sent", std::nullopt, "Partial", 400},
        {"999.99", false, "Draft", std::nullopt, "Partial", 999.99},
        {"1000", false, "Draft", std::nullopt, "Paid", 1000},
        // The service takes amounts in whole paise only.
        {"999.996", false, "Draft", QStringLiteral("Enter at most two decimals"), "", 0},
        {"1000.004", false, "Draft", QStringLiteral("Enter at most two decimals"), "", 0},
        {"1000.01", false, "Draft", QStringLiteral("More than the bill total"), "", 0},
        {"-1", false, "Draft", QStringLiteral("Enter a valid amount"), "", 0},
    };
    for (const auto& c : cases) {
        // No customer is chosen here and the save still goes through; it is estimates that need
        // one.
        InvoiceEditorPageState bill = newBill();
        setLine(bill, 0, "Tea", "1", "1000");
        bill.paymentMode = QStringLiteral("UPI");
        bill.chooseStatus(QString::fromUtf8(c.chosen));
        bill.receivedText = QString::fromUtf8(c.received);
        EXPECT_EQ(english(bill.receivedError()), c.error) << c.received;
        const SaveStart start = bill.beginSave(c.asDraft);
        if (c.error) {
            EXPECT_EQ(start.outcome, SaveStart::Outcome::refused) << c.received;
            continue;
        }
        ASSERT_EQ(start.outcome, SaveStart::Outcome::ready) << c.received;
        const DemoBill& doc = *start.document;
        EXPECT_EQ(doc.status, QString::fromUtf8(c.status)) << c.received << " draft " << c.asDraft;
        EXPECT_TRUE(doc.id.startsWith(QStringLiteral("bill-"))) << doc.id.toStdString();
        if (c.payment == 0) {
            EXPECT_TRUE(doc.payments.isEmpty()) << c.received;
            continue;
        }
        ASSERT_EQ(doc.payments.size(), 1) << c.received;
        EXPECT_DOUBLE_EQ(doc.payments[0].amount, c.payment);
        EXPECT_EQ(doc.payments[0].method, QStringLiteral("UPI"));
        EXPECT_EQ(doc.payments[0].note, QStringLiteral("Received while creating the bill"));
        // The payment is dated by the clock at the save, time of day included.
        EXPECT_EQ(doc.payments[0].date, doubles.clock->now());
    }
}

// An edit does not take a new payment; the status is worked out again from what was already
// received and the new total. With 400 received, a total of 1200 stays Partial and a total of 400
// becomes Paid.
TEST_F(EditorState, AnEditedBillKeepsWhatItReceivedItsStatusAndItsDiscount)
{
    // 400 received of 1000: no payment added, the status follows the total.
    InvoiceEditorPageState partial = edit(QStringLiteral("MN-2026-003"));
    partial.lines[0].rateText = QStringLiteral("1200");
    SaveStart start = partial.beginSave(false);
    ASSERT_TRUE(start.document);
    EXPECT_EQ(start.document->status, QStringLiteral("Partial"));
    EXPECT_TRUE(start.document->payments.isEmpty());
    EXPECT_EQ(start.document->id, QStringLiteral("b00000000000000000000003"));
    InvoiceEditorPageState lowered = edit(QStringLiteral("MN-2026-003"));
    lowered.lines[0].rateText = QStringLiteral("400");
    EXPECT_EQ(lowered.beginSave(false).document->status, QStringLiteral("Paid"));

    // Stored as Paid without a paid amount: an edit of its note keeps it Paid.
    InvoiceEditorPageState paid = edit(QStringLiteral("MN-2026-001"));
    EXPECT_TRUE(paid.paymentLocked());
    paid.notesText = QStringLiteral("thanks");
    // Called with `true`, as for a draft, yet the bill stays Paid. The document also reports the
    // full total of 700 as received, although the stored paidAmount is 0.
    start = paid.beginSave(true);
    EXPECT_EQ(start.document->status, QStringLiteral("Paid"));
    EXPECT_DOUBLE_EQ(start.document->paidAmount, 700);

    InvoiceEditorPageState cancelledBill = edit(QStringLiteral("MN-2026-002"));
    EXPECT_EQ(cancelledBill.beginSave(false).document->status, QStringLiteral("Cancelled"));

    // A bill converted from an estimate keeps its overall discount through an edit of its note
    // (the store's copy: what it received is read from the store at the save).
    const BillPtr converted = billWithNumber(QStringLiteral("MN-2026-003"));
    // 1000 - 50 = 950 is paid in full. If the edit lost the discount, the total would return to
    // 1000 and the status would drop to Partial, so the status check below guards the discount
    // too.
    converted->paidAmount = 950;
    converted->billDiscount = 50;
    converted->status = QStringLiteral("Paid");
    const Money before = converted->total();
    InvoiceEditorPageState form(store, *converted, std::nullopt, false);
    form.notesText = QStringLiteral("delivered");
    start = form.beginSave(false);
    EXPECT_DOUBLE_EQ(start.document->billDiscount, 50);
    EXPECT_EQ(start.document->total(), before);
    EXPECT_EQ(start.document->status, QStringLiteral("Paid"));
}

// An ordinary save keeps Converted, although the form shows Draft for it; saving as draft really
// changes the status. The discount of 50 and the link to the bill must come through both the form
// and the save.
TEST_F(EditorState, AnEstimateSavedAsDraftIsDraftWhateverItsStatus)
{
    InvoiceEditorPageState converted = edit(QStringLiteral("QUO-2026-007"));
    EXPECT_EQ(converted.overallDiscountText, QStringLiteral("50"));
    EXPECT_EQ(converted.beginSave(false).document->status, QStringLiteral("Converted"));
    // A second form is needed because the first is still saving and would ignore another
    // beginSave().
    InvoiceEditorPageState again = edit(QStringLiteral("QUO-2026-007"));
    const SaveStart start = again.beginSave(true);
    EXPECT_EQ(start.document->status, QStringLiteral("Draft"));
    EXPECT_DOUBLE_EQ(start.document->billDiscount, 50);
    EXPECT_DOUBLE_EQ(start.document->paidAmount, 0);
    EXPECT_EQ(start.document->convertedToId, QStringLiteral("b00000000000000000000003")) << "the link stays";
}

// The lower bound for the total is the money actually paid, read from the store at the save and
// not from the copy the form was opened with. Equality is allowed, as an earlier test shows with
// 400 of 400.
TEST_F(EditorState, ABillsTotalCannotGoBelowWhatItWasPaid)
{
    // 400 paid of 1000: 399.99 is refused with a banner and a toast; 400 is taken.
    InvoiceEditorPageState below = edit(QStringLiteral("MN-2026-003"));
    below.lines[0].rateText = QStringLiteral("399.99");
    SaveStart start = below.beginSave(false);
    EXPECT_EQ(start.outcome, SaveStart::Outcome::refused);
    EXPECT_EQ(english(start.toast), QStringLiteral("This bill has received ₹400. Its total cannot be less than that."));
    EXPECT_EQ(english(below.error), english(start.toast));
    EXPECT_FALSE(below.saving);

    // A payment recorded after the editor opened counts: 650 paid now.
    InvoiceEditorPageState meanwhile = edit(QStringLiteral("MN-2026-003"));
    // Changes the store's bill behind the open form. Against the 400 known at opening, a total of
    // 600 would pass; against 650.50 it must be refused.
    billWithNumber(QStringLiteral("MN-2026-003"))->paidAmount = 650.5;
    meanwhile.lines[0].rateText = QStringLiteral("600");
    EXPECT_EQ(english(meanwhile.beginSave(false).toast),
              QStringLiteral("This bill has received ₹650.50. Its total cannot be less than that."));

    // Marked Paid without payments (700 shown as received, 0 paid): a lower total is taken, and
    // what it reports as received follows the total down.
    InvoiceEditorPageState paid = edit(QStringLiteral("MN-2026-001"));
    paid.lines[0].rateText = QStringLiteral("500");
    start = paid.beginSave(false);
    ASSERT_EQ(start.outcome, SaveStart::Outcome::ready);
    EXPECT_EQ(start.document->status, QStringLiteral("Paid"));
    EXPECT_DOUBLE_EQ(start.document->paidAmount, 500);
}

// Accepts plain decimals, with blanks around them and digits missing on one side of the point, but
// not exponents or words: "1e5" and "inf" are refused although common number parsers take them.
TEST_F(EditorState, NumbersReadAsTyped)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"2", 2.0},         {" 2.5 ", 2.5},      {".5", 0.5},           {"5.", 5.0},           {"-0.40", -0.4},
        {"", std::nullopt}, {".", std::nullopt}, {"1e5", std::nullopt}, {"inf", std::nullopt}, {"1.2.3", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(billing::parseDecimal(QString::fromUtf8(c.text)), c.value) << c.text;
    // Digits alone can still overflow. The result is then infinity and not nullopt, so callers
    // have to check for it themselves.
    EXPECT_TRUE(std::isinf(*billing::parseDecimal(QString(400, QLatin1Char('9')))));
    EXPECT_EQ(billing::formatQuantity(2), QStringLiteral("2"));
    EXPECT_EQ(billing::formatQuantity(0.125), QStringLiteral("0.125"));
    // Small quantities are written out in full. A default conversion of this double would give
    // "1e-05", which parseDecimal() refuses when the text is read back.
    EXPECT_EQ(billing::formatQuantity(0.00001), QStringLiteral("0.00001"));
}

}  // namespace
}  // namespace billing_test
