// Payments and the ledger entry a completed payment owns.
#include "checks.h"
#include "domain.h"
#include "records.h"

namespace svc::records {

namespace {

// Checks payments, keeps the ledger entry of a completed payment in step with it, and sends the
// notices that follow. preparePayment fills the defaults and ends in syncLinkedEntry, which
// inserts, updates or deletes a record in `transactions` and leaves its id under the payment's
// `transaction` key. That key is what ties the two together, so a payment has to be stored after
// the sync, not before it. The cancel route does its own load, sync and store, and removedPayment
// drops the entry of a payment that goes away.
void checkPayment(Ctx&, const json& body)
{
    expectObject(body, "party");
    expectNumber(body, "amount");
    expectOneOf(body, "type", {"paid", "received"});
    expectOneOf(body, "status", {"completed", "pending", "failed", "refunded", "cancelled"});
    checkTexts(body, {"paymentMode", "referenceNo", "notes", "upiId", "scheduledAt", "paidAt"});
    expectObject(body, "bankDetails");
}

// A completed payment has one ledger entry of its own; any other status has none.
void syncLinkedEntry(Ctx& ctx, json& payment, const Party& party)
{
    std::string linked = payment.contains("transaction") ? refId(payment["transaction"]) : std::string();
    if (payment.value("status", "") != "completed") {
        if (!linked.empty()) {
            ctx.store.deleteRecord(ctx.shop, "transactions", linked);
        }
        // Cleared even when nothing was linked, so the payment does not go on naming an entry that
        // was just deleted.
        payment["transaction"] = nullptr;
        return;
    }
    std::optional<json> existing = linked.empty() ? std::nullopt : ctx.store.record(ctx.shop, "transactions", linked);
    // A link whose entry is gone from the store counts as no link: the entry is built anew under a
    // new id, and the payment is pointed to it at the end.
    json entry = existing.value_or(json{{"_id", newId()}, {"createdAt", nowIso()}});
    double amount = numberOf(payment, "amount");
    std::string type = linkedEntryType(party.type, textOf(payment, "type"));
    std::string notes = textOf(payment, "notes");
    entry["party"] = payment["party"];
    entry["type"] = type;
    entry["totalAmount"] = amount;
    entry["amount"] = amount;
    entry["subtotal"] = amount;
    entry["category"] = "simple";
    entry["paymentMode"] = payment.value("paymentMode", json("cash"));
    // The entry's reference and remark are its own once it has them: the payment fills them only
    // while they are empty.
    if (textOf(entry, "referenceNo").empty()) {
        entry["referenceNo"] = payment.value("referenceNo", json(""));
    }
    if (trim(textOf(entry, "remark")).empty()) {
        entry["remark"] =
            !notes.empty() ? notes : (textOf(payment, "type") == "paid" ? "Payment made" : "Payment received");
    }
    // For a completed payment preparePayment has filled `paidAt` by now, so the entry carries the
    // time of the payment, not of a later edit.
    entry["transactionDate"] = payment.value("paidAt", json(nowIso()));
    entry["lineItems"] = json::array();
    entry["attachments"] = entry.value("attachments", json::array());
    entry["updatedAt"] = laterUpdatedAt(entry);
    if (existing) {
        ctx.store.updateRecord(ctx.shop, "transactions", entry);
    } else {
        ctx.store.insertRecord(ctx.shop, "transactions", entry);
    }
    payment["transaction"] = entry["_id"];
}

void preparePayment(Ctx& ctx, json& rec, const json*)
{
    Party party = requirePartyRef(ctx, rec, "payment");
    expectNumber(rec, "amount", true);
    if (rec["amount"].get<double>() <= 0) {
        throw ApiError(400, "Enter an amount above 0.", "VALIDATION");
    }
    expectOneOf(rec, "type", {"paid", "received"}, true);
    // Has to come before the sync, which reads the status: a payment sent without one counts as
    // completed and gets a ledger entry.
    if (!rec.contains("status") || rec["status"].is_null()) {
        rec["status"] = "completed";
    }
    if (rec["status"] == "completed" && (!rec.contains("paidAt") || rec["paidAt"].is_null())) {
        rec["paidAt"] = nowIso();
    }
    // Comes last because it writes to the ledger: a payment refused by a check above must leave no
    // entry behind.
    syncLinkedEntry(ctx, rec, party);
}

void afterPayment(Ctx& ctx, const json& rec, const json* old)
{
    auto party = findParty(ctx, refId(rec["party"].value("partyId", json())));
    if (!party) {
        return;
    }
    std::string name = textOf(party->record, "name");
    std::string status = textOf(rec, "status");
    // Editing a payment that was completed already sends no second notice. One created as pending
    // gives "Payment scheduled" at first, and "Payment received" or "Payment recorded" once it
    // turns completed.
    bool wasCompleted = old && textOf(*old, "status") == "completed";
    if (status == "completed" && !wasCompleted) {
        if (textOf(rec, "type") == "received") {
            ctx.notify("payment_received", "Payment received",
                       money(numberOf(rec, "amount")) + " received from " + name + ".", partyLinks(*party));
        } else {
            // Money paid out is no payment received: the contract's general kind, without the green badge.
            ctx.notify("system", "Payment recorded", money(numberOf(rec, "amount")) + " paid to " + name + ".",
                       partyLinks(*party));
        }
    } else if (status == "pending" && !old) {
        ctx.notify("payment_due", "Payment scheduled",
                   money(numberOf(rec, "amount")) + " with " + name + " is scheduled.", partyLinks(*party));
    }
}

void removedPayment(Ctx& ctx, const json& rec)
{
    std::string linked = rec.contains("transaction") ? refId(rec["transaction"]) : std::string();
    if (!linked.empty()) {
        ctx.store.deleteRecord(ctx.shop, "transactions", linked);
    }
}

}  // namespace

const Kind& paymentsKind()
{
    static const Kind kind{"payments",   "payment",      "Payment",    {"transaction"},
                           checkPayment, preparePayment, afterPayment, removedPayment};
    return kind;
}

void registerPaymentRoutes(Service& service)
{
    // Does not go through preparePayment, whose requirePartyRef would refuse a payment whose party
    // was deleted; such a payment can still be cancelled.
    service.route("PATCH", R"(/payments/([^/]+)/cancel)", Service::Access::Token, [](Ctx& ctx) -> json {
        json payment = load(ctx, paymentsKind(), ctx.match(1));
        if (payment.value("status", "") == "cancelled") {
            return {{"payment", payment}};
        }
        // Must be set before syncLinkedEntry, which deletes the entry because the status is no
        // longer "completed".
        payment["status"] = "cancelled";
        payment["updatedAt"] = laterUpdatedAt(payment);
        auto party = findParty(ctx, refId(payment["party"].value("partyId", json())));
        if (party) {
            syncLinkedEntry(ctx, payment, *party);
        } else {
            // Without a party there is nothing to pass to the sync, so its two steps for a payment
            // that is not completed are done here: delete the entry, then clear the link.
            removedPayment(ctx, payment);
            payment["transaction"] = nullptr;
        }
        ctx.store.updateRecord(ctx.shop, "payments", payment);
        ctx.message = "Payment cancelled.";
        return {{"payment", payment}};
    });
}

}  // namespace svc::records
