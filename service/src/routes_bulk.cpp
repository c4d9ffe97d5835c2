// Bulk import of customers or suppliers: each item is created by the single POST's rules or
// answered with why not, all in the request's one transaction.
#include "checks.h"
#include "queries.h"
#include "records.h"

#include <set>

namespace svc::queries {

namespace {

// The refusal in importParties spells this number out, so change both together.
constexpr std::size_t kMaxItems = 500;

// Answers with one result per item, in the order sent, plus a count for each status. A refused
// item does not stop the ones after it.
json importParties(Ctx& ctx, const records::Kind& kind)
{
    const json* items = ctx.body.contains("items") ? &ctx.body["items"] : nullptr;
    if (!items || !items->is_array() || items->empty() || items->size() > kMaxItems) {
        throw ApiError(400, "Send \"items\" as a list of 1 to 500 contacts.", "VALIDATION");
    }
    const std::string partyKind = kind.path == "customers" ? "customer" : "supplier";
    // Holds only phones whose record was created. If the first of two items with one phone is
    // invalid, the second can still be created.
    std::set<std::string> created;
    json results = json::array();
    // Holds exactly the statuses outcome is called with; a new status needs its zero here, or
    // reading its count as an int throws.
    json summary = {{"created", 0}, {"duplicate", 0}, {"invalid", 0}, {"limit", 0}};
    for (std::size_t i = 0; i < items->size(); ++i) {
        const json& item = (*items)[i];
        json result = {{"index", i}};
        auto outcome = [&](const char* status, const std::string& reason) {
            result["status"] = status;
            if (!reason.empty()) {
                result["reason"] = reason;
            }
            summary[status] = summary[status].get<int>() + 1;
        };
        try {
            if (!item.is_object()) {
                throw ApiError(400, "Each item must be an object.", "VALIDATION");
            }
            // The checks in the order the import page shows them: name, phone, then duplicates.
            requireText(item, "name", "Enter a name.");
            std::string phone = requirePhone(item);
            kind.check(ctx, item);
            // Asked before the store, which by now may know the phone from this same list; the
            // other order would blame an existing contact.
            if (created.count(phone)) {
                outcome("duplicate", "Repeated in this list");
            } else if (ctx.store.derived().phoneTaken(ctx.shop, partyKind, phone)) {
                outcome("duplicate", "Already in " + kind.path);
            } else {
                json rec = records::createRecord(ctx, kind, item);
                created.insert(phone);
                result["_id"] = rec["_id"];
                outcome("created", {});
            }
        } catch (const ApiError& e) {
            // Only ApiError becomes an item's result; any other exception leaves the loop and
            // fails the whole request.
            outcome(e.code == "PARTY_LIMIT" ? "limit" : "invalid", e.what());
        }
        results.push_back(result);
    }
    ctx.message = std::to_string(summary["created"].get<int>()) + " " + kind.path + " added.";
    return {{"summary", summary}, {"results", results}};
}

}  // namespace

void registerBulkRoutes(Service& service)
{
    service.route("POST", "/customers/bulk", Service::Access::Token,
                  [](Ctx& ctx) { return importParties(ctx, records::customersKind()); });
    service.route("POST", "/suppliers/bulk", Service::Access::Token,
                  [](Ctx& ctx) { return importParties(ctx, records::suppliersKind()); });
}

}  // namespace svc::queries
