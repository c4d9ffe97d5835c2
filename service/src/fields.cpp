// Bounds on what a stored record may hold: the length of each text and the dates it names.
#include "fields.h"

#include "format.h"
#include "service.h"

#include <map>
#include <set>

namespace svc {

namespace {

// The limits are inclusive: a name of exactly 100 characters passes, one of 101 is refused.
constexpr std::size_t kNames = 100;
constexpr std::size_t kPhones = 15;
constexpr std::size_t kEmails = 254;
constexpr std::size_t kReferences = 60;
constexpr std::size_t kCodes = 64;
constexpr std::size_t kRemarks = 300;
constexpr std::size_t kNotes = 1000;
constexpr std::size_t kMessages = 2000;
// Every other text (enumerations, stored URLs, keys the service does not know).
constexpr std::size_t kOther = 2000;

// Looked up by the key alone, not by its path, so an entry applies at every depth of a record:
// "name" has the same limit at the top and inside a list item. Keys must match exactly, including
// case.
const std::map<std::string, std::size_t>& limits()
{
    static const std::map<std::string, std::size_t> table = {
        {"name", kNames},
        {"businessName", kNames},
        {"partyName", kNames},
        {"customerName", kNames},
        {"supplierName", kNames},
        {"productName", kNames},
        {"itemName", kNames},
        {"contactPerson", kNames},
        {"ownerName", kNames},
        {"category", kNames},
        {"businessCategory", kNames},
        {"unit", kNames},
        {"city", kNames},
        {"state", kNames},
        {"bankName", kNames},
        {"accountHolderName", kNames},
        {"placeOfSupply", kNames},
        {"deviceName", kNames},
        {"platform", kNames},
        {"phone", kPhones},
        {"altPhone", kPhones},
        {"alternatePhone", kPhones},
        {"mobile", kPhones},
        {"gstin", kPhones},
        {"customerGstin", kPhones},
        {"gstNumber", kPhones},
        {"aadhaar", kPhones},
        {"pincode", kPhones},
        {"ifsc", kPhones},
        {"email", kEmails},
        {"upiId", kEmails},
        {"referenceNo", kReferences},
        {"reference", kReferences},
        {"number", kReferences},
        {"billNumber", kReferences},
        {"estimateNumber", kReferences},
        {"batchNumber", kCodes},
        {"hsnCode", kReferences},
        {"accountNumber", kReferences},
        {"sku", kCodes},
        {"barcode", kCodes},
        {"remark", kRemarks},
        {"address", kRemarks},
        {"line1", kRemarks},
        {"line2", kRemarks},
        {"title", kRemarks},
        {"subject", kRemarks},
        {"reason", kRemarks},
        {"notes", kNotes},
        {"note", kNotes},
        {"description", kNotes},
        {"internalNote", kNotes},
        {"message", kMessages},
        {"termsAndConditions", kMessages},
        {"terms", kMessages},
        {"paymentTerms", kMessages},
        {"body", kMessages},
    };
    return table;
}

// Keys whose texts are dates or times (an empty text is no date).
const std::set<std::string>& dateKeys()
{
    static const std::set<std::string> keys = {"transactionDate", "billDate",   "estimateDate", "dueDate",
                                               "validUntil",      "declaredAt", "paidAt",       "scheduledAt",
                                               "settledAt",       "date",       "expiryDate"};
    return keys;
}

// Null means that nothing is stored at this place, which makes the caller check the new value in
// full. The pointer leads into `old`, so it holds only while `old` lives unchanged.
const json* inside(const json* old, const std::string& key)
{
    if (!old || !old->is_object()) {
        return nullptr;
    }
    auto it = old->find(key);
    return it == old->end() ? nullptr : &*it;
}

}  // namespace

std::size_t textLimit(const std::string& key)
{
    auto it = limits().find(key);
    return it == limits().end() ? kOther : it->second;
}

// Walks the value recursively and throws at the first text or date it refuses. Numbers, booleans
// and nulls pass unchecked.
void checkField(const std::string& key, const json& value, const json* old)
{
    // Comes before the limits, and compares whole subtrees: an unchanged object or list is
    // accepted here without visiting its members.
    if (old && *old == value) {
        return;
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        const std::size_t limit = textLimit(key);
        // Characters, not bytes: a Devanagari name takes three bytes a letter.
        if (fmt::utf8Length(text) > limit) {
            throw ApiError(400, "\"" + key + "\" can be at most " + std::to_string(limit) + " characters long.",
                           "TEXT_TOO_LONG");
        }
        // A blank date counts as no date and passes. Trimming serves this test alone; the value
        // itself is not changed, and its length was measured with the blanks.
        if (dateKeys().count(key) && !trim(text).empty() && !parseIsoMillis(trim(text))) {
            throw ApiError(400, "\"" + key + "\" is not a date that exists (YYYY-MM-DD, or YYYY-MM-DDTHH:mm:ss).",
                           "INVALID_DATE");
        }
    } else if (value.is_object()) {
        for (const auto& [k, v] : value.items()) {
            // The member's own key now decides the limit and whether it is a date, not the key of
            // the object around it.
            checkField(k, v, inside(old, k));
        }
    } else if (value.is_array()) {
        // Items are compared with the stored item at the same place; a list of texts keeps its key.
        for (std::size_t i = 0; i < value.size(); ++i) {
            // An item past the end of the stored list has no counterpart and is checked in full.
            // So is a shifted one: with ["a","b"] stored and ["x","a","b"] sent, "a" is compared
            // with "b" and then checked against the limit.
            const json* before = old && old->is_array() && i < old->size() ? &(*old)[i] : nullptr;
            checkField(key, value[i], before);
        }
    }
}

// The entry point for a whole request body. A body that is not an object has no keys to look up
// and passes without any check.
void checkFields(const json& body, const json* old)
{
    if (!body.is_object()) {
        return;
    }
    for (const auto& [key, value] : body.items()) {
        checkField(key, value, inside(old, key));
    }
}

}  // namespace svc
