#pragma once

#include "state/records.h"
#include "state/tx_meta.h"

#include <QString>

class DemoStore;

// The details of a ledger entry, read from its JSON or, for an entry not yet saved, from its
// item lines and the payment linked to it.
class TxMetaStore {
public:
    static TxMeta of(const DemoStore& store, const LedgerEntry& entry);
    // An entry not yet saved, given the payment linked to it (the store's first, if any).
    static TxMeta ofUnsaved(const LedgerEntry& entry, const DemoPayment* linked);
};

// The entry's party is in the store and is a supplier.
bool isSupplierEntry(const DemoStore& store, const LedgerEntry& entry);
// "You Got" / "You Gave" for a customer (or a party not in the store), "Payment" / "Purchase"
// for a supplier.
QString directionLabel(const DemoStore& store, const LedgerEntry& entry);
// The share text: verb, party, amount, and the user's note on its own line.
QString receiptText(const DemoStore& store, const LedgerEntry& entry);
