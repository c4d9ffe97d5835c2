#pragma once

#include "state/records.h"

// The billing rules on the store's documents.
class BillingStore {
public:
    // The paid-status rule, in memory (no save): Cancelled stays; paid within half a paisa of a
    // total above 0 is Paid; anything paid is Partial; nothing paid turns Paid or Partial to Sent.
    static void syncBillStatus(DemoBill& bill);
};
