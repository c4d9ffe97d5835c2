#pragma once

#include "state/party_store.h"
#include "state/records.h"

#include <functional>

class DemoStore;

namespace parties {

// Walks the merged ledger of PartyStore::ledgerEntries without building it: every stored entry in
// order, then each completed payment that has no stored entry of its own (such a payment stands
// for an entry of its party, dated and sized as the payment). One pass with a set of the stored
// ids, where asking PartyStore per party would scan every entry for every payment.
void walkLedger(const DemoStore& store, const std::function<void(const LedgerEntry&)>& onEntry,
                const std::function<void(const DemoPayment&)>& onPayment);

// What the ledger page shows of one party's merged ledger, from one walk.
struct LedgerFigures {
    int entries = 0;
    double increasing = 0;  // PartyStore::totalIncreasing
    double reducing = 0;    // PartyStore::totalReducing
};
LedgerFigures ledgerFigures(const DemoStore& store, const Party& party);

// PartyStore::statusOf from a balance and whether the party has any entry.
PartyStatus statusFor(double balance, bool hasEntries);

}  // namespace parties
