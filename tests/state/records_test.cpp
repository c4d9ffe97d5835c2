/*
 * Checks how the service's JSON becomes records and how records become JSON again. The readers get
 * small literal objects, some whole and some with missing, null or misplaced values, and the
 * resulting fields are compared one by one. The body writers get records built by hand or just
 * read, often with a raw object attached, because raw carries members the record has no field for
 * into the next save. Bill sums are checked in paise between the two. The fixture installs the
 * platform doubles before each test, since a date that can't be read becomes the clock's present
 * moment.
 */
#include "state/json_values.h"
#include "state/records.h"

#include "support/json_literal.h"
#include "support/platform_doubles.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using testing_support::obj;

namespace {

class Records : public ::testing::Test {
protected:
    // The readers ask the clock later than this line does, so the comparisons with now hold only
    // because the double gives the same moment each time.
    void SetUp() override { now = testing_support::installPlatformDoubles().clock->now(); }
    QDateTime now;
};

// Every reader meets the same three broken inputs: nothing, nulls, and values of the wrong kind.
const char* const kBrokenInputs[] = {
    R"({})",
    R"({"_id": null, "name": null, "phone": null, "openingBalance": null, "totalAmount": null, "price": null,
        "stock": null, "amount": null, "dueAmount": null, "createdAt": null, "transactionDate": null,
        "billDate": null, "scheduledAt": null, "declaredAt": null, "party": null, "customer": null,
        "lineItems": null, "payments": null, "status": null, "message": null, "product": null})",
    R"({"_id": {}, "name": {}, "phone": [], "openingBalance": "lots", "totalAmount": {}, "price": "free",
        "stock": "many", "amount": [], "dueAmount": {}, "createdAt": 5, "transactionDate": true,
        "billDate": "soon", "scheduledAt": {}, "declaredAt": [], "party": "abc", "customer": [],
        "status": {}, "message": [], "product": []})",
};

// A bad value costs a field its content but not the whole record. Text becomes empty, a number 0
// and a date the present moment, and none of these reads may throw.
TEST_F(Records, BrokenValuesReadAsEmptyZeroNowOrNone)
{
    for (const char* text : kBrokenInputs) {
        const QJsonObject o = obj(text);
        // Adds the input to each failure message, as the same expectations run for all the
        // objects.
        SCOPED_TRACE(text);

        // The kind comes from the caller, not from the JSON. It also picks the opening type when
        // the object gives none: debit for a supplier here, credit for the customer in a later
        // test.
        const Party party = readParty(o, PartyKind::supplier);
        EXPECT_EQ(party.id, "");
        EXPECT_EQ(party.name, "");
        EXPECT_EQ(party.phone, "");
        EXPECT_EQ(party.opening, 0);
        EXPECT_EQ(party.openingType, "debit");
        EXPECT_EQ(party.createdAt, now);
        // raw must hold the object just as it came, broken values included, because the body
        // writers go back to it.
        EXPECT_EQ(party.raw, o);

        const LedgerEntry entry = readEntry(o);
        EXPECT_EQ(entry.partyId, "");
        EXPECT_EQ(entry.amount, 0);
        // None of the inputs has a type, and the entry then reads as not increasing, the same as
        // for "credit".
        EXPECT_FALSE(entry.increases);
        EXPECT_EQ(entry.date, now);
        EXPECT_TRUE(entry.itemLines.isEmpty());

        const DemoBill bill = readBill(o, false);
        EXPECT_EQ(bill.partyId, "");
        EXPECT_EQ(bill.date, now);
        // The third input has no lineItems or payments, because a wrong kind of value there makes
        // the read throw, as the next test shows. The lists are empty here because they are
        // missing or null.
        EXPECT_TRUE(bill.lines.isEmpty());
        EXPECT_TRUE(bill.payments.isEmpty());
        // No input has a dueDate, so the bill has none. One that is present but unreadable gives
        // now instead, so a missing date and a bad one are different cases.
        EXPECT_FALSE(bill.dueDate.has_value());
        EXPECT_FALSE(bill.convertedToId.has_value());
        EXPECT_EQ(bill.status, "");
        EXPECT_EQ(bill.paymentMode, "");  // "Cash" is only for bills built on this machine

        const Product product = readProduct(o);
        EXPECT_EQ(product.price, 0);
        EXPECT_EQ(product.stock, 0);
        EXPECT_EQ(product.lowStockAt, 0);

        const StockMovement movement = readMovement(o);
        EXPECT_EQ(movement.productId, "");
        EXPECT_EQ(movement.date, now);

        const DemoReminder reminder = readReminder(o);
        EXPECT_EQ(reminder.partyId, "");
        EXPECT_EQ(reminder.message, "");
        EXPECT_EQ(reminder.scheduledAt, now);
        EXPECT_FALSE(reminder.done);

        const DemoDefaulter defaulter = readDefaulter(o);
        EXPECT_EQ(defaulter.partyId, "");
        EXPECT_EQ(defaulter.dueAmount, 0);
        EXPECT_EQ(defaulter.declaredAt, now);

        const DemoPayment payment = readPayment(o);
        EXPECT_EQ(payment.amount, 0);
        EXPECT_EQ(payment.date, now);
        EXPECT_FALSE(payment.ledgerEntryId.has_value());
    }
}

// Lists are stricter than single values: reading a broken list as empty would lose lines or
// payments without a sign. For entry lines and bill payments this goes for the elements too, as
// [5] and ["cash"] show.
TEST_F(Records, AListKeyHoldingSomethingElseFailsTheRead)
{
    EXPECT_THROW(readEntry(obj(R"({"lineItems": "milk"})")), json::FormatError);
    EXPECT_THROW(readEntry(obj(R"({"lineItems": [5]})")), json::FormatError);
    EXPECT_THROW(readBill(obj(R"({"lineItems": {}})"), false), json::FormatError);
    EXPECT_THROW(readBill(obj(R"({"payments": 3})"), true), json::FormatError);
    EXPECT_THROW(readBill(obj(R"({"payments": ["cash"]})"), false), json::FormatError);

    // A bill line that is not an object is only an empty line.
    const DemoBill bill = readBill(obj(R"({"lineItems": ["x", {"name": "Rice", "unit": ""}]})"), false);
    // The bad element keeps its place, so the good line stays at index 1. The size is asserted
    // first because the indexing below would otherwise run past the end.
    ASSERT_EQ(bill.lines.size(), 2);
    EXPECT_EQ(bill.lines[0].name, "");
    // A missing unit and an empty one both come out as "unit".
    EXPECT_EQ(bill.lines[0].unit, "unit");
    EXPECT_EQ(bill.lines[1].unit, "unit");
}

TEST_F(Records, PartiesReadTheirKindsDefaultsAndAddress)
{
    // The id comes from "id" when there is no "_id". The phone is a JSON number too large for 32
    // bits and must come out digit by digit, without exponent or decimals. The balance is a number
    // written as text.
    const Party customer = readParty(obj(R"({"id": "p1", "phone": 9876543210, "openingBalance": "250.5",
        "address": {"line1": "Shop 4", "city": "Nashik", "state": "MH"}, "createdAt": "2026-01-02T03:04:05"})"),
                                     PartyKind::customer);
    EXPECT_EQ(customer.id, "p1");
    EXPECT_EQ(customer.phone, "9876543210");
    EXPECT_EQ(customer.opening, 250.5);
    EXPECT_EQ(customer.openingType, "credit");
    EXPECT_EQ(customer.address, "Shop 4, Nashik, MH");
    // A time sent without a zone is read as local time, which is also what this QDateTime
    // constructor makes.
    EXPECT_EQ(customer.createdAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    // The sign depends on kind and type together. A customer's credit counts as plus and debit as
    // minus, so 250.5 becomes -250.5 once the type changes. For a supplier debit is plus, so 40
    // stays 40.
    EXPECT_EQ(customer.signedOpening(), 250.5);

    Party debitCustomer = customer;
    debitCustomer.openingType = "debit";
    EXPECT_EQ(debitCustomer.signedOpening(), -250.5);
    Party supplier(PartyKind::supplier);
    supplier.opening = 40;
    EXPECT_EQ(supplier.openingType, "debit");
    EXPECT_EQ(supplier.signedOpening(), 40);
}

TEST_F(Records, EntriesReadPartyReferenceDirectionAndLines)
{
    // partyId may hold an object with its own "_id" or the bare id, and both forms must end as
    // plain text in the entry: p9 here, p3 further down.
    const LedgerEntry e = readEntry(obj(R"({"_id": "t1", "party": {"partyId": {"_id": "p9"}}, "type": "debit",
        "totalAmount": 120, "remark": "sugar", "lineItems": [{"name": "Sugar", "quantity": "2", "rate": 60}]})"));
    EXPECT_EQ(e.partyId, "p9");
    EXPECT_TRUE(e.increases);
    // One remark fills both note fields. entryBody later picks between them: note for a plain
    // entry, itemizedNote for one with lines.
    EXPECT_EQ(e.note, "sugar");
    EXPECT_EQ(e.itemizedNote, "sugar");
    ASSERT_EQ(e.itemLines.size(), 1);
    EXPECT_EQ(e.itemLines[0].quantity, 2);
    EXPECT_FALSE(readEntry(obj(R"({"type": "credit", "party": "p9"})")).increases);
    EXPECT_EQ(readEntry(obj(R"({"party": {"partyId": "p3"}})")).partyId, "p3");

    EXPECT_EQ((ItemizedLine{"x", 3, 0.335}).total(), 1.01);  // 1.005 -> 1.01, half away from zero
    EXPECT_EQ((ItemizedLine{"x", 1.5, 2}).total(), 3);
}

TEST_F(Records, BillsAndEstimatesReadTheirOwnNumberAndDateKeys)
{
    // One object carries both sets of keys, so the number and date can differ between the two
    // reads only because of the flag: false takes billNumber and billDate, true takes
    // estimateNumber and estimateDate.
    const char* text = R"({"_id": "b1", "billNumber": "MN-2026-001", "estimateNumber": "EST-2026-004",
        "billDate": "2026-02-01T10:00:00", "estimateDate": "2026-02-03T10:00:00", "supplier": {"_id": "s1"},
        "status": "partially_paid", "paymentMode": "bank_transfer", "convertedBill": {"id": "b7"},
        "dueDate": "2026-02-08", "validUntil": null, "interState": "true",
        "payments": [{"amount": "50", "date": "bad", "method": "upi", "note": 1}]})";
    const DemoBill bill = readBill(obj(text), false);
    EXPECT_EQ(bill.number, "MN-2026-001");
    EXPECT_EQ(bill.date, QDateTime(QDate(2026, 2, 1), QTime(10, 0)));
    EXPECT_EQ(bill.partyId, "s1");
    // Stored words become labels: underscores turn into spaces and the first letter into a
    // capital. "upi" is a case of its own and becomes "UPI".
    EXPECT_EQ(bill.status, "Partially paid");
    EXPECT_EQ(bill.paymentMode, "Bank transfer");
    EXPECT_EQ(bill.convertedToId, QString("b7"));
    // A date without a time means midnight at the start of that day.
    EXPECT_EQ(bill.dueDate, QDateTime(QDate(2026, 2, 8), QTime(0, 0)));
    EXPECT_FALSE(bill.validUntil.has_value());
    EXPECT_FALSE(bill.interState);  // only the JSON value true counts
    ASSERT_EQ(bill.payments.size(), 1);
    EXPECT_EQ(bill.payments[0].amount, 50);
    // "bad" is no date, so the payment gets the clock's moment, while its amount, sent as text,
    // and its numeric note are still converted.
    EXPECT_EQ(bill.payments[0].date, now);
    EXPECT_EQ(bill.payments[0].method, "UPI");
    EXPECT_EQ(bill.payments[0].note, "1");

    const DemoBill estimate = readBill(obj(text), true);
    EXPECT_TRUE(estimate.isEstimate);
    EXPECT_EQ(estimate.number, "EST-2026-004");
    EXPECT_EQ(estimate.date, QDateTime(QDate(2026, 2, 3), QTime(10, 0)));

    // Both kinds send their number under "number"; a present but unreadable due date reads as now.
    EXPECT_EQ(billBody(estimate)["number"].toString(), "EST-2026-004");
    EXPECT_FALSE(billBody(estimate).contains("estimateNumber"));
    EXPECT_EQ(readBill(obj(R"({"dueDate": "someday"})"), false).dueDate, now);
}

TEST_F(Records, BillDiscountIsWhatTheLinesDoNotExplain)
{
    // discountAmount covers the lines and the bill together, so the reader takes the line
    // discounts off it: 50 - (20 + 10) leaves 20 for the bill. With 25 the rest would be -5 and is
    // held at 0. Without lines the whole 15 belongs to the bill.
    const auto discountOf = [](const char* text) { return readBill(obj(text), false).billDiscount; };
    EXPECT_EQ(discountOf(R"({"discountAmount": 50, "lineItems": [{"discount": 20}, {"discount": 10}]})"), 20);
    EXPECT_EQ(discountOf(R"({"discountAmount": 25, "lineItems": [{"discount": 20}, {"discount": 10}]})"), 0);
    EXPECT_EQ(discountOf(R"({"discountAmount": "15"})"), 15);
}

TEST_F(Records, BillTotalsWithLineAndBillDiscountsAndGst)
{
    DemoBill bill;
    bill.includeGst = true;
    bill.lines = {
        BillLine{"Rice", std::nullopt, "kg", "", 2, 100, 20, 18},  // taxable 180, GST 32.4
        BillLine{"Salt", QString("p2"), "unit", "", 1, 50, 80, 5},  // discount held at 50
        BillLine{"Oil", std::nullopt, "unit", "", 1, 30, -5, 12},  // a negative discount counts 0
    };
    bill.billDiscount = 10;
    bill.roundOff = 0.4;
    bill.paidAmount = 100;

    // Rice: CGST and SGST 16.20 each; Oil: 1.80 each.
    const DocumentSums sums = bill.sums();
    // Gross is 200 + 50 + 30 = 280, or 28000 paise. Discounts are 20 + 50 + 0 = 70, which leaves
    // 210 to tax, and the tax is 32.40 + 0 + 3.60 = 36. The bill discount of 10 is in none of
    // these sums.
    EXPECT_EQ(sums.subtotal.paise(), 28000);
    EXPECT_EQ(sums.discountTotal.paise(), 7000);
    EXPECT_EQ(sums.taxableTotal().paise(), 21000);
    EXPECT_EQ(sums.gstTotal().paise(), 3600);
    EXPECT_EQ(sums.cgst.paise(), 1800);
    EXPECT_EQ(sums.sgst.paise(), 1800);
    EXPECT_EQ(sums.igst.paise(), 0);
    // The bill discount comes off after tax and does not lower it: 210 + 36 - 10 + 0.40 = 236.40.
    // With 100 paid, 136.40 is due.
    EXPECT_EQ(bill.total().paise(), 23640);
    EXPECT_EQ(bill.dueAmount().paise(), 13640);

    // Between states the whole tax of 36 goes to IGST instead of being halved into CGST and SGST.
    bill.interState = true;
    EXPECT_EQ(bill.sums().cgst.paise(), 0);
    EXPECT_EQ(bill.sums().igst.paise(), 3600);
    bill.paidAmount = 500;
    // 500 paid against 236.40 is more than the total, and the due amount stops at 0 rather than
    // going negative.
    EXPECT_EQ(bill.dueAmount().paise(), 0);

    const QJsonObject body = billBody(bill);
    const QJsonArray lines = body["lineItems"].toArray();
    // The body sends discounts as applied, not as entered: 80 on a gross of 50 goes out as 50, and
    // -5 as 0.
    EXPECT_DOUBLE_EQ(lines[1].toObject()["discount"].toDouble(), 50);
    EXPECT_DOUBLE_EQ(lines[2].toObject()["discount"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(lines[0].toObject()["amount"].toDouble(), 180 + 32.4);
    EXPECT_TRUE(lines[0].toObject()["product"].isNull());
    EXPECT_EQ(lines[1].toObject()["product"].toString(), "p2");
    // The line discounts of 70 plus the bill discount of 10. readBill takes the lines' share off
    // again, so 80 - 70 gives back the same 10.
    EXPECT_DOUBLE_EQ(body["discountAmount"].toDouble(), 80);
    EXPECT_DOUBLE_EQ(body["totalAmount"].toDouble(), 236.4);

    // A negative gross leaves nothing to discount.
    EXPECT_EQ((BillLine{"Refund", std::nullopt, "unit", "", -1, 10, 5, 0}).appliedDiscount(), Money());
}

TEST_F(Records, BillWithoutGstSendsNoLineGst)
{
    const DemoBill bill =
        readBill(obj(R"({"gstAmount": 0, "lineItems": [{"quantity": 1, "rate": 100, "gstRate": 18}]})"), false);
    EXPECT_FALSE(bill.includeGst);
    const QJsonObject line = billBody(bill)["lineItems"].toArray()[0].toObject();
    // With GST off the line sends a rate of 0, not the 18 it was read with, so its amount is the
    // bare 1 x 100.
    EXPECT_EQ(line["gstRate"].toDouble(), 0);
    EXPECT_EQ(line["gstAmount"].toDouble(), 0);
    EXPECT_EQ(line["amount"].toDouble(), 100);
}

TEST_F(Records, BillBodyPartyKeyTypeAndDates)
{
    DemoBill bill;
    bill.number = "MN-2026-002";
    bill.status = "Partial";
    bill.customerGstin = "  27abcde1234f1z5 ";
    bill.paymentMode = "Bank Transfer";
    bill.date = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
    bill.payments = {BillPayment{20, QDateTime(QDate(2026, 3, 2), QTime(8, 0)), "Bank transfer", "part"}};
    QJsonObject body = billBody(bill);
    // Without a party id neither party key is sent. The check uses contains because brackets on a
    // non-const QJsonObject add a missing key with a null value.
    EXPECT_FALSE(body.contains("customer"));
    EXPECT_FALSE(body.contains("supplier"));
    EXPECT_EQ(body["billType"].toString(), "invoice");
    // Labels turn back into the service's words, in small letters and with underscores for spaces,
    // the reverse of what readBill does.
    EXPECT_EQ(body["status"].toString(), "partial");
    EXPECT_EQ(body["customerGstin"].toString(), "27ABCDE1234F1Z5");
    EXPECT_EQ(body["paymentMode"].toString(), "bank_transfer");
    EXPECT_EQ(body["billDate"].toString(), "2026-03-01T09:30:00.000");
    EXPECT_TRUE(body["dueDate"].isNull());
    EXPECT_TRUE(body.contains("validUntil"));
    EXPECT_EQ(body["payments"].toArray()[0].toObject()["method"].toString(), "bank_transfer");

    bill.partyId = "p1";
    // With no raw object to go by, the party id goes under "customer".
    EXPECT_EQ(billBody(bill)["customer"].toString(), "p1");
    // For a bill that came as a purchase from a supplier, the id moves to "supplier", where the
    // current p1 replaces the stored "old", and the bill type is kept.
    bill.raw = obj(R"({"supplier": "old", "billType": "purchase"})");
    body = billBody(bill);
    EXPECT_EQ(body["supplier"].toString(), "p1");
    EXPECT_FALSE(body.contains("customer"));
    EXPECT_EQ(body["billType"].toString(), "purchase");
}

TEST_F(Records, ProductsReadPriceFallbackAndThresholds)
{
    const Product p = readProduct(obj(R"({"_id": "x", "rate": 45, "stock": 7.9, "barcode": 890123})"));
    // Without a price the rate is used; when both are there, as in the 10 and 45 below, price
    // wins. A stock of 7.9 loses its fraction and gives 7.
    EXPECT_EQ(p.price, 45);
    EXPECT_EQ(p.stock, 7);
    EXPECT_EQ(p.lowStockAt, 0);
    EXPECT_EQ(p.barcode, "890123");
    EXPECT_EQ(readProduct(obj(R"({"price": 10, "rate": 45, "lowStockAlert": 3})")).price, 10);
    // The constructor's threshold is 10 when none is given, while the reader gives 0 for a product
    // that sent none.
    EXPECT_EQ(Product("Grocery", "1", "Rice", 50, 2).lowStockAt, 10);

    Product edited("Grocery", "1", "Rice", 50, 2, 5, "  ABC-1 ");
    edited.raw = obj(R"({"imageUrl": "http://x/y.png", "barcode": "OLD"})");
    // Three sources meet in this body: raw gives imageUrl, the second argument gives unit, and the
    // product's own fields win over both, so the trimmed "ABC-1" replaces "OLD" and null.
    QJsonObject body = productBody(edited, obj(R"({"unit": "kg", "barcode": null})"));
    EXPECT_EQ(body["imageUrl"].toString(), "http://x/y.png");
    EXPECT_EQ(body["unit"].toString(), "kg");
    EXPECT_EQ(body["barcode"].toString(), "ABC-1");
    EXPECT_EQ(body["rate"].toDouble(), 50);
    EXPECT_EQ(body["lowStockAlert"].toInteger(), 5);
    // A barcode of blanks is sent as null; the "OLD" in raw must not come back.
    edited.barcode = " ";
    EXPECT_TRUE(productBody(edited, obj(R"({"barcode": null})"))["barcode"].isNull());
}

TEST_F(Records, MovementsRemindersDefaultersAndPayments)
{
    const StockMovement out = readMovement(obj(R"({"product": {"_id": "p1"}, "type": "out", "quantity": 5,
        "reason": "damage_in_transit"})"));
    EXPECT_EQ(out.productId, "p1");
    // The service sends a direction and a plain quantity; the record keeps one signed number, so 5
    // with "out" becomes -5.
    EXPECT_EQ(out.quantity, -5);
    EXPECT_EQ(out.reason, "Damage in transit");
    EXPECT_EQ(readMovement(obj(R"({"type": "in", "quantity": 2.9})")).quantity, 2);

    const DemoReminder cancelled = readReminder(obj(R"({"status": "cancelled", "title": "Pay up", "message": null})"));
    // A cancelled reminder counts as done, a failed one does not. The body goes by done, so this
    // one is sent as "sent".
    EXPECT_TRUE(cancelled.done);
    EXPECT_EQ(cancelled.message, "Pay up");
    EXPECT_EQ(reminderBody(cancelled, QJsonObject())["status"].toString(), "sent");
    EXPECT_EQ(reminderBody(DemoReminder(), QJsonObject())["title"].toString(), "Payment reminder");
    EXPECT_FALSE(readReminder(obj(R"({"status": "failed"})")).done);

    DemoDefaulter d = readDefaulter(obj(R"({"customer": {"_id": "c1"}, "status": "legal", "severity": "high",
        "daysOverdue": "40.7", "reason": "Bounced cheque"})"));
    EXPECT_EQ(d.partyId, "c1");
    EXPECT_EQ(d.status, "Legal");
    EXPECT_EQ(d.severity, "High");
    EXPECT_EQ(d.daysOverdue, 40);
    d.status = "Resolved";
    const QJsonObject body = defaulterBody(d);
    // "Resolved" has a word of its own, "settled". Changing to small letters, which is enough for
    // the severity, would give "resolved".
    EXPECT_EQ(body["status"].toString(), "settled");
    EXPECT_EQ(body["severity"].toString(), "high");
    EXPECT_EQ(body["customer"].toString(), "c1");
    EXPECT_EQ(body["reason"].toString(), "Bounced cheque");

    const DemoPayment scheduled = readPayment(obj(R"({"status": "pending", "scheduledAt": "2026-04-01T10:00:00",
        "createdAt": "2026-03-01T10:00:00", "type": "received", "paymentMode": "upi", "transaction": "t1"})"));
    // A pending payment with a scheduled time is labelled "Scheduled" and takes that time as its
    // date. Without one it stays "Pending" and paidAt is used, and createdAt comes after both.
    EXPECT_EQ(scheduled.status, "Scheduled");
    EXPECT_EQ(scheduled.date, QDateTime(QDate(2026, 4, 1), QTime(10, 0)));
    EXPECT_EQ(scheduled.direction, "Received");
    EXPECT_EQ(scheduled.mode, "UPI");
    EXPECT_EQ(scheduled.ledgerEntryId, QString("t1"));
    const DemoPayment pending = readPayment(obj(R"({"status": "pending", "scheduledAt": null,
        "paidAt": "2026-05-01T10:00:00", "createdAt": "2026-03-01T10:00:00"})"));
    EXPECT_EQ(pending.status, "Pending");
    EXPECT_EQ(pending.date, QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
    EXPECT_EQ(readPayment(obj(R"({"createdAt": "2026-03-01T10:00:00"})")).date,
              QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
}

TEST_F(Records, PartyBodyKeepsOrReplacesTheStoredAddress)
{
    Party p = readParty(obj(R"({"_id": "p1", "name": "Asha", "phone": "+91 98765-43210",
        "address": {"line1": "Shop 4", "city": "Nashik", "state": "MH", "landmark": "near temple"}})"),
                        PartyKind::customer);
    QJsonObject body = partyBody(p);
    EXPECT_EQ(body["phone"].toString(), "919876543210");
    // The address wasn't edited, so the stored object goes out whole, including the landmark.
    EXPECT_EQ(body["address"].toObject(), p.raw["address"].toObject());
    EXPECT_TRUE(body.contains("aadhaar"));
    EXPECT_FALSE(body.contains("contactPerson"));

    // An edited one-line address replaces every part and reads back exactly as typed, however
    // often it is saved.
    p.address = "Plot 9, Satpur";
    // The first round sends the edit; the later ones send a party whose address is unchanged since
    // it was read. If the old city and state stayed, the text would grow to "Plot 9, Satpur,
    // Nashik, MH".
    for (int round = 0; round < 3; ++round) {
        body = partyBody(p);
        QJsonObject saved = p.raw;
        saved["address"] = body["address"];
        p = readParty(saved, PartyKind::customer);
        EXPECT_EQ(p.address, "Plot 9, Satpur");
    }
    // The landmark is not part of the one-line text, so an edit of that text must leave it in
    // place.
    EXPECT_EQ(body["address"].toObject()["landmark"].toString(), "near temple");

    // An address the service keeps as plain text survives an unchanged save.
    Party plain = readParty(obj(R"({"address": "Main bazaar, Nashik"})"), PartyKind::customer);
    EXPECT_EQ(plain.address, "Main bazaar, Nashik");
    EXPECT_EQ(json::address(partyBody(plain)["address"]), "Main bazaar, Nashik");

    Party supplier(PartyKind::supplier);
    supplier.contactPerson = "Ravi";
    body = partyBody(supplier);
    EXPECT_EQ(body["contactPerson"].toString(), "Ravi");
    EXPECT_FALSE(body.contains("aadhaar"));
    EXPECT_EQ(body["openingBalanceType"].toString(), "debit");
    EXPECT_EQ(body["address"].toObject(), QJsonObject());
}

TEST_F(Records, EntryBodyKeepsDetailsFromRaw)
{
    LedgerEntry plain(QDateTime(QDate(2026, 3, 1), QTime(9, 0)), "100", true, "tea", "p1", 80);
    const QJsonObject ref = obj(R"({"partyId": "p1", "partyType": "customer", "name": "Asha", "phone": "1"})");
    QJsonObject body = entryBody(plain, ref);
    EXPECT_EQ(body["party"].toObject(), ref);
    EXPECT_EQ(body["type"].toString(), "debit");
    EXPECT_EQ(body["category"].toString(), "simple");
    EXPECT_EQ(body["amount"].toDouble(), 80);
    EXPECT_EQ(body["subtotal"].toDouble(), 80);
    EXPECT_EQ(body["remark"].toString(), "tea");
    EXPECT_EQ(body["transactionDate"].toString(), "2026-03-01T09:00:00.000");
    EXPECT_EQ(body["lineItems"].toArray(), QJsonArray());

    // With lines the category becomes "itemized" and the remark comes from "extra", not from the
    // note "summary". The line amount is 2 x 50 = 100, whatever the entry's total of 118.
    LedgerEntry itemized(plain.date, "101", false, "summary", "p1", 118, {ItemizedLine{"Soap", 2, 50}}, "extra");
    body = entryBody(itemized, ref);
    EXPECT_EQ(body["type"].toString(), "credit");
    EXPECT_EQ(body["category"].toString(), "itemized");
    EXPECT_EQ(body["remark"].toString(), "extra");
    EXPECT_EQ(body["lineItems"].toArray()[0].toObject()["amount"].toDouble(), 100);

    // Details in raw win over what the entry would work out: the category, the amount before tax
    // and the stored lines stay, while totalAmount still comes from the entry's 118.
    itemized.raw = obj(R"({"category": "gst", "amount": 100, "subtotal": 100, "gstRate": 18,
        "lineItems": [{"name": "kept"}], "paymentMode": "upi"})");
    body = entryBody(itemized, ref);
    EXPECT_EQ(body["category"].toString(), "gst");
    EXPECT_EQ(body["amount"].toDouble(), 100);
    EXPECT_EQ(body["totalAmount"].toDouble(), 118);
    EXPECT_EQ(body["gstRate"].toDouble(), 18);
    EXPECT_EQ(body["paymentMode"].toString(), "upi");
    EXPECT_EQ(body["lineItems"].toArray()[0].toObject()["name"].toString(), "kept");
}

}  // namespace
