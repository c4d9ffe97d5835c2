// The defaulter searches: a name search over the shop's own reports, and the registry check over
// every shop's active reports, which leaves another shop's report only in its safe form.
#include "checks.h"
#include "format.h"
#include "queries.h"
#include "records.h"

#include <algorithm>
#include <chrono>

namespace svc::queries {

namespace {

// Changes only the bytes A to Z, so "ABC é" becomes "abc é". The bytes of multi-byte UTF-8
// characters fall outside that range and stay intact; letters of other scripts, and accented
// capitals, match only as written.
std::string lowerLatin(std::string text)
{
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// A report holds its customer either as a plain id or as an object with an _id. Both forms are
// looked up, and as one report has only one of them, it is not returned twice.
std::vector<json> reportsOf(Storage& store, const std::string& shop, const std::string& customer)
{
    std::vector<json> out;
    for (const char* path : {"$.customer", "$.customer._id"}) {
        for (auto& report : store.findWhere(shop, "defaulters", path, customer)) {
            out.push_back(std::move(report));
        }
    }
    return out;
}

json nameSearch(Ctx& ctx)
{
    std::string search = trim(ctx.req.get_param_value("search"));
    // The length is counted in characters, not bytes, so a name in a multi-byte script gets the
    // same room as a Latin one.
    if (search.empty() || fmt::utf8Length(search) > 100) {
        throw ApiError(400, "Search with 1 to 100 characters.", "INVALID_QUERY");
    }
    auto limit = static_cast<std::size_t>(intParam(ctx, "limit", 1, 100, 100));
    std::string needle = lowerLatin(search);
    struct Found {
        std::int64_t declared;
        json report;
    };
    std::vector<Found> found;
    for (auto& report : ctx.store.all(ctx.shop, "defaulters")) {
        auto party = ctx.store.derived().party(ctx.shop, refId(report.value("customer", json())));
        // The name comes from the party, not from the report, so a report whose party is not found
        // cannot match and is left out.
        if (!party || lowerLatin(party->name).find(needle) == std::string::npos) {
            continue;
        }
        report["customer"] = {{"_id", party->id}, {"name", party->name}, {"phone", party->phone}};
        report["customerName"] = party->name;
        // Falls back from declaredAt to createdAt and then to 0, which sorts an undated report
        // behind those dated after 1970. It is read before the report is moved into the list.
        std::int64_t declared =
            fmt::millisOf(report.value("declaredAt", json()), fmt::millisOf(report.value("createdAt", json()), 0));
        found.push_back({declared, std::move(report)});
    }
    // Newest first, with equal times kept in the order they were read. The limit is applied only
    // after this, so it drops the oldest matches and not arbitrary ones.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.declared > b.declared; });
    json list = json::array();
    for (std::size_t i = 0; i < found.size() && i < limit; ++i) {
        list.push_back(std::move(found[i].report));
    }
    ctx.pagination = listPagination(1, static_cast<std::int64_t>(limit), static_cast<std::int64_t>(list.size()));
    return {{"defaulters", list}};
}

// Whether another shop holds the number must not show in the answer's time either: every check
// answers this long after it arrived (far above its own work), whatever it found.
constexpr std::chrono::milliseconds kRegistryCheckTime{5};

json registryCheck(Ctx& ctx)
{
    // Set before anything can throw and counted from the arrival, not from now, so time already
    // spent is part of the wait.
    ctx.answerNotBefore = ctx.arrived + kRegistryCheckTime;
    bool byPhone = ctx.req.has_param("phone");
    bool byAadhaar = ctx.req.has_param("aadhaar");
    std::string value = byPhone ? ctx.req.get_param_value("phone")
        : byAadhaar             ? ctx.req.get_param_value("aadhaar")
                                : "";
    // The two flags are equal when both parameters are sent or neither is, so exactly one must be
    // present, with 10 digits for a phone or 12 for an Aadhaar number.
    if (byPhone == byAadhaar || !isDigits(value) || value.size() != (byPhone ? 10u : 12u)) {
        throw ApiError(400, "Check either a 10-digit phone number or a 12-digit Aadhaar number.", "INVALID_QUERY");
    }
    auto& derived = ctx.store.derived();
    auto customers = byPhone ? derived.customersByPhone(value) : derived.customersByAadhaar(value);
    // The caller's own customers first.
    std::stable_partition(customers.begin(), customers.end(),
                          [&](const Derived::PartyRow& c) { return c.shop == ctx.shop; });
    json reports = json::array();
    for (const auto& customer : customers) {
        for (auto& report : reportsOf(ctx.store, customer.shop, customer.id)) {
            std::string status = textOf(report, "status");
            // Reports in another state, or with no status, are left out, for the caller's own shop
            // as well as for others.
            if (status != "active" && status != "legal") {
                continue;
            }
            // The shop that holds the customer decides the form: the caller's own report goes out
            // whole, with the customer's id and name filled in.
            if (customer.shop == ctx.shop) {
                report["customer"] = {{"_id", customer.id}, {"name", customer.name}};
                reports.push_back(std::move(report));
                continue;
            }
            // What the privacy text promises other shopkeepers see of a report.
            json safe = {{"_id", report.value("_id", json())}, {"customerName", customer.name}};
            // Built up from a new object instead of removing keys from the report, so a field
            // added to reports later stays private unless it is named here. A missing field is
            // sent as null.
            for (const char* key : {"dueAmount", "daysOverdue", "severity", "status"}) {
                safe[key] = report.value(key, json());
            }
            reports.push_back(std::move(safe));
        }
    }
    return {{"reports", reports}};
}

}  // namespace

void registerRegistryRoutes(Service& service)
{
    service.route("GET", "/defaulters", Service::Access::Token, [](Ctx& ctx) -> json {
        // Presence alone selects the search: an empty "search" is refused by nameSearch and does
        // not fall back to the paged list.
        if (ctx.req.has_param("search")) {
            return nameSearch(ctx);
        }
        return records::listPage(ctx, "defaulters", "defaulters");
    });
    service.route("GET", "/defaulters/check", Service::Access::Token, registryCheck);
}

}  // namespace svc::queries
