/*
 * Tests the ledger that PartyStore builds for a party from stored entries and completed payments,
 * and the figures read from it: running balances, totals, status, statement text and reminder. The
 * Ledger fixture loads one small shop, and its tests only read it, so the same amounts recur:
 * Asha's 340 is reached through the running balances, the store's own balance, the statement and
 * the reminder. A second fixture brings its own lists and covers what is filtered and sorted per
 * party: bills with estimates, reminders, unpaid amounts and defaulters.
 */
#include "rules_fixture.h"
#include "state/party_store.h"

namespace {

using namespace rules_test;

// Shared data in which the parties stand for different cases: c1 has a mixture of entries and
// payments, c2 nothing, c3 only payments that did not complete, c4 only an opening balance, c5 an
// entry and its reversal, s1 a lone payment. Changing one counted amount of c1 shifts the expected
// figures in several tests.
class Ledger : public StoreFixture {
protected:
    // The base set-up runs first, then the lists are given, and load() comes last so that the
    // store is filled from them.
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The opening 100 of c1 is of type credit, which adds to what a customer owes; the 500 of
        // c4 is debit and counts the other way. c3 has an explicit balance of 0 where c2 has no
        // balance field, yet both must come out as new parties.
        setList("/customers", arr(R"([
            {"_id": "c1", "name": "Asha", "phone": "9876543210", "openingBalance": 100, "openingBalanceType": "credit"},
            {"_id": "c2", "name": "Bela", "phone": "9000000002"},
            {"_id": "c3", "name": "Chetan", "phone": "9000000003", "balance": 0},
            {"_id": "c4", "name": "Dev", "phone": "9000000004", "openingBalance": 500, "openingBalanceType": "debit"},
            {"_id": "c5", "name": "Esha", "phone": "9000000005"}
        ])"));
        setList("/suppliers", arr(R"([{"_id": "s1", "name": "Mill", "phone": "9000000009"}])"));
        // e1 and e2 share a date; e1 comes first in the list.
        setList("/transactions", arr(R"([
            {"_id": "e1", "party": {"partyId": "c1"}, "type": "debit", "totalAmount": 500,
             "transactionDate": "2026-01-20T10:00:00", "remark": "Rice and dal\nsecond line"},
            {"_id": "e2", "party": {"partyId": "c1"}, "type": "credit", "totalAmount": 200,
             "transactionDate": "2026-01-20T10:00:00", "remark": "  "},
            {"_id": "e3", "party": {"partyId": "c1"}, "type": "debit", "totalAmount": 50,
             "transactionDate": "2026-01-05T10:00:00"},
            {"_id": "e4", "party": {"partyId": "c5"}, "type": "debit", "totalAmount": 80,
             "transactionDate": "2026-01-03T10:00:00"},
            {"_id": "e5", "party": {"partyId": "c5"}, "type": "credit", "totalAmount": 80,
             "transactionDate": "2026-01-04T10:00:00"}
        ])"));
        // p1 names no entry, p2 names the stored e3, and p3 names one that is not in the list:
        // three ways a payment can relate to the entries. The pending p4 has an amount of 999, so
        // counting it by mistake would shift the balance of c1 far from 340.
        setList("/payments", arr(R"([
            {"_id": "p1", "party": {"partyId": "c1"}, "amount": 100, "type": "received", "paymentMode": "bank_transfer",
             "status": "completed", "paidAt": "2026-01-12T09:00:00", "referenceNo": "UTR1", "notes": "NEFT"},
            {"_id": "p2", "party": {"partyId": "c1"}, "amount": 50, "type": "received", "status": "completed",
             "paidAt": "2026-01-05T10:00:00", "transaction": "e3"},
            {"_id": "p3", "party": {"partyId": "c1"}, "amount": 30, "type": "received", "status": "completed",
             "paidAt": "2026-01-11T09:00:00", "transaction": "gone"},
            {"_id": "p4", "party": {"partyId": "c1"}, "amount": 999, "type": "received", "status": "pending",
             "scheduledAt": "2026-01-14T09:00:00"},
            {"_id": "p5", "party": {"partyId": "s1"}, "amount": 70, "type": "paid", "status": "completed",
             "paidAt": "2026-01-09T09:00:00"},
            {"_id": "p6", "party": {"partyId": "c1"}, "amount": 20, "type": "paid", "status": "completed",
             "paidAt": "2026-01-13T09:00:00"},
            {"_id": "p7", "party": {"partyId": "nobody"}, "amount": 5, "type": "paid", "status": "completed",
             "paidAt": "2026-01-13T09:00:00"},
            {"_id": "p8", "party": {"partyId": "c3"}, "amount": 40, "type": "received", "status": "failed",
             "paidAt": "2026-01-13T09:00:00"},
            {"_id": "p9", "party": {"partyId": "c3"}, "amount": 40, "type": "received", "status": "refunded",
             "paidAt": "2026-01-13T09:00:00"}
        ])"));
        load();
    }

    // Keeps the order of the entries, so a comparison with an expected list checks the sorting as
    // well as the membership.
    QStringList ids(const QList<EntryPtr>& entries) const
    {
        QStringList result;
        for (const EntryPtr& entry : entries)
            result.append(entry->id);
        return result;
    }
    // The result of the lookup is dereferenced without a check, so id must name a party that
    // SetUp() has loaded.
    const Party& party(const char* id) const { return *store->partyFor(QString::fromLatin1(id)); }
};

// A payment that is merged in gets the id "payment:" plus its own id and follows the stored
// entries. The payments stay in list order here, although p1 is of 12 January and p3 of the 11th:
// sorting by date belongs to entriesOf().
TEST_F(Ledger, MergedLedgerAddsCompletedPaymentsWithoutTheirOwnEntry)
{
    const QList<EntryPtr> merged = PartyStore::ledgerEntries(*store);
    // p2's entry is stored; p3 names an entry that is gone; p4, p8, p9 are not completed.
    EXPECT_EQ(ids(merged),
              (QStringList{"e1", "e2", "e3", "e4", "e5", "payment:p1", "payment:p3", "payment:p5", "payment:p6",
                           "payment:p7"}));
    // The five stored entries take the indexes 0 to 4, so index 5 is the first merged payment.
    // Adding an entry to the fixture moves it.
    const LedgerEntry& p1 = *merged[5];
    EXPECT_EQ(p1.partyId, QStringLiteral("c1"));
    EXPECT_EQ(p1.amount, 100);
    EXPECT_EQ(p1.note, QStringLiteral("NEFT"));
    EXPECT_EQ(p1.date, QDateTime(QDate(2026, 1, 12), QTime(9, 0)));
    // The raw object of a merged payment names its source and the payment's id, so it can be told
    // from a stored entry. The type "received" appears here as the direction "Received", and the
    // amount of 100 as the subtotal.
    EXPECT_EQ(p1.raw, obj(R"({"source": "payment", "paymentId": "p1", "direction": "Received",
        "paymentMode": "bank_transfer", "referenceNo": "UTR1", "subtotal": 100, "category": "simple"})"));

    // An id that is not found is reported as a failure of its own; the false returned after it
    // would otherwise satisfy the EXPECT_FALSE checks below. p6 and p7 are both of type "paid",
    // yet only p6 increases, so the direction depends on the party as well as on the payment's
    // type.
    auto increases = [&](const char* id) {
        for (const EntryPtr& entry : merged) {
            if (entry->id == QString::fromLatin1(id))
                return entry->increases;
        }
        ADD_FAILURE() << id;
        return false;
    };
    EXPECT_FALSE(increases("payment:p1"));  // received from a customer
    EXPECT_FALSE(increases("payment:p5"));  // paid to a supplier
    EXPECT_TRUE(increases("payment:p6"));  // paid to a customer
    EXPECT_FALSE(increases("payment:p7"));  // party not in the store
    // Nothing of the merged ledger is stored.
    EXPECT_EQ(store->entries().size(), 5);
}

TEST_F(Ledger, EntriesAndRunningBalancesAgreeOnTheTopRow)
{
    // Newest first: the 20th, 13th, 12th, 11th and 5th of January. e1 and e2 have the same time
    // and keep their list order, so e1 is the top row.
    const QList<EntryPtr> entries = PartyStore::entriesOf(*store, QStringLiteral("c1"));
    EXPECT_EQ(ids(entries), (QStringList{"e1", "e2", "payment:p6", "payment:p1", "payment:p3", "e3"}));

    // The balances are built from the oldest entry up to the newest and looked up by entry id.
    // Entries with the same date must be taken in the reverse of the display order; otherwise the
    // final balance would stand beside e2 and not beside the top row, e1.
    const QHash<QString, double> balances = PartyStore::runningBalances(*store, party("c1"));
    // From the opening 100: e3 +50, p3 -30, p1 -100, p6 +20, then the same-date pair in reverse: e2 -200, e1 +500.
    EXPECT_DOUBLE_EQ(balances.value("e3"), 150);
    EXPECT_DOUBLE_EQ(balances.value("payment:p3"), 120);
    EXPECT_DOUBLE_EQ(balances.value("payment:p1"), 20);
    EXPECT_DOUBLE_EQ(balances.value("payment:p6"), 40);
    EXPECT_DOUBLE_EQ(balances.value("e2"), -160);
    EXPECT_DOUBLE_EQ(balances.value("e1"), 340);
    // One balance for each of the six entries; the opening balance has no row of its own.
    EXPECT_EQ(balances.size(), 6);

    // Increasing: 500 + 50 + 20 = 570. Reducing: 200 + 100 + 30 = 330. The opening 100 is in
    // neither total, so the balance is 100 + 570 - 330 = 340.
    EXPECT_DOUBLE_EQ(PartyStore::totalIncreasing(*store, "c1"), 570);
    EXPECT_DOUBLE_EQ(PartyStore::totalReducing(*store, "c1"), 330);
    EXPECT_DOUBLE_EQ(PartyStore::totalReducing(*store, "s1"), 70);
}

// The balance is the merged ledger's: a completed payment counts once, through its stored entry
// (p2 through e3) or, when that is not stored, as itself (p1 without one, p3 naming one gone).
TEST_F(Ledger, TheBalanceCountsEachCompletedPaymentOnce)
{
    // 100 + 500 - 200 + 50 (e3, p2's) - 100 (p1) - 30 (p3) + 20 (p6).
    EXPECT_DOUBLE_EQ(store->balanceFor("c1"), 340);
    // Paying a supplier reduces the balance, and s1 has no opening amount or purchase to set
    // against the 70, so the result is below zero.
    EXPECT_DOUBLE_EQ(store->balanceFor("s1"), -70);
    EXPECT_DOUBLE_EQ(store->balanceFor("c5"), 0);
    // Equal to the running balance beside the party's newest entry.
    EXPECT_DOUBLE_EQ(PartyStore::runningBalances(*store, party("c1")).value("e1"), store->balanceFor("c1"));
}

// The balance alone does not decide the status: c2, c3 and c5 all stand at 0, and only the
// presence of recorded transactions separates settled from fresh.
TEST_F(Ledger, StatusFollowsTheBalance)
{
    EXPECT_EQ(PartyStore::statusOf(*store, party("c1")), PartyStatus::owed);  // 340, as the top row says
    EXPECT_EQ(PartyStore::statusOf(*store, party("c2")), PartyStatus::fresh);  // nothing at all
    EXPECT_EQ(PartyStore::statusOf(*store, party("c4")), PartyStatus::advance);  // opening the other way
    // The service's balance of 0; its payments are failed or refunded, so nothing was ever recorded.
    EXPECT_EQ(PartyStore::statusOf(*store, party("c3")), PartyStatus::fresh);
    // An entry and its reversal: back to 0, but settled rather than new.
    EXPECT_EQ(PartyStore::statusOf(*store, party("c5")), PartyStatus::settled);
    // A completed payment alone counts as a transaction.
    EXPECT_TRUE(PartyStore::hasTransactions(*store, "s1"));
    // Agrees with the fresh status above: a failed or refunded payment is no transaction.
    EXPECT_FALSE(PartyStore::hasTransactions(*store, "c3"));
}

TEST_F(Ledger, StatementTextListsEntriesNewestFirst)
{
    // Each row shows the date, the direction, the amount and the balance after that entry, in the
    // order of entriesOf(). Only the first line of a note is printed, so "second line" is missing
    // from e1, and the blank remark of e2 leaves no empty brackets. A negative balance has its
    // minus sign before the rupee sign.
    EXPECT_EQ(buildStatementText(*store, party("c1")),
              QStringLiteral("Account statement for Asha\n"
                             "Phone: 9876543210\n"
                             "Opening balance: \u20B9100 (You gave)\n"
                             "\n"
                             "20/01/2026  You gave  \u20B9500  ->  \u20B9340  (Rice and dal)\n"
                             "20/01/2026  You got  \u20B9200  ->  -\u20B9160\n"
                             "13/01/2026  You gave  \u20B920  ->  \u20B940\n"
                             "12/01/2026  You got  \u20B9100  ->  \u20B920  (NEFT)\n"
                             "11/01/2026  You got  \u20B930  ->  \u20B9120\n"
                             "05/01/2026  You gave  \u20B950  ->  \u20B9150\n"
                             "\n"
                             "Balance owed: \u20B9340\n"));

    // No entries: three header lines, two empty lines, the balance line.
    EXPECT_EQ(buildStatementText(*store, party("c4")),
              QStringLiteral("Account statement for Dev\n"
                             "Phone: 9000000004\n"
                             "Opening balance: \u20B9500 (You got)\n"
                             "\n"
                             "\n"
                             "Balance: \u20B9500\n"));
    // A supplier's entries read Purchase / Payment.
    EXPECT_TRUE(buildStatementText(*store, party("s1"))
                    .contains(QStringLiteral("09/01/2026  Payment  \u20B970  ->  -\u20B970\n")));
}

TEST_F(Ledger, ReminderMessageUsesTheBalanceInWholeRupees)
{
    EXPECT_EQ(
        reminderMessageFor(*store, party("c4")),
        QStringLiteral("Dear Dev ji, this is a payment reminder from Sharma Stores. Your outstanding amount of "
                       "\u20B9500 is overdue. Kindly arrange the payment at your earliest convenience. Thank you."));
    // The amount is the merged balance of 340, payments included, and is written without decimals.
    EXPECT_TRUE(reminderMessageFor(*store, party("c1")).contains(QStringLiteral("amount of \u20B9340 is overdue")));
}

// Adds nothing to StoreFixture, so a test here gives its own lists and then calls load() itself.
class PartyDocuments : public StoreFixture {};

TEST_F(PartyDocuments, BillsRemindersUnpaidAndActiveDefaulter)
{
    setList("/customers", arr(R"([{"_id": "c1", "name": "Asha"}, {"_id": "c2", "name": "Bela"}])"));
    // b2 has no totalAmount, so its total comes from its line: 300 less the 100 paid leaves 200.
    // The draft and the cancelled bill carry large amounts, and b6 belongs to c2; counting any of
    // them would move the sum away from 1250.
    const char* bills = R"([
        {"_id": "b1", "customer": "c1", "billNumber": "INV-2026-001", "billDate": "2026-01-02T10:00:00",
         "status": "sent", "totalAmount": 1000, "paidAmount": 0,
         "lineItems": [{"name": "A", "quantity": 1, "rate": 1000}]},
        {"_id": "b2", "customer": "c1", "billNumber": "INV-2026-002", "billDate": "2026-01-09T10:00:00",
         "status": "partial", "paidAmount": 100, "lineItems": [{"name": "A", "quantity": 1, "rate": 300}]},
        {"_id": "b3", "customer": "c1", "billNumber": "INV-2026-003", "billDate": "2026-01-05T10:00:00",
         "status": "overdue", "lineItems": [{"name": "A", "quantity": 1, "rate": 50}]},
        {"_id": "b4", "customer": "c1", "billNumber": "INV-2026-004", "billDate": "2026-01-06T10:00:00",
         "status": "draft", "lineItems": [{"name": "A", "quantity": 1, "rate": 7000}]},
        {"_id": "b5", "customer": "c1", "billNumber": "INV-2026-005", "billDate": "2026-01-07T10:00:00",
         "status": "cancelled", "lineItems": [{"name": "A", "quantity": 1, "rate": 9000}]},
        {"_id": "b6", "customer": "c2", "billNumber": "INV-2026-006", "billDate": "2026-01-07T10:00:00",
         "status": "sent", "lineItems": [{"name": "A", "quantity": 1, "rate": 80}]}
    ])";
    setList("/bills", arr(bills));
    setList("/estimates", arr(R"([
        {"_id": "q1", "customer": "c1", "estimateNumber": "EST-2026-001", "estimateDate": "2026-01-03T10:00:00",
         "status": "sent", "lineItems": [{"name": "A", "quantity": 1, "rate": 400}]}
    ])"));
    setList("/reminders", arr(R"([
        {"_id": "r1", "party": {"partyId": "c1"}, "scheduledAt": "2026-02-10T10:00:00", "message": "late"},
        {"_id": "r2", "party": {"partyId": "c2"}, "scheduledAt": "2026-02-01T10:00:00", "message": "other"},
        {"_id": "r3", "party": {"partyId": "c1"}, "scheduledAt": "2026-02-01T10:00:00", "message": "early"}
    ])"));
    setList("/defaulters", arr(R"([
        {"_id": "d1", "customer": "c1", "status": "settled"},
        {"_id": "d2", "customer": "c1", "status": "active"},
        {"_id": "d3", "customer": "c1", "status": "active"}
    ])"));
    load();

    QStringList billIds;
    for (const BillPtr& bill : PartyStore::billsOf(*store, "c1"))
        billIds.append(bill->id);
    // Bills and estimates share one list, newest first: 9, 7, 6, 5, 3 and 2 January, with the
    // estimate q1 in its place by date. Drafts and cancelled bills are listed here even though the
    // unpaid sum leaves them out.
    EXPECT_EQ(billIds, (QStringList{"b2", "b5", "b4", "b3", "q1", "b1"}));

    QStringList reminderIds;
    for (const ReminderPtr& reminder : PartyStore::remindersOf(*store, "c1"))
        reminderIds.append(reminder->id);
    // Reminders run the other way from bills, with the earliest scheduled first: r3 on 1 February,
    // then r1 on the 10th.
    EXPECT_EQ(reminderIds, (QStringList{"r3", "r1"}));

    // Sent 1000 + Partial 200 + Overdue 50; drafts, cancelled bills and estimates do not count.
    EXPECT_DOUBLE_EQ(PartyStore::unpaidBillsOf(*store, "c1"), 1250);

    const DefaulterPtr active = PartyStore::activeDefaulterOf(*store, "c1");
    // Must be an ASSERT, because the next line dereferences the pointer.
    ASSERT_TRUE(active);
    // d1 is settled and passed over; of the two active records the first in the list is taken.
    EXPECT_EQ(active->id, QStringLiteral("d2"));
    EXPECT_EQ(PartyStore::activeDefaulterOf(*store, "c2"), nullptr);
}

}  // namespace
