// What one stored record may hold: the keys its kind defines, a few others of plain values, lists
// within their bounds, and amounts by the one money rule.
#include "money.h"
#include "records.h"

#include <map>

namespace svc::records {

namespace {

using Keys = std::set<std::string, std::less<>>;

// Keys every record may carry, set by the service.
const Keys& serviceKeys()
{
    // These are accepted at the top of a record only: inside a nested object they count as other
    // keys unless nestedKeys lists them.
    static const Keys keys = {"_id", "id", "createdAt", "updatedAt", "shop", "shopId", "reportedBy", "__v"};
    return keys;
}

// The keys each kind defines: those the app sends (its stored JSON comes back whole) and those the
// service adds.
const Keys& kindKeys(const std::string& kind)
{
    // Customers and suppliers share this set, and bills and estimates the next, so a key added to
    // either is accepted for both kinds.
    static const Keys party = {
        "name",         "phone",  "email",   "openingBalance", "openingBalanceType", "notes",
        "address",      "gstin",  "aadhaar", "contactPerson",  "altPhone",           "businessCategory",
        "paymentTerms", "avatar", "balance", "partyType"};
    static const Keys document = {
        "customer",      "supplier",     "billType",       "partyName",  "customerGstin", "status",
        "number",        "billNumber",   "estimateNumber", "lineItems",  "subtotal",      "discountAmount",
        "gstAmount",     "roundOff",     "totalAmount",    "paidAmount", "dueAmount",     "paymentMode",
        "billDate",      "estimateDate", "dueDate",        "validUntil", "notes",         "termsAndConditions",
        "placeOfSupply", "interState",   "payments",       "seller",     "convertedBill", "convertedFrom",
        "customerName",  "buyer"};
    static const std::map<std::string, Keys> kinds = {
        {"customers", party},
        {"suppliers", party},
        {"transactions",
         {"party", "type", "category", "amount", "totalAmount", "subtotal", "transactionDate", "remark", "lineItems",
          "attachments", "paymentMode", "referenceNo", "gstRate", "gstAmount", "discountAmount"}},
        {"bills", document},
        {"estimates", document},
        {"products",
         {"name", "category", "price", "rate", "stock", "lowStockAlert", "barcode", "description", "sku", "hsnCode",
          "unit", "gstRate", "purchasePrice", "trackStock", "batchNumber", "expiryDate", "imageUrl"}},
        {"reminders",
         {"party", "amount", "title", "message", "scheduledAt", "status", "sentAt", "note", "type", "channel",
          "isRecurring", "recurringInterval"}},
        {"payments",
         {"party", "amount", "type", "status", "paymentMode", "referenceNo", "notes", "upiId", "scheduledAt", "paidAt",
          "bankDetails", "transaction"}},
        {"defaulters",
         {"customer", "dueAmount", "daysOverdue", "severity", "status", "declaredAt", "notes", "reason", "evidence",
          "lastReminderAt", "settledAt"}},
    };
    // For a kind not listed above, every key except the service's own counts as an other key,
    // which limits their number and allows plain values only.
    static const Keys none;
    auto it = kinds.find(kind);
    return it == kinds.end() ? none : it->second;
}

// The keys of the objects a record nests, by the key they stand under (a list's key for its items).
const Keys& nestedKeys(const std::string& key)
{
    static const Keys reference = {"_id", "id", "partyId", "partyType", "name", "phone"};
    // Looked up by the key's name alone, wherever it stands: the `address` within a `seller` has
    // the same keys as a customer's.
    static const std::map<std::string, Keys> nested = {
        {"party", reference},
        {"customer", reference},
        {"supplier", reference},
        {"product", reference},
        {"convertedBill", reference},
        {"transaction", reference},
        {"address", {"line1", "line2", "city", "state", "pincode", "country", "landmark"}},
        {"seller", {"name", "phone", "address", "gstin"}},
        {"buyer", {"name", "phone", "address", "gstin"}},
        {"bankDetails", {"bankName", "accountNumber", "ifsc", "accountHolderName", "upiId", "branch"}},
        {"lineItems",
         {"_id", "name", "quantity", "rate", "discount", "product", "unit", "description", "gstRate", "gstAmount",
          "amount", "hsnCode", "sku", "productName"}},
        {"payments", {"_id", "amount", "method", "date", "note", "paidAt", "referenceNo"}},
    };
    // A known key without an entry here, such as `avatar`, may still hold an object, but each key
    // in that object counts as an other key.
    static const Keys none;
    auto it = nested.find(key);
    return it == nested.end() ? none : it->second;
}

struct ListBound {
    std::size_t items;
    bool objects;  // else texts
};

// A list under a key that is not here is refused, so a new list field needs a bound here as well
// as its name in kindKeys.
const std::map<std::string, ListBound>& listBounds()
{
    static const std::map<std::string, ListBound> bounds = {
        {"lineItems", {kMaxLineItems, true}},
        {"payments", {kMaxPayments, true}},
        {"attachments", {kMaxAttachments, false}},
        {"evidence", {kMaxEvidence, false}},
    };
    return bounds;
}

// The stored counterpart of a value, or null for a new record, a new key or a parent that was no
// object before. With null the value is checked as new. The pointer leads into `old` and lasts no
// longer than it.
const json* at(const json* old, const std::string& key)
{
    if (!old || !old->is_object()) {
        return nullptr;
    }
    auto it = old->find(key);
    return it == old->end() ? nullptr : &*it;
}

bool plain(const json& value)
{
    return value.is_string() || value.is_number() || value.is_boolean() || value.is_null();
}

// Must not return: checkList uses its `bound` right after a refusal that stands for "not found".
[[noreturn]] void refuse(const std::string& message, const char* code = "VALIDATION")
{
    throw ApiError(400, message, code);
}

// Declared ahead because checkObject and checkList call each other.
void checkObject(const std::string& path, const json& value, const json* old, const Keys& known, bool top);

std::size_t characters(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text) {
        // Counts every byte except UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, where C3
        // counts and A9 does not, so it is one character.
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// The length of a value's JSON text, near enough (numbers at their longest), without writing it.
std::size_t jsonSize(const json& value)
{
    if (value.is_string()) {
        return value.get_ref<const std::string&>().size() + 2;
    }
    if (value.is_object()) {
        std::size_t size = 2;
        for (const auto& [key, child] : value.items()) {
            // The 4 covers two quotes, a colon and a comma. {"a":"xy"} comes to 2 + 1 + 4 + 4 =
            // 11, one more than its text, as the last comma is counted too.
            size += key.size() + 4 + jsonSize(child);
        }
        return size;
    }
    if (value.is_array()) {
        std::size_t size = 2;
        for (const auto& child : value) {
            size += jsonSize(child) + 1;
        }
        return size;
    }
    return 24;
}

// A record's size without its line items, which are bounded one by one.
std::size_t sizeBesideLines(const json& rec)
{
    std::size_t size = 2;
    for (const auto& [key, child] : rec.items()) {
        // Skips the record's own `lineItems` only; a key of that name deeper down is counted by
        // jsonSize.
        if (key != "lineItems") {
            size += key.size() + 4 + jsonSize(child);
        }
    }
    return size;
}

void checkList(const std::string& where, const std::string& key, const json& value, const json* old)
{
    auto bound = listBounds().find(key);
    if (bound == listBounds().end()) {
        refuse("\"" + where + "\" must not be a list.");
    }
    // Applies to the whole list once anything in it changes: a stored list that is too long passes
    // while untouched, but an edit has to bring it within the bound.
    if (value.size() > bound->second.items) {
        refuse("\"" + where + "\" can hold at most " + std::to_string(bound->second.items) + " items.",
               "LIST_TOO_LONG");
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& item = value[i];
        // Items are matched by position, not by id. Removing the first of three compares each
        // remaining item with its former neighbour, so both are checked as changed.
        const json* before = old && old->is_array() && i < old->size() ? &(*old)[i] : nullptr;
        if (before && *before == item) {
            continue;
        }
        const std::string itemPath = where + "[" + std::to_string(i) + "]";
        if (bound->second.objects && item.is_object()) {
            checkObject(itemPath, item, before, nestedKeys(key), false);
            // Line items are left out of the record's total size, so this is where theirs is
            // limited; an unchanged item was skipped above.
            if (key == "lineItems" && jsonSize(item) > kMaxLineItemBytes) {
                refuse("\"" + itemPath + "\" is larger than a line item may be (" +
                           std::to_string(kMaxLineItemBytes / 1024) + " KB).",
                       "RECORD_TOO_LARGE");
            }
        } else if (bound->second.objects || !item.is_string()) {
            refuse("\"" + itemPath + "\" must be " + (bound->second.objects ? "an object." : "a text."));
        }
    }
}

// Walks a value beside its stored counterpart and checks what differs, so data stored under looser
// limits does not block an unrelated edit. `known` holds the keys of this object, and `top` is
// true for the record itself, which has its own allowance of other keys and may carry the
// service's keys.
void checkObject(const std::string& path, const json& value, const json* old, const Keys& known, bool top)
{
    const std::size_t allowed = top ? kMaxOtherKeys : kMaxOtherNestedKeys;
    std::size_t others = 0;
    std::string firstOver;
    bool changedOther = false;
    for (const auto& [key, child] : value.items()) {
        const json* before = at(old, key);
        const bool same = before && *before == child;
        // The path shown in messages: "party" at the top, then "party.name", or
        // "lineItems[2].rate" for the third line.
        const std::string where = path.empty() ? key : path + "." + key;
        if (!same && characters(key) > kMaxKeyCharacters) {
            refuse("A key name can be at most " + std::to_string(kMaxKeyCharacters) + " characters long (\"" +
                       (path.empty() ? std::string() : path + ".") + key.substr(0, 64) + "…\").",
                   "KEY_TOO_LONG");
        }
        if (!known.count(key) && !(top && serviceKeys().count(key))) {
            // Unchanged other keys count as well, since the limit is on what the object holds;
            // whether one of them changed is noted apart and decides below if passing the limit is
            // refused.
            ++others;
            changedOther = changedOther || !same;
            if (others == allowed + 1) {
                firstOver = where;
            }
            if (!same && !plain(child)) {
                refuse("\"" + where + "\" must be a text, a number, true, false or null.");
            }
            // Other keys go no deeper: a new or changed one is a plain value by now, and an
            // unchanged one is left as stored.
            continue;
        }
        if (same) {
            continue;
        }
        if (child.is_object()) {
            checkObject(where, child, before, nestedKeys(key), false);
        } else if (child.is_array()) {
            checkList(where, key, child, before);
        }
    }
    // A record stored with more before keeps them while none of them changes.
    if (others > allowed && changedOther) {
        refuse((path.empty() ? std::string("A record") : "\"" + path + "\"") + " can hold at most " +
                   std::to_string(allowed) + " keys besides its own (\"" + firstOver + "\" is one too many).",
               "TOO_MANY_KEYS");
    }
}

}  // namespace

// Checks keys and lists first, then the size, then the amounts, and throws at the first problem.
// `old` is the stored record, or null for a new one, which has to meet every limit in full.
void checkRecord(const Kind& kind, const json& rec, const json* old)
{
    checkObject({}, rec, old, kindKeys(kind.path), true);
    // A record stored larger before may be saved while it grows no larger.
    const std::size_t size = sizeBesideLines(rec);
    // A stored record over the limit can be saved again at the same size or smaller, but not one
    // byte larger.
    if (size > kMaxRecordBytes && (!old || size > sizeBesideLines(*old))) {
        refuse("A record can hold at most " + std::to_string(kMaxRecordBytes / (1024 * 1024)) +
                   " MB besides its line items.",
               "RECORD_TOO_LARGE");
    }
    if (auto problem = recordAmountsProblem(rec, old)) {
        refuse(*problem);
    }
}

}  // namespace svc::records
