// Customers and suppliers: the two kinds of party, with the same rules.
#include "checks.h"
#include "records.h"

namespace svc::records {

namespace {

// Checks, completes and cleans up after the two kinds of party, customers and suppliers. Both
// Kinds share these functions and differ in the default side of the opening balance, "credit" or
// "debit", which also tells prepareParty which kind it is handling. checkParty looks only at the
// types in the body; the rules on values come in prepareParty, on the merged record. Removing a
// party takes its ledger records with it.
void checkParty(Ctx&, const json& body)
{
    checkTexts(body,
               {"name", "phone", "email", "notes", "gstin", "aadhaar", "contactPerson", "altPhone", "businessCategory",
                "paymentTerms", "avatar"});
    expectNumber(body, "openingBalance");
    expectOneOf(body, "openingBalanceType", {"credit", "debit"});
    if (body.contains("address") && !body["address"].is_null() && !body["address"].is_object() &&
        !body["address"].is_string()) {
        throw ApiError(400, "\"address\" must be an object or text.", "VALIDATION");
    }
}

void prepareParty(Ctx& ctx, json& rec, const json* old, const char* defaultType)
{
    rec["name"] = requireText(rec, "name", "Enter a name.");
    std::string phone = textOf(rec, "phone");
    // The phone may be left empty. Otherwise it is 1 to 15 digits with no plus sign, space or
    // dash, so "+91 98" is refused.
    if (!phone.empty() && (!isDigits(phone) || phone.size() > 15)) {
        throw ApiError(400, "The phone number may hold digits only.", "INVALID_PHONE");
    }
    std::string aadhaar = textOf(rec, "aadhaar");
    if (!aadhaar.empty() && (aadhaar.size() != 12 || !isDigits(aadhaar))) {
        throw ApiError(400, "An Aadhaar number has 12 digits.", "INVALID_AADHAAR");
    }
    if (!old) {
        const std::string kind = std::string(defaultType) == "credit" ? "customers" : "suppliers";
        // Counted for new parties only, and for each kind apart, so a shop at its limit can still
        // edit those it has. With a limit of 100, the 101st is refused.
        if (ctx.store.count(ctx.shop, kind) >= ctx.service.options().partyLimit) {
            throw ApiError(409,
                           "This shop has reached its limit of " + std::to_string(ctx.service.options().partyLimit) +
                               " " + kind + ".",
                           "PARTY_LIMIT");
        }
        // The opening defaults are set at creation only; an update does not fill them in again.
        if (!rec.contains("openingBalance") || rec["openingBalance"].is_null()) {
            rec["openingBalance"] = 0;
        }
        if (!rec.contains("openingBalanceType") || rec["openingBalanceType"].is_null()) {
            rec["openingBalanceType"] = defaultType;
        }
    }
    // The amount carries no sign, on updates too: which side owes is told by openingBalanceType.
    checkNotNegative(rec, {"openingBalance"});
}

void removedParty(Ctx& ctx, const json& rec)
{
    // A party's ledger goes with it: entries (linked payment entries included), reminders,
    // payments and defaulter reports. Bills keep their party name.
    const std::string id = rec["_id"];
    ctx.store.deleteWhere(ctx.shop, "transactions", "$.party.partyId", id);
    ctx.store.deleteWhere(ctx.shop, "reminders", "$.party.partyId", id);
    ctx.store.deleteWhere(ctx.shop, "payments", "$.party.partyId", id);
    // A report may hold its customer as a bare id or as an object with "_id", so both paths are
    // searched. Looking at one alone would leave reports of a deleted customer behind.
    for (const char* path : {"$.customer", "$.customer._id"}) {
        for (const auto& report : ctx.store.findWhere(ctx.shop, "defaulters", path, id)) {
            ctx.store.deleteRecord(ctx.shop, "defaulters", report["_id"]);
        }
    }
}

}  // namespace

const Kind& customersKind()
{
    // "balance" is owned by the service, so one sent in a body is not stored.
    static const Kind kind{
        "customers", "customer",   "Customer",
        {"balance"}, checkParty,   [](Ctx& c, json& r, const json* o) { prepareParty(c, r, o, "credit"); },
        nullptr,     removedParty, "avatar",
        "avatar",    false,        false};
    return kind;
}

const Kind& suppliersKind()
{
    // The same as for customers but for the names and "debit", which also makes prepareParty count
    // suppliers against the limit.
    static const Kind kind{
        "suppliers", "supplier",   "Supplier",
        {"balance"}, checkParty,   [](Ctx& c, json& r, const json* o) { prepareParty(c, r, o, "debit"); },
        nullptr,     removedParty, "avatar",
        "avatar",    false,        false};
    return kind;
}

}  // namespace svc::records
