#pragma once

#include "state/party_store.h"
#include "state/records.h"

#include <QSet>
#include <QString>

class DemoStore;

// The merged ledger of PartyStore::ledgerEntries (the stored entries, then each completed payment
// that has no stored entry of its own), read without building it: asking PartyStore per party
// copies every entry and scans them all for each linked payment.
namespace parties {

// Whether a payment counts in the merged ledger when its linked entry (if any) is not stored.
bool countsAsEntry(const DemoPayment& payment);

// Of `ids`, those that name a stored entry; one scan, skipped when `ids` is empty.
QSet<QString> storedEntryIds(const DemoStore& store, const QSet<QString>& ids);
QSet<QString> storedEntryIds(const QList<EntryPtr>& entries, const QSet<QString>& ids);

// What the ledger page shows of one party's merged ledger, from one pass.
struct LedgerFigures {
    int entries = 0;
    Money increasing;  // PartyStore::totalIncreasing
    Money reducing;  // PartyStore::totalReducing
};
LedgerFigures ledgerFigures(const DemoStore& store, const Party& party);

// PartyStore::statusOf from a balance and whether the party has any entry.
PartyStatus statusFor(double balance, bool hasEntries);

}  // namespace parties
