// Bills and estimates: one kind of document with one pool of numbers.
#include "checks.h"
#include "records.h"
#include "records_received.h"

#include <ctime>

namespace svc::records {

namespace {

// Keeps bills and estimates, which share their checks and one pool of numbers. On each save
// checkDocument looks at the types in the body, then prepareDocument settles the number, the
// parties, the status and the copies of buyer and seller, and ends with the money received. The
// two Kinds differ in the flag they pass to prepareDocument, which picks the number key, the
// series and the allowed statuses. Converting an estimate builds its bill directly, without those
// steps, and links the two records to each other.
int currentYear()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // The year is that of the server's local time zone. localtime_r fills the caller's own struct,
    // where localtime would share one between threads.
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

void checkDocument(Ctx&, const json& body)
{
    expectRef(body, "customer");
    expectRef(body, "supplier");
    expectList(body, "lineItems", true);
    expectList(body, "payments", true);
    // A number may come as text or as a JSON number; numberText turns both into text for the
    // stored key.
    if (body.contains("number") && !body["number"].is_null() && !body["number"].is_string() &&
        !body["number"].is_number()) {
        throw ApiError(400, "\"number\" must be text.", "VALIDATION");
    }
    checkNumbers(body,
                 {"subtotal", "discountAmount", "gstAmount", "roundOff", "totalAmount", "paidAmount", "dueAmount"});
    checkTexts(body,
               {"partyName", "customerGstin", "billType", "paymentMode", "billDate", "estimateDate", "dueDate",
                "validUntil", "notes", "termsAndConditions", "placeOfSupply"});
    expectBool(body, "interState");
}

// The document number as text: " A-7 " gives "A-7" and 42 gives "42". A fraction such as 4.5 gives
// an empty text, which prepareDocument treats as no number sent.
std::string numberText(const json& v)
{
    if (v.is_string()) {
        return trim(v.get<std::string>());
    }
    if (v.is_number_integer()) {
        return std::to_string(v.get<std::int64_t>());
    }
    return {};
}

// Bills and estimates share one pool of numbers.
bool numberTaken(Ctx& ctx, const std::string& number, const std::string& ownId)
{
    for (const auto& [kind, key] : {std::pair{"bills", "billNumber"}, std::pair{"estimates", "estimateNumber"}}) {
        for (const auto& doc : ctx.store.all(ctx.shop, kind)) {
            // The document's own id is skipped, or saving it again would clash with itself. Case
            // is ignored, so "mn-7" clashes with "MN-7".
            if (doc.value("_id", "") != ownId && toLower(textOf(doc, key)) == toLower(number)) {
                return true;
            }
        }
    }
    return false;
}

// One more than the highest number of this series and year in both kinds. With MN-2025-007 the
// highest, the next is MN-2025-008; gaps are not filled, and a new year starts again at 001.
std::string nextNumber(Ctx& ctx, const std::string& series)
{
    std::string prefix = series + "-" + std::to_string(currentYear()) + "-";
    long highest = 0;
    for (const auto& [kind, key] : {std::pair{"bills", "billNumber"}, std::pair{"estimates", "estimateNumber"}}) {
        for (const auto& doc : ctx.store.all(ctx.shop, kind)) {
            std::string n = textOf(doc, key);
            // Only a suffix made of digits counts, so a typed "MN-2025-7A" is passed over. At most
            // 9 digits are taken, which keeps std::stol within range.
            if (n.size() > prefix.size() && n.compare(0, prefix.size(), prefix) == 0 &&
                isDigits(n.substr(prefix.size())) && n.size() - prefix.size() < 10) {
                highest = std::max(highest, std::stol(n.substr(prefix.size())));
            }
        }
    }
    char buf[32];
    // Three digits is the least width, not a limit: 999 is followed by 1000.
    std::snprintf(buf, sizeof buf, "%03ld", highest + 1);
    return prefix + buf;
}

json sellerOf(const json& business)
{
    json gst = business.value("gst", json::object());
    // The GSTIN is shown only when "enabled" is the boolean true; a 1 or the text "true" leaves it
    // empty. The object test comes first because value() throws on other types.
    const bool gstOn = gst.is_object() && gst.value("enabled", json(false)) == true;
    return {{"name", textOf(business, "name")},
            {"phone", textOf(business, "phone")},
            {"address", business.value("address", json())},
            {"gstin", gstOn ? textOf(gst, "gstin") : std::string()}};
}

// The party a document names, as it is at this save: the document shows it once the party is
// deleted. A named party that is gone already leaves the buyer of the last save; a document that
// names none has its own party name.
void keepBuyer(Ctx& ctx, json& rec)
{
    for (const char* key : {"customer", "supplier"}) {
        const std::string id = refId(rec.value(key, json()));
        if (id.empty()) {
            continue;
        }
        if (auto party = findReadableParty(ctx, id)) {
            const json& p = party->record;
            rec["buyer"] = {{"name", textOf(p, "name")},
                            {"phone", textOf(p, "phone")},
                            {"address", p.value("address", json())},
                            {"gstin", textOf(p, "gstin")}};
        }
        // Stops at the first party named, so the customer is the buyer of a document that names
        // both.
        return;
    }
    rec.erase("buyer");
}

// Works on the merged record, so keys the body left out still hold their stored values. The record
// must already have its "_id", which numberTaken needs to leave it out of the search.
void prepareDocument(Ctx& ctx, json& rec, const json* old, bool bill)
{
    const char* numberKey = bill ? "billNumber" : "estimateNumber";
    if (rec.contains("number")) {
        std::string number = numberText(rec["number"]);
        // "number" is only the name used in requests. It is taken off the record and kept under
        // billNumber or estimateNumber, keys a body cannot set itself; an empty one leaves the
        // stored number in place.
        rec.erase("number");
        if (!number.empty()) {
            rec[numberKey] = number;
        }
    }
    if (textOf(rec, numberKey).empty()) {
        rec[numberKey] = nextNumber(ctx, bill ? "MN" : "EST");
    } else if (numberTaken(ctx, rec[numberKey], rec["_id"])) {
        throw ApiError(409, "The number " + rec[numberKey].get<std::string>() + " is already used by another document.",
                       "DUPLICATE_NUMBER");
    }
    // A changed party must exist; an old document of a since-deleted party can still be edited.
    for (const char* key : {"customer", "supplier"}) {
        // Ids are compared, not whole values, so a reference to the same party in another form
        // does not count as a change.
        bool changed = !old || refId(old->value(key, json())) != refId(rec.value(key, json()));
        if (changed && rec.contains(key) && !rec[key].is_null()) {
            requireCustomer(ctx, rec, key, std::string("Choose a ") + key + ".");
        }
    }
    if (bill) {
        expectOneOf(rec, "status", {"draft", "sent", "partial", "paid", "cancelled", "overdue"});
    } else {
        expectOneOf(rec, "status", {"draft", "sent", "accepted", "rejected", "converted"});
    }
    if (!rec.contains("status") || rec["status"].is_null()) {
        rec["status"] = "draft";
    }
    if (bill && (!rec.contains("billType") || rec["billType"].is_null())) {
        rec["billType"] = "invoice";
    }
    keepBuyer(ctx, rec);
    // Issued: the seller it names stays as it was then, whatever the shop's profile becomes.
    if (rec["status"] != "draft" && !rec.contains("seller")) {
        // Written once: the key is absent only until the first save outside draft, and a body
        // cannot set it. Going back to draft does not remove it.
        rec["seller"] = sellerOf(ctx.store.shop(ctx.shop).value_or(json::object()));
    }
    for (const char* key : {"lineItems", "payments"}) {
        if (!bill && std::string(key) == "payments") {
            continue;
        }
        // Lists are made arrays before checkReceived runs, so a missing or null one is stored as
        // an empty list. Estimates get no payments list.
        if (!rec.contains(key) || rec[key].is_null()) {
            rec[key] = json::array();
        }
    }
    checkNotNegative(rec, {"totalAmount", "paidAmount"});
    checkReceived(ctx, rec, old, bill);
}

}  // namespace

// A bill turned Paid tells the shop; the notice links only the bill, which the notices page opens.
static void afterBill(Ctx& ctx, const json& rec, const json* old)
{
    // Only the step from another status to paid gives a notice. A bill created as paid gives none,
    // nor does saving a paid bill again.
    if (!old || textOf(rec, "status") != "paid" || textOf(*old, "status") == "paid") {
        return;
    }
    std::string party;
    for (const char* key : {"customer", "supplier"}) {
        if (rec.contains(key) && !rec[key].is_null()) {
            if (auto p = findReadableParty(ctx, refId(rec[key]))) {
                party = textOf(p->record, "name");
            }
        }
    }
    if (party.empty()) {
        party = trim(textOf(rec, "partyName"));
    }
    ctx.notify("payment_received", "Bill paid",
               textOf(rec, "billNumber") + " from " + (party.empty() ? "Customer" : party) + " is paid in full.",
               {{"billId", rec["_id"]}});
}

const Kind& billsKind()
{
    static const Kind kind{"bills",       "bill",
                           "Bill",        {"billNumber", "seller", "buyer"},
                           checkDocument, [](Ctx& c, json& r, const json* o) { prepareDocument(c, r, o, true); },
                           afterBill,     nullptr};
    return kind;
}

const Kind& estimatesKind()
{
    // A body cannot set or clear "convertedBill", which is what lets the convert route rely on it
    // to refuse a second conversion.
    static const Kind kind{"estimates",   "estimate",
                           "Estimate",    {"estimateNumber", "convertedBill", "seller", "buyer"},
                           checkDocument, [](Ctx& c, json& r, const json* o) { prepareDocument(c, r, o, false); },
                           nullptr,       nullptr};
    return kind;
}

void registerEstimateRoutes(Service& service)
{
    service.route("POST", R"(/estimates/([^/]+)/convert)", Service::Access::Token, [](Ctx& ctx) -> json {
        json estimate = load(ctx, estimatesKind(), ctx.match(1));
        // Its link stays whatever its status became after (saved again as a draft, say).
        if (estimate.value("status", "") == "converted" || !refId(estimate.value("convertedBill", json())).empty()) {
            throw ApiError(409, "This estimate has already been converted.", "ALREADY_CONVERTED");
        }
        std::string now = nowIso();
        json bill = {{"_id", newId()}, {"createdAt", now}, {"updatedAt", now}};
        // Only these keys pass to the bill. The seller is left out, so the bill takes the shop's
        // profile when it is itself first issued; the buyer is copied, so it still shows if the
        // party has been deleted.
        for (const char* key : {"customer", "supplier", "partyName", "customerGstin", "lineItems", "subtotal",
                                "discountAmount", "gstAmount", "roundOff", "totalAmount", "notes", "termsAndConditions",
                                "placeOfSupply", "interState", "paymentMode", "buyer"}) {
            if (estimate.contains(key)) {
                bill[key] = estimate[key];
            }
        }
        bill["billType"] = "invoice";
        bill["status"] = "draft";
        bill["billDate"] = now;
        bill["dueDate"] = nullptr;
        // Nothing has been received on the new bill, so the whole total is due: an estimate of
        // 1180 gives paid 0 and due 1180.
        bill["paidAmount"] = 0;
        bill["dueAmount"] = numberOf(estimate, "totalAmount");
        bill["payments"] = json::array();
        bill["convertedFrom"] = estimate["_id"];
        // The bill takes a number of its own from the MN series; the estimate keeps the one it
        // had.
        bill["billNumber"] = nextNumber(ctx, "MN");
        // The bill is stored before the estimate is marked, so the estimate never links to a bill
        // that was not saved.
        ctx.store.insertRecord(ctx.shop, "bills", bill);
        estimate["status"] = "converted";
        estimate["convertedBill"] = bill["_id"];
        // Reads the estimate's present "updatedAt" before replacing it, so the new version is
        // later even within the same millisecond.
        estimate["updatedAt"] = laterUpdatedAt(estimate);
        ctx.store.updateRecord(ctx.shop, "estimates", estimate);
        ctx.status = 201;
        ctx.message = "Estimate converted to a bill.";
        return {{"bill", bill}, {"estimate", estimate}};
    });
}

}  // namespace svc::records
