// Ledger entries.
#include "checks.h"
#include "money.h"
#include "records.h"

namespace svc::records {

namespace {

void checkTransaction(Ctx&, const json& body)
{
    expectObject(body, "party");
    expectOneOf(body, "type", {"debit", "credit"});
    checkNumbers(body, {"totalAmount", "amount", "subtotal", "gstRate", "gstAmount", "discountAmount"});
    checkTexts(body, {"transactionDate", "remark", "category", "paymentMode", "referenceNo"});
    expectList(body, "lineItems", true);
    expectList(body, "attachments", false);
    if (body.contains("attachments") && body["attachments"].is_array()) {
        for (const auto& a : body["attachments"]) {
            if (!a.is_string()) {
                throw ApiError(400, "\"attachments\" must hold only texts.", "VALIDATION");
            }
        }
    }
}

bool isPaymentEntry(Ctx& ctx, const json& rec)
{
    return !ctx.store.findWhere(ctx.shop, "payments", "$.transaction", textOf(rec, "_id")).empty();
}

// The same moment, however the text writes it (a client may send the stored UTC time as local time).
bool sameTime(const json& a, const json& b)
{
    const std::string ta = a.is_string() ? a.get<std::string>() : std::string();
    const std::string tb = b.is_string() ? b.get<std::string>() : std::string();
    auto ma = parseIsoMillis(ta);
    auto mb = parseIsoMillis(tb);
    return ma && mb ? *ma == *mb : ta == tb;
}

// A completed payment's own entry says what the payment says: its amount, party (and the party's
// kind), type, date and method change only with the payment (which rewrites them), or the entry
// would disagree with it.
void keepPaymentTerms(Ctx& ctx, const json& rec, const json& old)
{
    const json none;
    auto at = [&](const json& r, const char* key) -> const json& {
        auto it = r.find(key);
        return it == r.end() ? none : *it;
    };
    auto partyOf = [&](const json& r) {
        const json& party = at(r, "party");
        return party.is_object() ? refId(party.value("partyId", json())) : std::string();
    };
    auto partyTypeOf = [&](const json& r) {
        const json& party = at(r, "party");
        return party.is_object() ? party.value("partyType", json()) : json();
    };
    const bool same = moneyAt(rec, "totalAmount") == moneyAt(old, "totalAmount") &&
        moneyAt(rec, "amount") == moneyAt(old, "amount") && moneyAt(rec, "subtotal") == moneyAt(old, "subtotal") &&
        partyOf(rec) == partyOf(old) && partyTypeOf(rec) == partyTypeOf(old) && at(rec, "type") == at(old, "type") &&
        at(rec, "paymentMode") == at(old, "paymentMode") &&
        sameTime(at(rec, "transactionDate"), at(old, "transactionDate"));
    if (!same && isPaymentEntry(ctx, old)) {
        throw ApiError(409, "Change the payment instead.", "PAYMENT_ENTRY");
    }
}

void prepareTransaction(Ctx& ctx, json& rec, const json* old)
{
    if (old) {
        keepPaymentTerms(ctx, rec, *old);
    }
    requirePartyRef(ctx, rec, "entry");
    expectOneOf(rec, "type", {"debit", "credit"}, true);
    expectNumber(rec, "totalAmount", true);
    checkNotNegative(rec, {"totalAmount"});
    for (const char* key : {"lineItems", "attachments"}) {
        if (!rec.contains(key) || rec[key].is_null()) {
            rec[key] = json::array();
        }
    }
}

// A completed payment's own entry goes with its payment: deleted alone, the payment would name
// nothing, and the payment counted as money in where the entry was not.
void keepPaymentEntry(Ctx& ctx, const json& rec)
{
    if (isPaymentEntry(ctx, rec)) {
        throw ApiError(409, "Delete the payment instead.", "PAYMENT_ENTRY");
    }
}

}  // namespace

const Kind& transactionsKind()
{
    static const Kind kind{
        "transactions", "transaction", "Entry", {},   checkTransaction, prepareTransaction, nullptr, nullptr,
        "attachment",   "attachments", true,    true, keepPaymentEntry};
    return kind;
}

}  // namespace svc::records
