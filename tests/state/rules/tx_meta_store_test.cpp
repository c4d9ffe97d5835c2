/*
 * Checks how a ledger entry's details are put together from its JSON, its item lines or a linked
 * payment, and how labels and receipt texts depend on the party. The store is loaded once with a
 * customer, a supplier and a payment; the entries are built by hand and never added to it. Each
 * check passes the store and an entry to a function and compares the result.
 */
#include "rules_fixture.h"
#include "state/tx_meta_store.h"

namespace {

using namespace rules_test;

class TxMetaStoreTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        setList("/customers", arr(R"([{"_id": "c1", "name": "Asha"}])"));
        setList("/suppliers", arr(R"([{"_id": "s1", "name": "Mill"}])"));
        // The "transaction" value is the link: it matches the id "local-7" that entry() gives to
        // its records.
        setList("/payments", arr(R"([
            {"_id": "p1", "party": {"partyId": "c1"}, "amount": 90, "type": "received", "paymentMode": "bank_transfer",
             "status": "completed", "referenceNo": "UTR9", "transaction": "local-7"}
        ])"));
        load();
    }

    static LedgerEntry entry(const char* partyId, bool increases, double amount, QString note = {})
    {
        return LedgerEntry(QDateTime(QDate(2026, 1, 5), QTime(9, 0)), QStringLiteral("local-7"), increases,
                           std::move(note), QString::fromLatin1(partyId), amount);
    }
};

TEST_F(TxMetaStoreTest, UnsavedEntryTakesItsLinesAndLinkedPayment)
{
    LedgerEntry local = entry("c1", false, 90);
    // Each line is rounded to paise before adding: 3 * 33.333 = 99.999 becomes 100.00, and with 10
    // the subtotal is 110, not 109.999.
    local.itemLines = {ItemizedLine{QStringLiteral("Soap"), 3, 33.333}, ItemizedLine{QStringLiteral("Oil"), 1, 10}};
    const TxMeta meta = TxMetaStore::of(*store, local);
    EXPECT_EQ(meta.category, TxCategory::itemized);
    EXPECT_DOUBLE_EQ(meta.subtotal, 110);  // 100.00 + 10.00
    ASSERT_EQ(meta.lines.size(), 2);
    // The unit price stays unrounded; the "unit" text and the closing zero are defaults, as an
    // item line has no such values.
    EXPECT_EQ(meta.lines[0], (TxLine{std::nullopt, QStringLiteral("Soap"), 3, 33.333, QStringLiteral("unit"), 0}));
    // The payment's own spelling, not the transaction form's "Bank Transfer".
    EXPECT_EQ(meta.paymentMode, QStringLiteral("Bank transfer"));
    EXPECT_EQ(meta.referenceNo, QStringLiteral("UTR9"));

    LedgerEntry plain = entry("c1", true, 75);
    // A different id breaks the link to the payment, so the mode falls back to "Cash" with no
    // reference.
    plain.id = QStringLiteral("local-8");
    const TxMeta simple = TxMetaStore::of(*store, plain);
    EXPECT_EQ(simple.category, TxCategory::simple);
    EXPECT_DOUBLE_EQ(simple.subtotal, 75);
    EXPECT_EQ(simple.paymentMode, QStringLiteral("Cash"));
    EXPECT_TRUE(simple.referenceNo.isEmpty());

    // A saved entry reads its JSON and ignores the linked payment.
    LedgerEntry saved = entry("c1", false, 90);
    saved.raw = obj(R"({"paymentMode": "cheque", "category": "gst", "gstRate": 18, "subtotal": 1000})");
    const TxMeta fromJson = TxMetaStore::of(*store, saved);
    EXPECT_EQ(fromJson.paymentMode, QStringLiteral("Cheque"));
    // The total comes from the JSON, not from the entry's amount of 90: 1000 plus 18% is 1180
    // rupees, or 118000 paise.
    EXPECT_EQ(fromJson.total().paise(), 118000);
}

TEST_F(TxMetaStoreTest, LabelsAndReceiptTextFollowTheParty)
{
    const LedgerEntry supplierPaid = entry("s1", false, 250, QStringLiteral("cash"));
    EXPECT_TRUE(isSupplierEntry(*store, supplierPaid));
    EXPECT_EQ(directionLabel(*store, supplierPaid), QStringLiteral("Payment"));
    // A note follows on its own line; the purchase below has none, so its text ends at the amount.
    EXPECT_EQ(receiptText(*store, supplierPaid), QStringLiteral("Payment made to Mill: \u20B9250\ncash"));

    const LedgerEntry purchase = entry("s1", true, 1200.5);
    EXPECT_EQ(directionLabel(*store, purchase), QStringLiteral("Purchase"));
    EXPECT_EQ(receiptText(*store, purchase), QStringLiteral("Purchase from Mill: \u20B91,200.50"));

    const LedgerEntry got = entry("c1", false, 90);
    EXPECT_FALSE(isSupplierEntry(*store, got));
    EXPECT_EQ(directionLabel(*store, got), QStringLiteral("You Got"));
    EXPECT_EQ(receiptText(*store, got), QStringLiteral("Payment received from Asha: \u20B990"));

    // A party missing from the store reads as a customer named "Unknown".
    LedgerEntry gave = entry("gone", true, 40);
    // The item lines inside the note are dropped, and just the text after "Note: " reaches the
    // receipt.
    gave.note = QStringLiteral("Itemized transaction\nTea \u00B7 1 \u00D7 \u20B940 = \u20B940\nNote: weekly");
    EXPECT_EQ(directionLabel(*store, gave), QStringLiteral("You Gave"));
    EXPECT_EQ(receiptText(*store, gave), QStringLiteral("Credit given to Unknown: \u20B940\nweekly"));
}

}  // namespace
