#pragma once

#include "state/records.h"

#include <QHash>
#include <QList>
#include <QString>

class DemoStore;
struct LedgerSource;

enum class PartyStatus { owed, advance, settled, fresh };

// The ledger rules on the store: what a shopkeeper reads per customer or supplier. Nothing is
// kept: every call reads the store's current lists afresh.
class PartyStore {
public:
    // The stored entries, then one entry for each completed payment that has no stored entry of
    // its own (id "payment:<payment id>", raw "source" = "payment"). Those are never stored.
    static QList<EntryPtr> ledgerEntries(const DemoStore& store);
    // The same of lists taken from the store, off the window's thread.
    static QList<EntryPtr> ledgerEntries(const LedgerSource& ledger);
    // The payment that names a stored entry as its own (the service made the entry for it, and
    // deletes it only with the payment); null for any other entry.
    static PaymentPtr paymentOfEntry(const DemoStore& store, const QString& entryId);
    // The same for every entry at once: entry id -> its payment.
    static QHash<QString, PaymentPtr> paymentsByEntry(const DemoStore& store);
    // Newest first; entries of the same date in merged-ledger order.
    static QList<EntryPtr> entriesOf(const DemoStore& store, const QString& partyId);
    // Entry id -> the balance after that entry. Same-date entries apply in the reverse of the
    // display order, so the balance beside the top row is the final one.
    static QHash<QString, double> runningBalances(const DemoStore& store, const Party& party);
    static double totalIncreasing(const DemoStore& store, const QString& partyId);
    static double totalReducing(const DemoStore& store, const QString& partyId);
    static PartyStatus statusOf(const DemoStore& store, const Party& party);
    static bool hasTransactions(const DemoStore& store, const QString& partyId);
    // Bills and estimates, newest first.
    static QList<BillPtr> billsOf(const DemoStore& store, const QString& partyId);
    // Earliest scheduled first.
    static QList<ReminderPtr> remindersOf(const DemoStore& store, const QString& partyId);
    // The due amounts of the party's open bills ("Sent", "Partial", "Overdue").
    static double unpaidBillsOf(const DemoStore& store, const QString& partyId);
    // The first report in status "Active", or null.
    static DefaulterPtr activeDefaulterOf(const DemoStore& store, const QString& partyId);
};

// The plain-text account statement; every line ends with a line feed.
QString buildStatementText(const DemoStore& store, const Party& party);
// Whether the party owes what a payment reminder built from its balance would ask for: only
// while the balance is above 0, what a customer's page shows as "Total outstanding balance". At 0
// or below (an advance) that reminder would tell a customer who owes nothing that they owe, so
// it is not made.
bool hasBalanceToRemind(const DemoStore& store, const Party& party);
// The payment reminder message of the party's balance, in whole rupees; made only while
// hasBalanceToRemind, when the balance is the amount owed.
QString reminderMessageFor(const DemoStore& store, const Party& party);
