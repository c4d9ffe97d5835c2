#pragma once

// The record kinds the generic record routes serve, and the rules several kinds share.
#include "service.h"

#include <initializer_list>
#include <optional>
#include <set>
#include <string>

namespace svc::records {

// How the generic routes list, create, update and delete one kind of record.
struct Kind {
    std::string path;  // list path and storage kind
    std::string single;  // key of one saved record in answers
    std::string label;  // for messages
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
    // Refuses deleting the record (an ApiError) when it may go only with another one.
    void (*keep)(Ctx&, const json& rec) = nullptr;
};

// The kinds, one file each (bills and estimates share one; so do customers and suppliers).
const Kind& customersKind();
const Kind& suppliersKind();
const Kind& transactionsKind();
const Kind& billsKind();
const Kind& estimatesKind();
const Kind& productsKind();
const Kind& remindersKind();
const Kind& paymentsKind();
const Kind& defaultersKind();

// The "not found" text of the record a saved change answers under `name` ("bill", "transaction",
// "ticket", ...); none for a name that holds no stored record.
std::optional<std::string> notFoundText(const std::string& name);

// A kind's own paths beside the generic ones; registered before them, so a literal path wins over
// the "{id}" path of the same prefix.
void registerProductRoutes(Service& service);
void registerEstimateRoutes(Service& service);
void registerPaymentRoutes(Service& service);
void registerReminderRoutes(Service& service);
void registerDefaulterRoutes(Service& service);

// ---- Shared by the generic routes and the kinds ----

// What a record may hold besides the keys its kind defines (each a text, a number, a bool or null),
// and how long its lists may be.
constexpr std::size_t kMaxOtherKeys = 32;
// The same for an object inside a record (a line item, a payment, an address, a reference).
constexpr std::size_t kMaxOtherNestedKeys = 8;
constexpr std::size_t kMaxLineItems = 25000;
constexpr std::size_t kMaxPayments = 1000;
constexpr std::size_t kMaxAttachments = 25;
constexpr std::size_t kMaxEvidence = 5;
// A key name of a record or of an object inside it, in characters.
constexpr std::size_t kMaxKeyCharacters = 64;
// A record's stored JSON text without its line items, and one line item's.
constexpr std::size_t kMaxRecordBytes = 2 * 1024 * 1024;
constexpr std::size_t kMaxLineItemBytes = 32 * 1024;

// Refuses (400) a record of `kind` that holds more than its kind allows: TOO_MANY_KEYS, KEY_TOO_LONG,
// LIST_TOO_LONG, RECORD_TOO_LARGE or an amount past the money rule, naming the field. What is as
// stored in `old` is taken as it is.
void checkRecord(const Kind& kind, const json& rec, const json* old);

// Moves the body's keys onto the record, except those the service owns.
void merge(json& rec, json body, const std::set<std::string>& owned);
// The shop's record of `kind` with `id`, or 404.
json load(Ctx& ctx, const Kind& kind, const std::string& id);
// The same as its stored text, to be parsed after the storage lock is let go.
std::string loadText(Ctx& ctx, const Kind& kind, const std::string& id);
// Checks, prepares and stores a new record of `kind` from `body`, as its POST does; answers it.
json createRecord(Ctx& ctx, const Kind& kind, json body);
// A changed record's "updatedAt": now, and always later than the one it had, so that each update
// gives a new version (two updates within one millisecond included).
std::string laterUpdatedAt(const json& old);
// Refuses an update made from another version than the record's (412); without If-Match the caller
// is taken to know what it overwrites.
void checkVersion(Ctx& ctx, const json& rec);
// One page of a stored list under `key`.
json listPage(Ctx& ctx, const std::string& storageKind, const std::string& key);

struct Party {
    std::string type;  // "customer" or "supplier"
    json record;
};

// The shop's party with `id`; one that cannot be read answers 500 RECORD_UNREADABLE.
std::optional<Party> findParty(Ctx& ctx, const std::string& id);
// The same, with a party that cannot be read left out as a deleted one is (what a document shows of
// its party: its kept buyer).
std::optional<Party> findReadableParty(Ctx& ctx, const std::string& id);
// The party reference of an entry, reminder or payment ({"partyId", ...}); must name a party of the shop.
Party requirePartyRef(Ctx& ctx, const json& rec, const std::string& what);
std::string requireCustomer(Ctx& ctx, const json& rec, const char* key, const std::string& message);
// The notice links of a party ({"customerId"} or {"supplierId"}).
json partyLinks(const Party& party);
// "₹1,234.50", as the client writes money.
std::string money(double amount);

void expectRef(const json& body, const char* key);
void checkTexts(const json& body, std::initializer_list<const char*> keys);
void checkNumbers(const json& body, std::initializer_list<const char*> keys);
void checkNotNegative(const json& rec, std::initializer_list<const char*> keys);

}  // namespace svc::records
