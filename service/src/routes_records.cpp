#include "checks.h"
#include "domain.h"
#include "service.h"

#include <cmath>
#include <ctime>
#include <set>

namespace svc {

namespace {

struct Party {
    std::string type;  // "customer" or "supplier"
    json record;
};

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

// The party reference of an entry, reminder or payment ({"partyId", ...}); must name a party of the shop.
Party requirePartyRef(Ctx& ctx, const json& rec, const std::string& what)
{
    auto it = rec.find("party");
    if (it == rec.end() || !it->is_object() || refId(it->value("partyId", json())).empty()) {
        throw ApiError(400, "Choose a party for this " + what + ".", "VALIDATION");
    }
    auto party = findParty(ctx, refId((*it)["partyId"]));
    if (!party) {
        throw ApiError(404, "The party of this " + what + " was not found.", "NOT_FOUND");
    }
    return *party;
}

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
        if (rec.contains(key) && rec[key].is_number() && rec[key].get<double>() < 0) {
            throw ApiError(400, std::string("\"") + key + "\" cannot be negative.", "VALIDATION");
        }
    }
}

int currentYear()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

// ---- Kinds ------------------------------------------------------------------------------------

struct Kind {
    std::string path;    // list path and storage kind
    std::string single;  // key of one saved record in answers
    std::string label;   // for messages
    std::set<std::string> owned;
    void (*check)(Ctx&, const json& body) = nullptr;
    void (*prepare)(Ctx&, json& rec, const json* old) = nullptr;
    void (*after)(Ctx&, const json& rec, const json* old) = nullptr;
    void (*removed)(Ctx&, const json& rec) = nullptr;
    // Multipart PUT: the file part and where its URL goes.
    std::string uploadPart;
    std::string uploadKey;
    bool uploadAppends = false;
    bool uploadAllowsPdf = false;
};

const std::set<std::string> kOwnedEverywhere = {"_id", "id", "createdAt", "updatedAt", "shop", "shopId",
                                                "reportedBy"};

// ---- Parties ----

void checkParty(Ctx&, const json& body)
{
    checkTexts(body, {"name", "phone", "email", "notes", "gstin", "aadhaar", "contactPerson", "altPhone",
                      "businessCategory", "paymentTerms", "avatar"});
    expectNumber(body, "openingBalance");
    expectOneOf(body, "openingBalanceType", {"credit", "debit"});
    if (body.contains("address") && !body["address"].is_null() && !body["address"].is_object() &&
        !body["address"].is_string()) {
        throw ApiError(400, "\"address\" must be an object or text.", "VALIDATION");
    }
}

void prepareParty(Ctx&, json& rec, const json* old, const char* defaultType)
{
    rec["name"] = requireText(rec, "name", "Enter a name.");
    std::string phone = textOf(rec, "phone");
    if (!phone.empty() && (!isDigits(phone) || phone.size() > 15)) {
        throw ApiError(400, "The phone number may hold digits only.", "INVALID_PHONE");
    }
    std::string aadhaar = textOf(rec, "aadhaar");
    if (!aadhaar.empty() && (aadhaar.size() != 12 || !isDigits(aadhaar))) {
        throw ApiError(400, "An Aadhaar number has 12 digits.", "INVALID_AADHAAR");
    }
    if (!old) {
        if (!rec.contains("openingBalance") || rec["openingBalance"].is_null()) {
            rec["openingBalance"] = 0;
        }
        if (!rec.contains("openingBalanceType") || rec["openingBalanceType"].is_null()) {
            rec["openingBalanceType"] = defaultType;
        }
    }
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
    for (const char* path : {"$.customer", "$.customer._id"}) {
        for (const auto& report : ctx.store.findWhere(ctx.shop, "defaulters", path, id)) {
            for (const auto& item : report.value("evidence", json::array())) {
                if (item.is_string()) {
                    auto slash = item.get<std::string>().rfind('/');
                    ctx.filesToDelete.push_back(item.get<std::string>().substr(slash + 1));
                }
            }
            ctx.store.deleteRecord(ctx.shop, "defaulters", report["_id"]);
        }
    }
}

// ---- Transactions ----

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

// ---- Bills and estimates ----

void checkDocument(Ctx&, const json& body)
{
    expectRef(body, "customer");
    expectRef(body, "supplier");
    expectList(body, "lineItems", true);
    expectList(body, "payments", true);
    if (body.contains("number") && !body["number"].is_null() && !body["number"].is_string() &&
        !body["number"].is_number()) {
        throw ApiError(400, "\"number\" must be text.", "VALIDATION");
    }
    checkNumbers(body, {"subtotal", "discountAmount", "gstAmount", "roundOff", "totalAmount", "paidAmount",
                        "dueAmount"});
    checkTexts(body, {"partyName", "customerGstin", "billType", "paymentMode", "billDate", "estimateDate",
                      "dueDate", "validUntil", "notes", "termsAndConditions", "placeOfSupply"});
    expectBool(body, "interState");
}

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
            if (doc.value("_id", "") != ownId && toLower(textOf(doc, key)) == toLower(number)) {
                return true;
            }
        }
    }
    return false;
}

std::string nextNumber(Ctx& ctx, const std::string& series)
{
    std::string prefix = series + "-" + std::to_string(currentYear()) + "-";
    long highest = 0;
    for (const auto& [kind, key] : {std::pair{"bills", "billNumber"}, std::pair{"estimates", "estimateNumber"}}) {
        for (const auto& doc : ctx.store.all(ctx.shop, kind)) {
            std::string n = textOf(doc, key);
            if (n.size() > prefix.size() && n.compare(0, prefix.size(), prefix) == 0 &&
                isDigits(n.substr(prefix.size())) && n.size() - prefix.size() < 10) {
                highest = std::max(highest, std::stol(n.substr(prefix.size())));
            }
        }
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03ld", highest + 1);
    return prefix + buf;
}

void prepareDocument(Ctx& ctx, json& rec, const json* old, bool bill)
{
    const char* numberKey = bill ? "billNumber" : "estimateNumber";
    if (rec.contains("number")) {
        std::string number = numberText(rec["number"]);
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
    for (const char* key : {"lineItems", "payments"}) {
        if (!bill && std::string(key) == "payments") {
            continue;
        }
        if (!rec.contains(key) || rec[key].is_null()) {
            rec[key] = json::array();
        }
    }
    checkNotNegative(rec, {"totalAmount", "paidAmount"});
}

// ---- Products ----

void checkProduct(Ctx&, const json& body)
{
    checkTexts(body, {"name", "category", "barcode", "sku", "hsnCode", "unit", "description", "batchNumber",
                      "expiryDate", "imageUrl"});
    checkNumbers(body, {"price", "rate", "stock", "lowStockAlert", "gstRate", "purchasePrice"});
    expectBool(body, "trackStock");
}

void prepareProduct(Ctx& ctx, json& rec, const json*)
{
    rec["name"] = requireText(rec, "name", "Enter the product name.");
    if (!rec.contains("stock") || rec["stock"].is_null()) {
        rec["stock"] = 0;
    }
    checkNotNegative(rec, {"price", "rate", "stock", "lowStockAlert", "gstRate", "purchasePrice"});
    std::string expiry = textOf(rec, "expiryDate");
    if (!expiry.empty() && (expiry.size() != 10 || !parseIsoMillis(expiry))) {
        throw ApiError(400, "The expiry date must be written as YYYY-MM-DD.", "VALIDATION");
    }
    std::string barcode = trim(textOf(rec, "barcode"));
    if (!barcode.empty()) {
        for (const auto& other : ctx.store.findWhere(ctx.shop, "products", "$.barcode", barcode)) {
            if (other["_id"] != rec["_id"]) {
                throw ApiError(409, "Another product already uses this barcode.", "DUPLICATE_BARCODE");
            }
        }
    }
}

void removedProduct(Ctx& ctx, const json& rec)
{
    ctx.store.deleteWhere(ctx.shop, "movements", "$.product", rec["_id"].get<std::string>());
}

// ---- Reminders ----

void checkReminder(Ctx&, const json& body)
{
    expectObject(body, "party");
    expectNumber(body, "amount");
    checkTexts(body, {"title", "message", "scheduledAt", "sentAt"});
    expectOneOf(body, "status", {"pending", "sent", "failed", "cancelled"});
    expectOneOf(body, "type", {"payment", "follow_up", "whatsapp"});
    expectOneOf(body, "channel", {"app", "sms", "whatsapp", "email"});
    expectOneOf(body, "recurringInterval", {"daily", "weekly", "monthly"});
    expectBool(body, "isRecurring");
}

void prepareReminder(Ctx& ctx, json& rec, const json*)
{
    requirePartyRef(ctx, rec, "reminder");
    checkNotNegative(rec, {"amount"});
    if (!rec.contains("status") || rec["status"].is_null()) {
        rec["status"] = "pending";
    }
    if (rec["status"] == "sent" && (!rec.contains("sentAt") || rec["sentAt"].is_null())) {
        rec["sentAt"] = nowIso();
    }
}

// ---- Payments ----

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
        payment["transaction"] = nullptr;
        return;
    }
    std::optional<json> existing = linked.empty() ? std::nullopt : ctx.store.record(ctx.shop, "transactions", linked);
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
    entry["referenceNo"] = payment.value("referenceNo", json(""));
    entry["remark"] = !notes.empty() ? notes
                                     : (textOf(payment, "type") == "paid" ? "Payment made" : "Payment received");
    entry["transactionDate"] = payment.value("paidAt", json(nowIso()));
    entry["lineItems"] = json::array();
    entry["attachments"] = entry.value("attachments", json::array());
    entry["updatedAt"] = nowIso();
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
    if (!rec.contains("status") || rec["status"].is_null()) {
        rec["status"] = "completed";
    }
    if (rec["status"] == "completed" && (!rec.contains("paidAt") || rec["paidAt"].is_null())) {
        rec["paidAt"] = nowIso();
    }
    syncLinkedEntry(ctx, rec, party);
}

std::string money(double amount)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", std::round(amount * 100) / 100);
    return std::string("₹") + buf;
}

json partyLinks(const Party& party)
{
    return {{party.type == "customer" ? "customerId" : "supplierId", party.record["_id"]}};
}

void afterPayment(Ctx& ctx, const json& rec, const json* old)
{
    auto party = findParty(ctx, refId(rec["party"].value("partyId", json())));
    if (!party) {
        return;
    }
    std::string name = textOf(party->record, "name");
    std::string status = textOf(rec, "status");
    bool wasCompleted = old && textOf(*old, "status") == "completed";
    if (status == "completed" && !wasCompleted) {
        if (textOf(rec, "type") == "received") {
            ctx.notify("payment_received", "Payment received",
                       money(numberOf(rec, "amount")) + " received from " + name + ".", partyLinks(*party));
        } else {
            ctx.notify("payment_received", "Payment recorded",
                       money(numberOf(rec, "amount")) + " paid to " + name + ".", partyLinks(*party));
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

// ---- Defaulters ----

void checkDefaulter(Ctx&, const json& body)
{
    expectRef(body, "customer");
    checkNumbers(body, {"dueAmount", "daysOverdue"});
    expectOneOf(body, "severity", {"low", "medium", "high", "critical"});
    expectOneOf(body, "status", {"active", "legal", "settled"});
    checkTexts(body, {"declaredAt", "settledAt", "notes", "reason"});
}

void prepareDefaulter(Ctx& ctx, json& rec, const json* old)
{
    requireCustomer(ctx, rec, "customer", "Choose the customer to report.");
    checkNotNegative(rec, {"dueAmount", "daysOverdue"});
    if (!rec.contains("status") || rec["status"].is_null()) {
        rec["status"] = "active";
    }
    if (!rec.contains("severity") || rec["severity"].is_null()) {
        rec["severity"] = "medium";
    }
    if (!old) {
        rec["evidence"] = json::array();
        auto business = ctx.store.shop(ctx.shop).value_or(json::object());
        rec["reportedBy"] = textOf(business, "name");
    }
}

void afterDefaulter(Ctx& ctx, const json& rec, const json* old)
{
    if (old) {
        return;
    }
    std::string customerId = refId(rec["customer"]);
    auto customer = ctx.store.record(ctx.shop, "customers", customerId);
    std::string name = customer ? textOf(*customer, "name") : std::string("A customer");
    ctx.notify("defaulter", "Defaulter report filed",
               name + " was reported for " + money(numberOf(rec, "dueAmount")) + " due.",
               {{"defaulterId", rec["_id"]}, {"customerId", customerId}});
}

void removedDefaulter(Ctx& ctx, const json& rec)
{
    for (const auto& item : rec.value("evidence", json::array())) {
        if (item.is_string()) {
            auto slash = item.get<std::string>().rfind('/');
            ctx.filesToDelete.push_back(item.get<std::string>().substr(slash + 1));
        }
    }
}

std::vector<Kind> kinds()
{
    std::vector<Kind> k;
    k.push_back({"customers", "customer", "Customer", {"balance"}, checkParty,
                 [](Ctx& c, json& r, const json* o) { prepareParty(c, r, o, "credit"); }, nullptr, removedParty,
                 "avatar", "avatar", false, false});
    k.push_back({"suppliers", "supplier", "Supplier", {"balance"}, checkParty,
                 [](Ctx& c, json& r, const json* o) { prepareParty(c, r, o, "debit"); }, nullptr, removedParty,
                 "avatar", "avatar", false, false});
    k.push_back({"transactions", "transaction", "Entry", {}, checkTransaction, prepareTransaction, nullptr, nullptr,
                 "attachment", "attachments", true, true});
    k.push_back({"bills", "bill", "Bill", {"billNumber"}, checkDocument,
                 [](Ctx& c, json& r, const json* o) { prepareDocument(c, r, o, true); }, nullptr, nullptr});
    k.push_back({"estimates", "estimate", "Estimate", {"estimateNumber", "convertedBill"}, checkDocument,
                 [](Ctx& c, json& r, const json* o) { prepareDocument(c, r, o, false); }, nullptr, nullptr});
    k.push_back({"products", "product", "Product", {}, checkProduct, prepareProduct, nullptr, removedProduct,
                 "image", "imageUrl", false, false});
    k.push_back({"reminders", "reminder", "Reminder", {}, checkReminder, prepareReminder, nullptr, nullptr});
    k.push_back({"payments", "payment", "Payment", {"transaction"}, checkPayment, preparePayment, afterPayment,
                 removedPayment});
    k.push_back({"defaulters", "defaulter", "Defaulter report", {"evidence", "lastReminderAt"}, checkDefaulter,
                 prepareDefaulter, afterDefaulter, removedDefaulter});
    return k;
}

void merge(json& rec, const json& body, const std::set<std::string>& owned)
{
    for (const auto& [key, value] : body.items()) {
        if (kOwnedEverywhere.count(key) || owned.count(key)) {
            continue;
        }
        rec[key] = value;
    }
}

json load(Ctx& ctx, const Kind& kind, const std::string& id)
{
    auto rec = ctx.store.record(ctx.shop, kind.path, id);
    if (!rec) {
        throw ApiError(404, kind.label + " not found.", "NOT_FOUND");
    }
    return *rec;
}

json listPage(Ctx& ctx, const std::string& storageKind, const std::string& key)
{
    auto [page, limit] = ctx.paging();
    RawPage result = ctx.store.listRaw(ctx.shop, storageKind, page, limit);
    ctx.pagination = listPagination(page, limit, result.total);
    ctx.rawListKey = key;
    ctx.rawList = std::move(result.items);
    return json::object();
}

void registerKind(Service& service, const Kind& kind)
{
    using Access = Service::Access;
    const std::string base = "/" + kind.path;
    const std::string withId = base + "/([^/]+)";

    service.route("GET", base, Access::Token, [kind](Ctx& ctx) { return listPage(ctx, kind.path, kind.path); });

    service.route("POST", base, Access::Token, [kind](Ctx& ctx) -> json {
        if (ctx.multipart()) {
            throw ApiError(415, "Send this record as JSON.", "UNSUPPORTED_MEDIA");
        }
        kind.check(ctx, ctx.body);
        json rec = json::object();
        merge(rec, ctx.body, kind.owned);
        std::string now = nowIso();
        rec["_id"] = newId();
        rec["createdAt"] = now;
        rec["updatedAt"] = now;
        kind.prepare(ctx, rec, nullptr);
        ctx.store.insertRecord(ctx.shop, kind.path, rec);
        if (kind.after) {
            kind.after(ctx, rec, nullptr);
        }
        ctx.status = 201;
        ctx.message = kind.label + " saved.";
        return {{kind.single, rec}};
    });

    service.route("PUT", withId, Access::Token, [kind](Ctx& ctx) -> json {
        json old = load(ctx, kind, ctx.match(1));
        json rec = old;
        if (ctx.multipart()) {
            if (kind.uploadPart.empty()) {
                throw ApiError(415, "Send this record as JSON.", "UNSUPPORTED_MEDIA");
            }
            if (!ctx.req.has_file(kind.uploadPart) || ctx.req.get_file_value(kind.uploadPart).filename.empty()) {
                throw ApiError(400, "Choose a file to upload.", "NO_FILE");
            }
            // Text parts of a multipart update (the party's name and phone) apply like JSON keys.
            json texts = json::object();
            for (const auto& [name, part] : ctx.req.files) {
                if (part.filename.empty() && name != kind.uploadPart) {
                    texts[name] = part.content;
                }
            }
            kind.check(ctx, texts);
            merge(rec, texts, kind.owned);
            std::string url = ctx.storeUpload(ctx.req.get_file_value(kind.uploadPart), kind.uploadAllowsPdf);
            if (kind.uploadAppends) {
                json list = rec.value(kind.uploadKey, json::array());
                if (!list.is_array()) {
                    list = json::array();
                }
                list.push_back(url);
                rec[kind.uploadKey] = list;
            } else {
                rec[kind.uploadKey] = url;
            }
        } else {
            kind.check(ctx, ctx.body);
            merge(rec, ctx.body, kind.owned);
        }
        rec["updatedAt"] = nowIso();
        kind.prepare(ctx, rec, &old);
        ctx.store.updateRecord(ctx.shop, kind.path, rec);
        if (kind.after) {
            kind.after(ctx, rec, &old);
        }
        ctx.message = kind.label + " saved.";
        return {{kind.single, rec}};
    });

    service.route("DELETE", withId, Access::Token, [kind](Ctx& ctx) -> json {
        json rec = load(ctx, kind, ctx.match(1));
        ctx.store.deleteRecord(ctx.shop, kind.path, ctx.match(1));
        if (kind.removed) {
            kind.removed(ctx, rec);
        }
        ctx.message = kind.label + " deleted.";
        return nullptr;
    });
}

Kind kindNamed(const std::string& path)
{
    for (const auto& k : kinds()) {
        if (k.path == path) {
            return k;
        }
    }
    throw std::logic_error("unknown kind " + path);
}

}  // namespace

void Service::registerRecordRoutes()
{
    // Literal paths before the "{id}" paths of the same prefix.
    route("GET", "/products/categories", Access::Token, [](Ctx& ctx) -> json {
        json categories = defaultCategories();
        std::set<std::string> known;
        for (const auto& c : categories) {
            known.insert(toLower(c["name"].get<std::string>()));
        }
        for (const auto& p : ctx.store.all(ctx.shop, "products")) {
            std::string name = trim(textOf(p, "category"));
            if (!name.empty() && known.insert(toLower(name)).second) {
                categories.push_back({{"name", name}});
            }
        }
        return {{"categories", categories}};
    });

    route("GET", "/products/stock-report", Access::Token,
          [](Ctx& ctx) { return listPage(ctx, "movements", "movements"); });

    route("GET", R"(/products/lookup/(.+))", Access::Token, [](Ctx& ctx) -> json {
        std::string code = trim(ctx.match(1));
        bool control = std::any_of(code.begin(), code.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
        if (code.empty() || code.size() > 64 || control) {
            throw ApiError(400, "Enter a product code of 1 to 64 characters.", "INVALID_CODE");
        }
        for (const char* path : {"$.barcode", "$.sku"}) {
            auto found = ctx.store.findWhere(ctx.shop, "products", path, code);
            if (!found.empty()) {
                return {{"product", found.front()}};
            }
        }
        throw ApiError(404, "No product matches this code.", "NOT_FOUND");
    });

    route("PATCH", R"(/products/([^/]+)/stock)", Access::Token, [](Ctx& ctx) -> json {
        json product = load(ctx, kindNamed("products"), ctx.match(1));
        const json& q = ctx.body.contains("quantity") ? ctx.body["quantity"] : json();
        if (!q.is_number() || std::floor(q.get<double>()) != q.get<double>() || q.get<double>() <= 0 ||
            q.get<double>() > 1e9) {
            throw ApiError(400, "The quantity must be a whole number above 0.", "VALIDATION");
        }
        expectOneOf(ctx.body, "operation", {"add", "subtract"}, true);
        expectOneOf(ctx.body, "reason", {"purchase", "sale", "return", "damage", "adjustment", "other"});
        expectText(ctx.body, "note");
        auto quantity = static_cast<std::int64_t>(q.get<double>());
        auto previous = static_cast<std::int64_t>(numberOf(product, "stock"));
        bool add = ctx.body["operation"] == "add";
        if (!add && quantity > previous) {
            throw ApiError(400, "Not enough stock: only " + std::to_string(previous) + " left.", "INSUFFICIENT_STOCK");
        }
        std::int64_t next = add ? previous + quantity : previous - quantity;
        product["stock"] = next;
        product["updatedAt"] = nowIso();
        ctx.store.updateRecord(ctx.shop, "products", product);
        json movement = {{"_id", newId()},
                         {"product", product["_id"]},
                         {"productName", product.value("name", "")},
                         {"quantity", quantity},
                         {"type", add ? "in" : "out"},
                         {"previousStock", previous},
                         {"newStock", next},
                         {"reason", ctx.body.value("reason", json("adjustment"))},
                         {"note", ctx.body.value("note", json(""))},
                         {"createdAt", nowIso()}};
        if (movement["reason"].is_null()) {
            movement["reason"] = "adjustment";
        }
        if (movement["note"].is_null()) {
            movement["note"] = "";
        }
        ctx.store.insertRecord(ctx.shop, "movements", movement);
        ctx.message = "Stock updated.";
        return {{"product", product}, {"movement", movement}};
    });

    route("POST", R"(/products/([^/]+)/barcode)", Access::Token, [](Ctx& ctx) -> json {
        json product = load(ctx, kindNamed("products"), ctx.match(1));
        if (trim(textOf(product, "barcode")).empty()) {
            std::string code;
            do {
                std::string twelve = "200" + randomDigits(9);
                code = twelve + ean13CheckDigit(twelve);
            } while (!ctx.store.findWhere(ctx.shop, "products", "$.barcode", code).empty());
            product["barcode"] = code;
            product["updatedAt"] = nowIso();
            ctx.store.updateRecord(ctx.shop, "products", product);
        }
        return {{"product", product}};
    });

    route("POST", R"(/estimates/([^/]+)/convert)", Access::Token, [](Ctx& ctx) -> json {
        json estimate = load(ctx, kindNamed("estimates"), ctx.match(1));
        if (estimate.value("status", "") == "converted") {
            throw ApiError(409, "This estimate has already been converted.", "ALREADY_CONVERTED");
        }
        std::string now = nowIso();
        json bill = {{"_id", newId()}, {"createdAt", now}, {"updatedAt", now}};
        for (const char* key : {"customer", "supplier", "partyName", "customerGstin", "lineItems", "subtotal",
                                "discountAmount", "gstAmount", "roundOff", "totalAmount", "notes",
                                "termsAndConditions", "placeOfSupply", "interState", "paymentMode"}) {
            if (estimate.contains(key)) {
                bill[key] = estimate[key];
            }
        }
        bill["billType"] = "invoice";
        bill["status"] = "draft";
        bill["billDate"] = now;
        bill["dueDate"] = nullptr;
        bill["paidAmount"] = 0;
        bill["dueAmount"] = numberOf(estimate, "totalAmount");
        bill["payments"] = json::array();
        bill["convertedFrom"] = estimate["_id"];
        bill["billNumber"] = nextNumber(ctx, "MN");
        ctx.store.insertRecord(ctx.shop, "bills", bill);
        estimate["status"] = "converted";
        estimate["convertedBill"] = bill["_id"];
        estimate["updatedAt"] = now;
        ctx.store.updateRecord(ctx.shop, "estimates", estimate);
        ctx.status = 201;
        ctx.message = "Estimate converted to a bill.";
        return {{"bill", bill}, {"estimate", estimate}};
    });

    route("PATCH", R"(/payments/([^/]+)/cancel)", Access::Token, [](Ctx& ctx) -> json {
        json payment = load(ctx, kindNamed("payments"), ctx.match(1));
        if (payment.value("status", "") == "cancelled") {
            return {{"payment", payment}};
        }
        payment["status"] = "cancelled";
        payment["updatedAt"] = nowIso();
        auto party = findParty(ctx, refId(payment["party"].value("partyId", json())));
        if (party) {
            syncLinkedEntry(ctx, payment, *party);
        } else {
            removedPayment(ctx, payment);
            payment["transaction"] = nullptr;
        }
        ctx.store.updateRecord(ctx.shop, "payments", payment);
        ctx.message = "Payment cancelled.";
        return {{"payment", payment}};
    });

    route("POST", R"(/reminders/([^/]+)/send)", Access::Token, [](Ctx& ctx) -> json {
        json reminder = load(ctx, kindNamed("reminders"), ctx.match(1));
        std::string partyId =
            reminder.contains("party") && reminder["party"].is_object() ? refId(reminder["party"].value("partyId", json()))
                                                                        : std::string();
        auto party = findParty(ctx, partyId);
        json data;
        std::string now = nowIso();
        if (!party) {
            data = {{"sent", false}, {"reason", "The party of this reminder no longer exists."}};
        } else if (trim(textOf(party->record, "phone")).empty()) {
            data = {{"sent", false}, {"reason", "No phone number on file"}};
        } else {
            data = {{"sent", true}};
        }
        if (data["sent"] == true) {
            reminder["status"] = "sent";
            reminder["sentAt"] = now;
            for (const char* path : {"$.customer", "$.customer._id"}) {
                for (auto report : ctx.store.findWhere(ctx.shop, "defaulters", path, partyId)) {
                    if (report.value("status", "") != "settled") {
                        report["lastReminderAt"] = now;
                        ctx.store.updateRecord(ctx.shop, "defaulters", report);
                    }
                }
            }
            ctx.notify("reminder", "Reminder sent", "A reminder was sent to " + textOf(party->record, "name") + ".",
                       partyLinks(*party));
        } else {
            reminder["status"] = "failed";
        }
        reminder["updatedAt"] = now;
        ctx.store.updateRecord(ctx.shop, "reminders", reminder);
        data["reminder"] = reminder;
        ctx.message = data["sent"] == true ? "Reminder sent." : "The reminder could not be delivered.";
        return data;
    });

    route("POST", R"(/defaulters/([^/]+)/evidence)", Access::Token, [](Ctx& ctx) -> json {
        json report = load(ctx, kindNamed("defaulters"), ctx.match(1));
        if (!ctx.multipart()) {
            throw ApiError(400, "Attach the evidence files.", "NO_FILE");
        }
        std::vector<httplib::MultipartFormData> files;
        for (const auto& [name, part] : ctx.req.files) {
            if (name == "evidence" && !part.filename.empty()) {
                files.push_back(part);
            }
        }
        if (files.empty()) {
            throw ApiError(400, "Attach the evidence files.", "NO_FILE");
        }
        json evidence = report.value("evidence", json::array());
        if (!evidence.is_array()) {
            evidence = json::array();
        }
        if (evidence.size() + files.size() > 5) {
            throw ApiError(400, "A report can hold at most 5 evidence files.", "TOO_MANY_FILES");
        }
        for (const auto& f : files) {
            evidence.push_back(ctx.storeUpload(f, true));
        }
        report["evidence"] = evidence;
        report["updatedAt"] = nowIso();
        ctx.store.updateRecord(ctx.shop, "defaulters", report);
        ctx.message = "Evidence added.";
        return {{"defaulter", report}};
    });

    route("DELETE", R"(/defaulters/([^/]+)/evidence/([^/]+))", Access::Token, [](Ctx& ctx) -> json {
        json report = load(ctx, kindNamed("defaulters"), ctx.match(1));
        json evidence = report.value("evidence", json::array());
        std::string position = ctx.match(2);
        if (!isDigits(position) || position.size() > 6 || !evidence.is_array() ||
            std::stoul(position) >= evidence.size()) {
            throw ApiError(404, "This evidence item was not found.", "NOT_FOUND");
        }
        auto index = std::stoul(position);
        if (evidence[index].is_string()) {
            std::string url = evidence[index];
            ctx.filesToDelete.push_back(url.substr(url.rfind('/') + 1));
        }
        evidence.erase(index);
        report["evidence"] = evidence;
        report["updatedAt"] = nowIso();
        ctx.store.updateRecord(ctx.shop, "defaulters", report);
        ctx.message = "Evidence removed.";
        return {{"defaulter", report}};
    });

    for (const auto& kind : kinds()) {
        registerKind(*this, kind);
    }
}

}  // namespace svc
