// Ledger entries.
#include "checks.h"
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

void prepareTransaction(Ctx& ctx, json& rec, const json*)
{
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
    if (!ctx.store.findWhere(ctx.shop, "payments", "$.transaction", textOf(rec, "_id")).empty()) {
        throw ApiError(409, "Delete the payment instead.", "PAYMENT_ENTRY");
    }
}

}  // namespace

const Kind& transactionsKind()
{
    static const Kind kind{"transactions", "transaction", "Entry", {}, checkTransaction, prepareTransaction, nullptr,
                           nullptr, "attachment", "attachments", true, true, keepPaymentEntry};
    return kind;
}

}  // namespace svc::records
