// Defaulter reports and their evidence files.
#include "checks.h"
#include "records.h"

namespace svc::records {

namespace {

// Holds a shop's reports on customers who owe it money, with their evidence files. The generic
// record routes call the check, prepare and after functions through the Kind below: field types
// are looked at first, then the customer and the defaults, and the notice follows the save.
// Evidence has two routes of its own, since "evidence" is a key the service owns and a report's
// body cannot set it. Both load the report, change its list and store the whole record back.
void checkDefaulter(Ctx&, const json& body)
{
    expectRef(body, "customer");
    checkNumbers(body, {"dueAmount", "daysOverdue"});
    expectOneOf(body, "severity", {"low", "medium", "high", "critical"});
    expectOneOf(body, "status", {"active", "legal", "settled"});
    checkTexts(body, {"declaredAt", "settledAt", "notes", "reason"});
}

// Runs for new reports and for updates, so a status or severity sent as null falls back to its
// default in both cases.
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
        // A new report starts with an empty list whatever the body held; after that only the
        // evidence routes fill it.
        rec["evidence"] = json::array();
        auto business = ctx.store.shop(ctx.shop).value_or(json::object());
        // The shop's name is copied at filing, so renaming the shop later does not alter the
        // report.
        rec["reportedBy"] = textOf(business, "name");
    }
}

void afterDefaulter(Ctx& ctx, const json& rec, const json* old)
{
    // Only filing gives a notice; an update has an old record and stops here.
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

}  // namespace

const Kind& defaultersKind()
{
    static const Kind kind{"defaulters",   "defaulter",      "Defaulter report", {"evidence", "lastReminderAt"},
                           checkDefaulter, prepareDefaulter, afterDefaulter,     nullptr};
    return kind;
}

void registerDefaulterRoutes(Service& service)
{
    service.route("POST", R"(/defaulters/([^/]+)/evidence)", Service::Access::Token, [](Ctx& ctx) -> json {
        json report = load(ctx, defaultersKind(), ctx.match(1));
        if (!ctx.multipart()) {
            throw ApiError(400, "Attach the evidence files.", "NO_FILE");
        }
        std::vector<httplib::MultipartFormData> files;
        for (const auto& [name, part] : ctx.req.files) {
            // A form may repeat the "evidence" part, once per file. Parts without a file name are
            // skipped, as a file field left empty sends one.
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
        // Counted before anything is uploaded, so a refused request stores no file: 3 held and 3
        // sent make 6 and are turned away whole.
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

    service.route("DELETE", R"(/defaulters/([^/]+)/evidence/([^/]+))", Service::Access::Token, [](Ctx& ctx) -> json {
        json report = load(ctx, defaultersKind(), ctx.match(1));
        json evidence = report.value("evidence", json::array());
        std::string position = ctx.match(2);
        // Positions count from 0, so with 2 items "2" is not found. The digit and length tests
        // come first because std::stoul throws on text that is no number or is too large.
        if (!isDigits(position) || position.size() > 6 || !evidence.is_array() ||
            std::stoul(position) >= evidence.size()) {
            throw ApiError(404, "This evidence item was not found.", "NOT_FOUND");
        }
        // Later items move down one place: after removing 0, the former item 1 answers to position
        // 0.
        evidence.erase(std::stoul(position));
        report["evidence"] = evidence;
        report["updatedAt"] = nowIso();
        ctx.store.updateRecord(ctx.shop, "defaulters", report);
        ctx.message = "Evidence removed.";
        return {{"defaulter", report}};
    });
}

}  // namespace svc::records
