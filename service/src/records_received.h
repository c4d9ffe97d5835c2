#pragma once

// What a bill has received (its paid amount and its payments) and the rules that keep it: no total
// below it, and no change of it without the version it was made from.
#include "service.h"

namespace svc::records {

// Checks a bill or estimate about to be stored (`old`: the stored one, none for a new one). Refuses a
// total below what the document received (400 TOTAL_BELOW_PAID), unless the stored one was so already
// and neither its total nor its payments change; and a change of the paid amount, the payments, the
// due (the one the service reads: the stored `dueAmount`, else the total less what was received) or a
// status turned "paid" or "partial" sent without If-Match (428 VERSION_REQUIRED), which could put
// back what another device recorded.
void checkReceived(Ctx& ctx, const json& rec, const json* old, bool bill);

}  // namespace svc::records
