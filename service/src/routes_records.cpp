// The generic record routes: list, create, update and delete for every record kind.
#include "checks.h"
#include "fields.h"
#include "readable.h"
#include "records.h"

namespace svc {

namespace records {

namespace {

// Keys merge skips for each kind, on top of the kind's own owned set. They are passed over without
// an error, so a client may send back a whole record it has read.
const std::set<std::string> kOwnedEverywhere = {"_id", "id", "createdAt", "updatedAt", "shop", "shopId", "reportedBy"};

}  // namespace

// Lays the body's keys over rec; keys the body leaves out keep their value. checkField can throw
// halfway, with earlier keys already replaced, so callers pass a new object or a working copy and
// store it only after this returns.
void merge(json& rec, json body, const std::set<std::string>& owned)
{
    for (auto& [key, value] : body.items()) {
        if (kOwnedEverywhere.count(key) || owned.count(key)) {
            continue;
        }
        auto before = rec.find(key);
        // The field check gets the value still held in rec, or nullptr for a new key, so it has to
        // run before the assignment below overwrites it.
        checkField(key, value, before == rec.end() ? nullptr : &*before);
        // Moved, not copied: a bill of many lines is held once.
        rec[key] = std::move(value);
    }
}

// Gives a version later than the old one even when two updates fall in the same millisecond or the
// clock has gone back: with an old time of 5000 and now at 5000 or 4990, the result is 5001.
// Without this, checkVersion could accept a stale copy. An old time that does not parse is
// ignored.
std::string laterUpdatedAt(const json& old)
{
    std::int64_t now = parseIsoMillis(nowIso()).value_or(0);
    if (auto before = parseIsoMillis(textOf(old, "updatedAt")); before && *before >= now) {
        now = *before + 1;
    }
    return isoFromMillis(now);
}

// The check is opt-in: a request without If-Match passes. It must run on the record as loaded,
// before updatedAt is replaced.
void checkVersion(Ctx& ctx, const json& rec)
{
    if (!ctx.req.has_header("If-Match")) {
        return;
    }
    // The version is the "updatedAt" text exactly as the client received it.
    if (ctx.req.get_header_value("If-Match") != textOf(rec, "updatedAt")) {
        throw ApiError(412, "This record was changed elsewhere since it was read. Reload it and try again.",
                       "VERSION_CHANGED");
    }
}

// A missing record is refused by loadText, one whose text does not parse by refuseUnreadable. That
// call must not return, as the optional is dereferenced right after it.
json load(Ctx& ctx, const Kind& kind, const std::string& id)
{
    std::optional<json> rec = readRecord(kind.path, loadText(ctx, kind, id));
    if (!rec) {
        refuseUnreadable();
    }
    return std::move(*rec);
}

// The lookup is made under the caller's shop, and nothing found there becomes a 404 carrying the
// kind's label.
std::string loadText(Ctx& ctx, const Kind& kind, const std::string& id)
{
    std::optional<std::string> text = ctx.store.recordText(ctx.shop, kind.path, id);
    if (!text) {
        throw ApiError(404, kind.label + " not found.", "NOT_FOUND");
    }
    return std::move(*text);
}

// The order matters: the body is checked as sent, merged without the owned keys, then checked as a
// whole record. The id and times are set after the merge and before prepare, so the kind's hook
// sees them. A throw up to that point stores nothing. The nullptr passed as the old record marks a
// creation.
json createRecord(Ctx& ctx, const Kind& kind, json body)
{
    kind.check(ctx, body);
    json rec = json::object();
    merge(rec, std::move(body), kind.owned);
    checkRecord(kind, rec, nullptr);
    std::string now = nowIso();
    rec["_id"] = newId();
    rec["createdAt"] = now;
    rec["updatedAt"] = now;
    kind.prepare(ctx, rec, nullptr);
    ctx.store.insertRecord(ctx.shop, kind.path, rec);
    if (kind.after) {
        kind.after(ctx, rec, nullptr);
    }
    return rec;
}

// The page travels on ctx, not in the returned object, which stays empty: the items, the key they
// are listed under and their storage kind are left there with the pagination.
json listPage(Ctx& ctx, const std::string& storageKind, const std::string& key)
{
    auto [page, limit] = ctx.paging();
    RawPage result = ctx.store.listRaw(ctx.shop, storageKind, page, limit, ctx.sessionId);
    ctx.pagination = listPagination(page, limit, result.total);
    ctx.rawListKey = key;
    ctx.rawListKind = storageKind;
    ctx.rawList = std::move(result.items);
    return json::object();
}

}  // namespace records

namespace {

using namespace records;

void registerKind(Service& service, const Kind& kind)
{
    using Access = Service::Access;
    const std::string base = "/" + kind.path;
    // The id is one path segment, since the group stops at a slash; handlers read it as
    // ctx.match(1).
    const std::string withId = base + "/([^/]+)";

    service.route("GET", base, Access::Token, [kind](Ctx& ctx) { return listPage(ctx, kind.path, kind.path); });

    service.route("POST", base, Access::Token, [kind](Ctx& ctx) -> json {
        if (ctx.multipart()) {
            throw ApiError(415, "Send this record as JSON.", "UNSUPPORTED_MEDIA");
        }
        // The body is not read again after the route: taken apart rather than copied.
        json rec = createRecord(ctx, kind, std::move(ctx.body));
        ctx.status = 201;
        ctx.message = kind.label + " saved.";
        return {{kind.single, std::move(rec)}};
    });

    service.route("PUT", withId, Access::Token, [kind](Ctx& ctx) -> json {
        json old = load(ctx, kind, ctx.match(1));
        checkVersion(ctx, old);
        // Changes go into a copy. The untouched old record is still needed by checkRecord,
        // laterUpdatedAt, prepare and after, each of which works from the state before the update.
        json rec = old;
        if (ctx.multipart()) {
            if (kind.uploadPart.empty()) {
                throw ApiError(415, "Send this record as JSON.", "UNSUPPORTED_MEDIA");
            }
            if (!ctx.req.has_file(kind.uploadPart) || ctx.req.get_file_value(kind.uploadPart).filename.empty()) {
                throw ApiError(400, "Choose a file to upload.", "NO_FILE");
            }
            // One file a request: a second one would otherwise be dropped unseen.
            const auto files = std::count_if(ctx.req.files.begin(), ctx.req.files.end(), [&](const auto& part) {
                // A part counts if it has the upload's name or carries a filename under another
                // name, so two files are noticed whether they share a name or not.
                return part.first == kind.uploadPart || !part.second.filename.empty();
            });
            if (files > 1) {
                throw ApiError(400, "Upload one file at a time.", "TOO_MANY_FILES");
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
            // Stored only after the text parts have been checked and merged, so a text refused
            // there leaves no file behind.
            std::string url = ctx.storeUpload(ctx.req.get_file_value(kind.uploadPart), kind.uploadAllowsPdf);
            if (kind.uploadAppends) {
                // A missing key starts an empty list, and a value that is not an array, null
                // included, is replaced by one before the new url is appended.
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
            merge(rec, std::move(ctx.body), kind.owned);
        }
        checkRecord(kind, rec, &old);
        // Set here because merge skips updatedAt: without this line the record would keep its old
        // version and a second writer's If-Match would still agree.
        rec["updatedAt"] = laterUpdatedAt(old);
        kind.prepare(ctx, rec, &old);
        ctx.store.updateRecord(ctx.shop, kind.path, rec);
        if (kind.after) {
            kind.after(ctx, rec, &old);
        }
        ctx.message = kind.label + " saved.";
        return {{kind.single, std::move(rec)}};
    });

    service.route("DELETE", withId, Access::Token, [kind](Ctx& ctx) -> json {
        json rec = load(ctx, kind, ctx.match(1));
        if (kind.keep) {
            // Runs before the delete, so a throw from this hook leaves the record in place. The
            // removed hook runs afterwards and works from the copy loaded above, as the stored one
            // is gone.
            kind.keep(ctx, rec);
        }
        ctx.store.deleteRecord(ctx.shop, kind.path, ctx.match(1));
        if (kind.removed) {
            kind.removed(ctx, rec);
        }
        ctx.message = kind.label + " deleted.";
        return nullptr;
    });
}

}  // namespace

// Matches the kind's single name, the key a saved record is answered under, and builds the same
// wording as loadText. Tickets and notifications are not among these kinds and are spelled out;
// another name gives nullopt.
std::optional<std::string> records::notFoundText(const std::string& name)
{
    for (const Kind* kind : {&customersKind(), &suppliersKind(), &transactionsKind(), &billsKind(), &estimatesKind(),
                             &productsKind(), &remindersKind(), &paymentsKind(), &defaultersKind()}) {
        if (kind->single == name) {
            return kind->label + " not found.";
        }
    }
    if (name == "ticket") {
        return "Ticket not found.";
    }
    if (name == "notification") {
        return "Notification not found.";
    }
    return std::nullopt;
}

void Service::registerRecordRoutes()
{
    registerProductRoutes(*this);
    registerEstimateRoutes(*this);
    registerPaymentRoutes(*this);
    registerReminderRoutes(*this);
    registerDefaulterRoutes(*this);
    // The same nine kinds as in notFoundText: a new kind has to be added to both lists.
    for (const Kind* kind : {&customersKind(), &suppliersKind(), &transactionsKind(), &billsKind(), &estimatesKind(),
                             &productsKind(), &remindersKind(), &paymentsKind(), &defaultersKind()}) {
        registerKind(*this, *kind);
    }
}

}  // namespace svc
