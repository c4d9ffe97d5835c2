// One search over every kind of record, answered as nine groups in their fixed order.
#include "checks.h"
#include "format.h"
#include "queries.h"

#include <map>

namespace svc::queries {

namespace {

using Parties = std::map<std::string, std::optional<Derived::PartyRow>>;

std::string idOf(const json& ref)
{
    if (ref.is_string()) {
        return ref.get<std::string>();
    }
    for (const char* key : {"_id", "id"}) {
        if (ref.is_object() && ref.contains(key) && ref[key].is_string()) {
            return ref[key].get<std::string>();
        }
    }
    return {};
}

// The stored record with its party reference replaced by the party's current name and phone;
// the reference is dropped when the party is gone.
std::string hitText(Ctx& ctx, SearchGroup group, const std::string& body, Parties& parties)
{
    if (group == SearchGroup::customers || group == SearchGroup::suppliers || group == SearchGroup::products) {
        return body;
    }
    json hit = json::parse(body);
    auto replace = [&](const char* key, bool withKind) {
        auto it = hit.find(key);
        if (it == hit.end() || it->is_null()) {
            return;
        }
        const json& ref = it->is_object() && it->contains("partyId") ? (*it)["partyId"] : *it;
        std::string id = idOf(ref);
        auto known = parties.find(id);
        if (known == parties.end()) {
            known = parties.emplace(id, ctx.store.derived().party(ctx.shop, id)).first;
        }
        const auto& party = known->second;
        if (!party) {
            hit.erase(key);
            return;
        }
        json current = {{"_id", party->id}};
        if (withKind) {
            current["partyId"] = party->id;
            current["partyType"] = party->kind;
        }
        current["name"] = party->name;
        current["phone"] = party->phone;
        *it = current;
    };
    switch (group) {
    case SearchGroup::transactions:
    case SearchGroup::payments:
    case SearchGroup::reminders: replace("party", true); break;
    case SearchGroup::bills:
    case SearchGroup::estimates:
        replace("customer", false);
        replace("supplier", false);
        break;
    case SearchGroup::defaulters: replace("customer", false); break;
    default: break;
    }
    return hit.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

void registerSearchRoute(Service& service)
{
    service.route("GET", "/search", Service::Access::Token, [](Ctx& ctx) -> json {
        std::string q = trim(ctx.req.has_param("q") ? ctx.req.get_param_value("q") : std::string());
        std::size_t length = fmt::utf8Length(q);
        if (length < 2 || length > 100) {
            throw ApiError(400, "Search with 2 to 100 characters.", "INVALID_QUERY");
        }
        auto limit = static_cast<std::size_t>(intParam(ctx, "limit", 1, 50, 25));
        // The query is only ever a bound of an index range: no pattern or query syntax reaches SQL.
        std::string folded = foldText(q);
        std::string results;
        Parties parties;
        for (const auto& [group, name] : searchGroups()) {
            results += results.empty() ? "{" : ",";
            results += json(name).dump() + ":[";
            bool first = true;
            for (const auto& body : ctx.store.derived().search(ctx.shop, group, folded, limit)) {
                results += first ? "" : ",";
                results += hitText(ctx, group, body, parties);
                first = false;
            }
            results += "]";
        }
        results += "}";
        // "results" keeps the groups' order, which a sorted JSON object would lose.
        auto text = std::make_shared<std::string>(std::move(results));
        ctx.render = [text] {
            return Download{"application/json; charset=utf-8",
                            R"({"code":null,"data":{"results":)" + *text +
                                R"(},"message":"OK","pagination":null,"success":true})"};
        };
        return nullptr;
    });
}

}  // namespace svc::queries
