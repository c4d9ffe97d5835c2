#pragma once

#include "state/records.h"

#include <QString>

class DemoStore;

namespace transactions {

// "Asha Stores — ₹1,200", "Unknown — ₹500" for a party the store no longer holds.
QString transactionShareSubtitle(const DemoStore& store, const LedgerEntry& entry);

}  // namespace transactions
