// Rules several record kinds share: party references, type checks of bodies, amounts in notices.
#include "checks.h"
#include "format.h"
#include "readable.h"
#include "records.h"

#include <cmath>

namespace svc::records {

// Looks up the parties that records refer to and refuses bodies whose references, types or signs
// are wrong, by throwing an ApiError with the status and code for the client. A party is a
// customer or a supplier, and findParty tells which by the collection that holds the id, customers
// first. requirePartyRef builds on it for records that must name a party, while findReadableParty
// is for callers that can go on without one.
std::optional<Party> findParty(Ctx& ctx, const std::string& id)
{
    if (id.empty()) {
        return std::nullopt;
    }
    if (auto c = ctx.store.record(ctx.shop, "customers", id)) {
        return Party{"customer", *c};
    }
    if (auto s = ctx.store.record(ctx.shop, "suppliers", id)) {
        return Party{"supplier", *s};
    }
    return std::nullopt;
}

std::optional<Party> findReadableParty(Ctx& ctx, const std::string& id)
{
    try {
        return findParty(ctx, id);
    } catch (const ApiError& e) {
        // Only a record that cannot be read is turned into "no party"; every other error goes on
        // to the caller unchanged.
        if (e.code != kUnreadableCode) {
            throw;
        }
        return std::nullopt;
    }
}

// The party reference of an entry, reminder or payment ({"partyId", ...}); must name a party of the shop.
Party requirePartyRef(Ctx& ctx, const json& rec, const std::string& what)
{
    auto it = rec.find("party");
    if (it == rec.end() || !it->is_object() || refId(it->value("partyId", json())).empty()) {
        throw ApiError(400, "Choose a party for this " + what + ".", "VALIDATION");
    }
    // The test above proved that `partyId` is there, which `[]` on a const json requires.
    auto party = findParty(ctx, refId((*it)["partyId"]));
    if (!party) {
        throw ApiError(404, "The party of this " + what + " was not found.", "NOT_FOUND");
    }
    // A kind that is not the party's own would count its money the other way round.
    auto kind = it->find("partyType");
    // A missing or null `partyType` is accepted; "customer" beside a supplier's id is refused.
    if (kind != it->end() && !kind->is_null() && *kind != party->type) {
        throw ApiError(400,
                       "\"party.partyType\" must be \"" + party->type + "\": the party of this " + what + " is a " +
                           party->type + ".",
                       "PARTY_TYPE_MISMATCH");
    }
    return *party;
}

// Serves suppliers too: `key` plus "s" names the collection, so it has to be "customer" or
// "supplier".
std::string requireCustomer(Ctx& ctx, const json& rec, const char* key, const std::string& message)
{
    std::string id = rec.contains(key) ? refId(rec[key]) : std::string();
    if (id.empty()) {
        throw ApiError(400, message, "VALIDATION");
    }
    if (!ctx.store.record(ctx.shop, std::string(key) + "s", id)) {
        throw ApiError(404, std::string(key == std::string("customer") ? "Customer" : "Supplier") + " not found.",
                       "NOT_FOUND");
    }
    return id;
}

// A missing key and null both pass; a number, a boolean or a list does not.
void expectRef(const json& body, const char* key)
{
    if (body.contains(key) && !body[key].is_null() && !body[key].is_string() && !body[key].is_object()) {
        throw ApiError(400, std::string("\"") + key + "\" must be an id.", "VALIDATION");
    }
}

void checkTexts(const json& body, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        expectText(body, key);
    }
}

void checkNumbers(const json& body, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        expectNumber(body, key);
    }
}

void checkNotNegative(const json& rec, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        // Values that are not numbers are passed over here, so their type needs a check of its
        // own, such as checkNumbers.
        if (rec.contains(key) && rec[key].is_number() && rec[key].get<double>() < 0) {
            throw ApiError(400, std::string("\"") + key + "\" cannot be negative.", "VALIDATION");
        }
    }
}

std::string money(double amount)
{
    return fmt::money(Money::of(amount));
}

json partyLinks(const Party& party)
{
    return {{party.type == "customer" ? "customerId" : "supplierId", party.record["_id"]}};
}

}  // namespace svc::records
