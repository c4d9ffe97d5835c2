/*
 * Runs the billing operations against a store loaded from a scripted service: numbering,
 * duplicating, recording payments, marking paid or unpaid, and looking up a document's party. A
 * test first sets the served lists and loads the store, then works on the BillPtr the store holds,
 * so changes and rollbacks are seen on that same record. Payment operations change the bill and
 * send it with PUT; lastSavedBody reads back what was sent, which lets a test compare the record
 * in memory with the body on the wire. Numbers and dates follow the fixture's clock, so moving it
 * changes the expected results.
 */
#include "rules_fixture.h"
#include "state/billing_bill.h"
#include "state/billing_store.h"
#include "state/change_intent.h"

namespace {

using namespace rules_test;

// Adds two ways of filling the store to the shared fixture. Both end in load(), so lists set after
// them are not in the store until it is loaded again.
class BillingStoreTest : public StoreFixture {
protected:
    // Bills and estimates carrying these numbers, for the numbering rules.
    void loadNumbers(const QStringList& billNumbers, const QStringList& estimateNumbers)
    {
        QJsonArray bills;
        // One counter runs through both lists, so a bill and an estimate never share an id. The
        // first bill number gets rid(1), which the test of taken numbers relies on.
        int n = 1;
        for (const QString& number : billNumbers)
            bills.append(QJsonObject{{"_id", rid(n++)}, {"billNumber", number}, {"status", "sent"}});
        QJsonArray estimates;
        for (const QString& number : estimateNumbers)
            estimates.append(QJsonObject{{"_id", rid(n++)}, {"estimateNumber", number}, {"status", "sent"}});
        setList("/bills", bills);
        setList("/estimates", estimates);
        load();
    }

    // A bill of the given total, saved on the service under rid(50); its saves echo the body.
    BillPtr loadBill(double total, double paid, const char* status)
    {
        // The customer is served along with the bill so that the bill's "c1" leads to a name and a
        // phone.
        setList("/customers", arr(R"([{"_id": "c1", "name": "Asha", "phone": "9876543210"}])"));
        setList("/bills",
                QJsonArray{QJsonObject{
                    {"_id", rid(50)},
                    {"customer", "c1"},
                    {"billNumber", "INV-2026-001"},
                    {"status", QString::fromLatin1(status)},
                    {"paidAmount", paid},
                    {"lineItems", QJsonArray{QJsonObject{{"name", "Rice"}, {"quantity", 1}, {"rate", total}}}}}});
        // A saved body carries the document number as "number", but a served bill has it as
        // "billNumber". The echo copies it across so that the answer has the shape of a bill from
        // the list.
        serve("PUT", "/bills/" + rid(50), [](const FakeRequest& request) {
            QJsonObject saved = request.json();
            saved.insert("_id", rid(50));
            saved.insert("billNumber", saved.value("number"));
            return FakeResponse::ok(QJsonObject{{"bill", saved}});
        });
        load();
        return store->bills().first();
    }

    QJsonObject lastSavedBody() const
    {
        // With no save made, the result is an empty object, whose values are undefined, instead of
        // a call to last() on an empty list.
        const QList<FakeRequest> saves = changesTo("/bills/" + rid(50));
        return saves.isEmpty() ? QJsonObject() : saves.last().json();
    }
};

TEST_F(BillingStoreTest, NextDocumentNumberPerPrefixAndYear)
{
    // The fixed clock stands in 2026.
    loadNumbers({"INV-2026-009", "INV-2026-010", "INV-2025-044", "inv-2026-050", "INV-2026-060x", "A.B-2026-007",
                 "AxB-2026-020", "C+-2026-003", "CC-2026-009", "BIG-2026-999"},
                {"INV-2026-012", "QUO-2025-004"});
    // The highest 2026 number of the exact prefix counts, plus one: bills reach 010, the estimate
    // 012, hence 013. The 2025 number, the lower-case one and the one ending in "x" are left out.
    EXPECT_EQ(BillingStore::nextDocNumber(*store, "INV"), QStringLiteral("INV-2026-013"));  // estimates count too
    EXPECT_EQ(BillingStore::nextDocNumber(*store, "inv"), QStringLiteral("inv-2026-051"));
    EXPECT_EQ(BillingStore::nextDocNumber(*store, "QUO"), QStringLiteral("QUO-2026-001"));  // a new year starts at 001
    EXPECT_EQ(BillingStore::nextDocNumber(*store, "A.B"), QStringLiteral("A.B-2026-008"));  // the dot is literal
    // AxB has its own 020. Had the dot in "A.B" matched any character, the line above would have
    // given 021 instead of 008.
    EXPECT_EQ(BillingStore::nextDocNumber(*store, "AxB"), QStringLiteral("AxB-2026-021"));
    // The plus is literal too: read as a repeat of C, it would take in CC-2026-009 and give 010.
    EXPECT_EQ(BillingStore::nextDocNumber(*store, "C+"), QStringLiteral("C+-2026-004"));
    // Three digits are the least, not the limit: 999 is followed by 1000.
    EXPECT_EQ(BillingStore::nextDocNumber(*store, "BIG"), QStringLiteral("BIG-2026-1000"));
    EXPECT_EQ(BillingStore::nextDocNumber(*store, "MN"), QStringLiteral("MN-2026-001"));

    // The year comes from the clock at the time of the call, so the same store starts INV again at
    // 001.
    doubles.clock->set(QDateTime(QDate(2027, 1, 1), QTime(0, 1)));
    EXPECT_EQ(BillingStore::nextDocNumber(*store, "INV"), QStringLiteral("INV-2027-001"));
}

TEST_F(BillingStoreTest, TakenNumbersIgnoreCaseButNotTheEditedDocument)
{
    loadNumbers({"INV-2026-011", "INV-2026-012"}, {});
    const QString ownId = rid(1);  // carries INV-2026-011
    // Spaces around the number and its case are ignored here, whereas nextDocNumber keeps "INV"
    // and "inv" as separate series.
    EXPECT_TRUE(BillingStore::docNumberTaken(*store, " inv-2026-011 ", std::nullopt));
    EXPECT_TRUE(BillingStore::docNumberTaken(*store, "INV-2026-012", ownId));
    // A document may keep its own number: the id passed in is left out of the search, while the
    // same id does not excuse a number held by another bill.
    EXPECT_FALSE(BillingStore::docNumberTaken(*store, "INV-2026-011", ownId));
    EXPECT_FALSE(BillingStore::docNumberTaken(*store, "INV-2026-013", std::nullopt));
}

TEST_F(BillingStoreTest, DuplicateIsAFreshDraftOfTheSameSeries)
{
    // The store already has an INV number, so the MN-2026-001 expected below shows that "INV2026"
    // without a dash is not taken as the INV series.
    loadNumbers({"INV-2026-004"}, {});
    DemoBill source;
    source.id = rid(9);
    source.raw = obj(R"({"billNumber": "INV2026"})");
    source.number = QStringLiteral("INV2026");  // no "-": the MN series
    source.partyId = QStringLiteral("c1");
    source.partyName = QStringLiteral("Walk-in");
    source.customerGstin = QStringLiteral("27ABCDE1234F1Z5");
    source.includeGst = true;
    source.interState = true;
    source.placeOfSupply = QStringLiteral("Maharashtra");
    source.notes = QStringLiteral("Thanks");
    source.termsAndConditions = QStringLiteral("7 days");
    source.billDiscount = 15;
    source.roundOff = 0.4;
    // From here on the source is given values that must not reach the copy: status, paid amount,
    // mode, payments and the link to a converted document. The ones above, apart from the id, raw
    // record and number, must be carried over.
    source.status = QStringLiteral("Paid");
    source.paidAmount = 500;
    source.paymentMode = QStringLiteral("UPI");
    source.payments = {BillPayment{500, QDateTime(QDate(2026, 1, 2), QTime(9, 0)), QStringLiteral("UPI"), {}}};
    source.convertedToId = QStringLiteral("x");
    BillLine line;
    line.name = QStringLiteral("Rice");
    line.productId = QStringLiteral("prod1");
    line.unit = QStringLiteral("kg");
    line.description = QStringLiteral("Basmati");
    line.quantity = 2;
    line.rate = 60;
    line.discount = 5;
    line.gstRate = 5;
    source.lines = {line};

    const QDateTime now = doubles.clock->now();
    const BillPtr copy = BillingStore::duplicateDocument(*store, source);
    EXPECT_EQ(copy->id, QStringLiteral("bill-100"));
    EXPECT_EQ(copy->number, QStringLiteral("MN-2026-001"));
    EXPECT_EQ(copy->status, QStringLiteral("Draft"));
    EXPECT_EQ(copy->date, now);
    // 604800 seconds are seven days, counted from the moment of copying and not from any date of
    // the source. A bill gets a due date and no validity date.
    EXPECT_EQ(copy->dueDate, now.addSecs(604800));
    EXPECT_EQ(copy->validUntil, std::nullopt);
    // The raw record still holds the old "billNumber", so the copy starts with an empty one.
    EXPECT_TRUE(copy->raw.isEmpty());
    EXPECT_EQ(copy->paidAmount, 0);
    EXPECT_TRUE(copy->payments.isEmpty());
    // The mode goes back to Cash, although the source was paid by UPI.
    EXPECT_EQ(copy->paymentMode, QStringLiteral("Cash"));
    EXPECT_EQ(copy->convertedToId, std::nullopt);
    EXPECT_EQ(copy->partyId, source.partyId);
    EXPECT_EQ(copy->partyName, source.partyName);
    EXPECT_EQ(copy->customerGstin, source.customerGstin);
    EXPECT_TRUE(copy->includeGst);
    EXPECT_TRUE(copy->interState);
    EXPECT_EQ(copy->placeOfSupply, source.placeOfSupply);
    EXPECT_EQ(copy->notes, source.notes);
    EXPECT_EQ(copy->termsAndConditions, source.termsAndConditions);
    EXPECT_EQ(copy->billDiscount, 15);
    EXPECT_EQ(copy->roundOff, 0.4);
    ASSERT_EQ(copy->lines.size(), 1);
    EXPECT_EQ(copy->lines[0].name, line.name);
    EXPECT_EQ(copy->lines[0].productId, line.productId);
    EXPECT_EQ(copy->lines[0].unit, line.unit);
    EXPECT_EQ(copy->lines[0].description, line.description);
    EXPECT_EQ(copy->lines[0].quantity, 2);
    EXPECT_EQ(copy->lines[0].rate, 60);
    EXPECT_EQ(copy->lines[0].discount, 5);
    EXPECT_EQ(copy->lines[0].gstRate, 5);
    EXPECT_EQ(store->bills().size(), 1);  // not added to the store

    DemoBill estimate;
    estimate.isEstimate = true;
    estimate.number = QStringLiteral("QUO-2025-004");
    const BillPtr quote = BillingStore::duplicateDocument(*store, estimate);
    EXPECT_EQ(quote->id, QStringLiteral("bill-101"));
    // The prefix before the dash is kept and the year renewed: QUO-2025-004 leads to QUO-2026-001.
    EXPECT_EQ(quote->number, QStringLiteral("QUO-2026-001"));
    EXPECT_TRUE(quote->isEstimate);
    // 1296000 seconds are fifteen days. An estimate gets a validity date where a bill gets a due
    // date.
    EXPECT_EQ(quote->validUntil, now.addSecs(1296000));
    EXPECT_EQ(quote->dueDate, std::nullopt);

    // Without a dash an estimate falls back to the EST series, where a bill falls back to MN.
    estimate.number = QStringLiteral("17");
    EXPECT_EQ(BillingStore::duplicateDocument(*store, estimate)->number, QStringLiteral("EST-2026-001"));
}

TEST_F(BillingStoreTest, RecordingAPaymentMovesTheStatusAndSaves)
{
    const BillPtr bill = loadBill(1000, 200, "partial");
    const QDateTime when(QDate(2026, 1, 14), QTime(16, 0));
    // 80000 paise are 800 rupees; with the 200 already paid they make up the full 1000, so the
    // status moves from Partial to Paid.
    runSync(BillingStore::recordBillPayment(store, bill, when, QStringLiteral("Bank transfer"), QStringLiteral("NEFT"),
                                            Money::fromPaise(80000), std::make_shared<ChangeIntent>()));
    EXPECT_DOUBLE_EQ(bill->paidAmount, 1000);
    EXPECT_EQ(bill->status, QStringLiteral("Paid"));
    EXPECT_EQ(bill->paymentMode, QStringLiteral("Bank transfer"));
    // The served bill had a paid amount of 200 but no payment rows, so the new payment is the only
    // one.
    ASSERT_EQ(bill->payments.size(), 1);
    EXPECT_EQ(bill->payments[0].note, QStringLiteral("NEFT"));
    const QJsonObject body = lastSavedBody();
    // The record keeps the display words; the body carries the service's own, "paid" and
    // "bank_transfer".
    EXPECT_EQ(body.value("status"), QStringLiteral("paid"));
    EXPECT_EQ(body.value("paidAmount").toDouble(), 1000);
    EXPECT_EQ(body.value("paymentMode"), QStringLiteral("bank_transfer"));
}

TEST_F(BillingStoreTest, PaymentOnAPaidBillStartsFromItsTotal)
{
    // Status paid with a paid amount of 0: the bill counts as settled in full. A payment of 50
    // must therefore give 1000 + 50 = 1050; starting from the stored 0 it would give 50 and drop
    // the bill to Partial.
    const BillPtr bill = loadBill(1000, 0, "paid");
    EXPECT_EQ(BillingBill(*bill).balanceDue(), Money());
    runSync(BillingStore::recordBillPayment(store, bill, doubles.clock->now(), "Cash", "", Money::fromPaise(5000),
                                            std::make_shared<ChangeIntent>()));
    EXPECT_DOUBLE_EQ(bill->paidAmount, 1050);
    EXPECT_EQ(bill->status, QStringLiteral("Paid"));
}

TEST_F(BillingStoreTest, FailedSaveRestoresTheFourValuesOnTheSameRecord)
{
    const BillPtr bill = loadBill(1000, 200, "partial");
    // Mode and payment are set to values unlike those the operations write, so a value that was
    // not restored would show.
    bill->paymentMode = QStringLiteral("UPI");
    bill->payments = {BillPayment{200, QDateTime(QDate(2026, 1, 2), QTime(9, 0)), QStringLiteral("UPI"), "first"}};
    // Set after loadBill, so that this refusal takes the place of the echo it installed.
    serve("PUT", "/bills/" + rid(50), FakeResponse::refuse(500, "Bill store is down"));

    // Returns the message of the service's refusal. The marker for no failure differs from every
    // expected message, so a save that wrongly succeeds fails the comparison. The task is moved on
    // because a QCoro task cannot be copied.
    auto failing = [&](QCoro::Task<> task) {
        try {
            runSync(std::move(task));
        } catch (const ApiException& error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    };
    EXPECT_EQ(failing(BillingStore::recordBillPayment(store, bill, doubles.clock->now(), "Cash", "x",
                                                      Money::fromPaise(80000), std::make_shared<ChangeIntent>())),
              QStringLiteral("Bill store is down"));
    EXPECT_EQ(failing(BillingStore::markBillPaid(store, bill, std::make_shared<ChangeIntent>())),
              QStringLiteral("Bill store is down"));
    EXPECT_EQ(failing(BillingStore::markBillUnpaid(store, bill, std::make_shared<ChangeIntent>())),
              QStringLiteral("Bill store is down"));
    // All three changes got as far as a PUT, so the values below were put back after a refused
    // save and not merely left untouched.
    EXPECT_EQ(changesTo("/bills/" + rid(50)).size(), 3);

    EXPECT_EQ(bill->paidAmount, 200);
    EXPECT_EQ(bill->status, QStringLiteral("Partial"));
    EXPECT_EQ(bill->paymentMode, QStringLiteral("UPI"));
    ASSERT_EQ(bill->payments.size(), 1);
    EXPECT_EQ(bill->payments[0].note, QStringLiteral("first"));
}

TEST_F(BillingStoreTest, MarkPaidSettlesTheBalanceAndMarkUnpaidClearsIt)
{
    const BillPtr bill = loadBill(500, 200, "partial");
    runSync(BillingStore::markBillPaid(store, bill, std::make_shared<ChangeIntent>()));
    ASSERT_EQ(bill->payments.size(), 1);
    // Only the open balance is recorded, 500 - 200 = 300, not the whole total.
    EXPECT_EQ(bill->payments[0].amount, 300);
    EXPECT_EQ(bill->payments[0].method, QStringLiteral("Cash"));
    EXPECT_EQ(bill->payments[0].note, QStringLiteral("Marked as paid"));
    EXPECT_EQ(bill->payments[0].date, doubles.clock->now());
    EXPECT_EQ(bill->paidAmount, 500);
    EXPECT_EQ(bill->status, QStringLiteral("Paid"));

    // A mode other than the Cash just used shows that marking unpaid leaves the mode alone, while
    // it clears the amount and the payments.
    bill->paymentMode = QStringLiteral("UPI");
    runSync(BillingStore::markBillUnpaid(store, bill, std::make_shared<ChangeIntent>()));
    EXPECT_EQ(bill->paidAmount, 0);
    EXPECT_TRUE(bill->payments.isEmpty());
    EXPECT_EQ(bill->status, QStringLiteral("Sent"));
    EXPECT_EQ(bill->paymentMode, QStringLiteral("UPI"));
    EXPECT_EQ(lastSavedBody().value("status"), QStringLiteral("sent"));
}

TEST_F(BillingStoreTest, AStoredTotalTravelsUnchangedThroughPaymentsAndStatusChanges)
{
    // Saved under the earlier rule: 10.20 at 5 % stored as 10.71, where its rows now give 10.72.
    setList("/bills",
            QJsonArray{QJsonObject{
                {"_id", rid(50)},
                {"billNumber", "INV-2026-001"},
                {"status", "sent"},
                {"paidAmount", 0},
                {"gstAmount", 0.51},
                {"totalAmount", 10.71},
                {"lineItems",
                 QJsonArray{QJsonObject{{"name", "Soap"}, {"quantity", 1}, {"rate", 10.20}, {"gstRate", 5}}}}}});
    serve("PUT", "/bills/" + rid(50), [](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert("_id", rid(50));
        return FakeResponse::ok(QJsonObject{{"bill", saved}});
    });
    load();
    const BillPtr bill = store->bills().first();
    // Makes sure the rows and the stored total really differ by a paisa; if they agreed, the
    // checks below could not tell which of the two was sent.
    ASSERT_EQ(bill->sums().total().paise(), 1072);

    runSync(BillingStore::recordBillPayment(store, bill, doubles.clock->now(), "Cash", "", Money::fromPaise(500),
                                            std::make_shared<ChangeIntent>()));
    EXPECT_EQ(lastSavedBody().value("totalAmount").toDouble(), 10.71);
    // 10.71 - 5.00 = 5.71; worked out from the rows it would be 5.72.
    EXPECT_EQ(lastSavedBody().value("dueAmount").toDouble(), 5.71);
    EXPECT_EQ(lastSavedBody().value("status"), QStringLiteral("partial"));

    runSync(BillingStore::markBillPaid(store, bill, std::make_shared<ChangeIntent>()));
    // The settling payment is the balance against the stored total. The bill has then received
    // 10.71, a paisa less than its rows give, and must still become Paid.
    EXPECT_EQ(bill->payments.last().amount, 5.71);
    EXPECT_EQ(lastSavedBody().value("totalAmount").toDouble(), 10.71);
    EXPECT_EQ(lastSavedBody().value("dueAmount").toDouble(), 0);
    EXPECT_EQ(bill->status, QStringLiteral("Paid"));

    runSync(BillingStore::markBillUnpaid(store, bill, std::make_shared<ChangeIntent>()));
    EXPECT_EQ(lastSavedBody().value("totalAmount").toDouble(), 10.71);
    // With the payments cleared, the whole stored total is due again, still 10.71.
    EXPECT_EQ(lastSavedBody().value("dueAmount").toDouble(), 10.71);
}

TEST_F(BillingStoreTest, CancelledBillsKeepTheirStatus)
{
    const BillPtr bill = loadBill(500, 100, "cancelled");
    // The money still moves on a cancelled bill: the open 400 is added to the 100 as one payment,
    // and only the status holds.
    runSync(BillingStore::markBillPaid(store, bill, std::make_shared<ChangeIntent>()));
    EXPECT_EQ(bill->status, QStringLiteral("Cancelled"));
    EXPECT_EQ(bill->paidAmount, 500);
    EXPECT_EQ(bill->payments.size(), 1);

    runSync(BillingStore::markBillPaid(store, bill, std::make_shared<ChangeIntent>()));  // nothing due: saved as it is
    EXPECT_EQ(bill->status, QStringLiteral("Cancelled"));
    // With a balance of 0 no further payment row is added.
    EXPECT_EQ(bill->payments.size(), 1);

    runSync(BillingStore::markBillUnpaid(store, bill, std::make_shared<ChangeIntent>()));
    EXPECT_EQ(bill->status, QStringLiteral("Cancelled"));
    EXPECT_EQ(bill->paidAmount, 0);
    EXPECT_EQ(lastSavedBody().value("status"), QStringLiteral("cancelled"));
}

TEST_F(BillingStoreTest, PartyNameAndPhoneOfADocument)
{
    const BillPtr bill = loadBill(100, 0, "sent");
    EXPECT_EQ(BillingStore::billPartyName(*store, *bill), QStringLiteral("Asha"));
    EXPECT_EQ(BillingStore::billPartyPhone(*store, *bill), QStringLiteral("9876543210"));
    // This compares pointers: the lookup must hand out the store's own record, not an equal copy.
    // No id and an unknown id both give null.
    EXPECT_EQ(BillingStore::billById(*store, rid(50)), bill);
    EXPECT_EQ(BillingStore::billById(*store, std::nullopt), nullptr);
    EXPECT_EQ(BillingStore::billById(*store, QStringLiteral("nope")), nullptr);

    // With no party id, the name typed on the document is used, trimmed; there is no phone to
    // find. A name of spaces only counts as none and becomes "Customer".
    DemoBill oneOff;
    oneOff.partyName = QStringLiteral("  Ravi  ");
    EXPECT_EQ(BillingStore::billPartyName(*store, oneOff), QStringLiteral("Ravi"));
    EXPECT_EQ(BillingStore::billPartyPhone(*store, oneOff), std::nullopt);
    oneOff.partyName = QStringLiteral("   ");
    EXPECT_EQ(BillingStore::billPartyName(*store, oneOff), QStringLiteral("Customer"));
}

}  // namespace
