#include "records_received.h"

#include "checks.h"
#include "format.h"
#include "money.h"
#include "records.h"

#include <vector>

namespace svc::records {

namespace {

std::vector<Money> paymentAmounts(const json& doc)
{
    std::vector<Money> amounts;
    auto it = doc.find("payments");
    if (it != doc.end() && it->is_array()) {
        for (const auto& p : *it) {
            amounts.push_back(p.is_object() ? moneyAt(p, "amount") : Money());
        }
    }
    return amounts;
}

// The larger of the paid amount and the payments' sum: either one says money came in.
Money received(const json& doc)
{
    Money sum;
    for (Money m : paymentAmounts(doc)) {
        sum += m;
    }
    return std::max(moneyAt(doc, "paidAmount"), sum);
}

bool storesDue(const json& doc)
{
    auto it = doc.find("dueAmount");
    return it != doc.end() && it->is_number();
}

// The due the service reads for a document: its stored `dueAmount`, else its total less what it received.
Money dueOf(const json& doc)
{
    return storesDue(doc) ? moneyAt(doc, "dueAmount") : moneyAt(doc, "totalAmount") - received(doc);
}

}  // namespace

void checkReceived(Ctx& ctx, const json& rec, const json* old, bool bill)
{
    // Compared by amount: a payment's date or note written differently is no change of the money.
    const bool paymentsChanged = old && paymentAmounts(*old) != paymentAmounts(rec);
    const bool paidChanged = old && moneyAt(*old, "paidAmount") != moneyAt(rec, "paidAmount");
    // What is still due says what was received as plainly as the paid amount does. A due is changed
    // when the one the service reads now differs from the one it read before, stored or not; the
    // same value sent back is no change (nor is a total changed while no due is stored).
    const bool dueChanged = old && (storesDue(rec) || storesDue(*old)) && dueOf(*old) != dueOf(rec);
    // Marked paid or partly paid, a bill says it received money, as a payment does.
    const std::string status =
        rec.contains("status") && rec["status"].is_string() ? rec["status"].get<std::string>() : "";
    const bool markedReceived = old && (status == "paid" || status == "partial") && textOf(*old, "status") != status;
    if ((paymentsChanged || paidChanged || dueChanged || markedReceived) && !ctx.req.has_header("If-Match")) {
        throw ApiError(428,
                       std::string("Reload this ") + (bill ? "bill" : "estimate") +
                           " and try again: a change of what it received must name the version it was made from.",
                       "VERSION_REQUIRED");
    }
    const Money paid = received(rec);
    const Money total = moneyAt(rec, "totalAmount");
    if (total >= paid) {
        return;
    }
    // Stored so before the rule: other changes of it are still taken.
    const bool storedSo = old && moneyAt(*old, "totalAmount") < received(*old);
    if (storedSo && !paymentsChanged && !paidChanged && moneyAt(*old, "totalAmount") == total) {
        return;
    }
    throw ApiError(400,
                   std::string("This ") + (bill ? "bill" : "estimate") + " has received " + fmt::money(paid) +
                       ". Its total cannot be less than that.",
                   "TOTAL_BELOW_PAID");
}

}  // namespace svc::records
