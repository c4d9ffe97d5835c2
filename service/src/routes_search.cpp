// One search over every kind of record, answered as nine groups in their fixed order.
#include "checks.h"
#include "format.h"
#include "queries.h"
#include "readable.h"

#include <map>

namespace svc::queries {

namespace {

using Parties = std::map<std::string, std::optional<Derived::PartyRow>>;

const std::string* partyIdIn(const json& hit, const char* key)
{
    auto it = hit.find(key);
    if (it == hit.end() || it->is_null()) {
        return nullptr;
    }
    const json& ref = it->is_object() && it->contains("partyId") ? (*it)["partyId"] : *it;
    if (ref.is_string()) {
        return ref.get_ptr<const std::string*>();
    }
    for (const char* id : {"_id", "id"}) {
        if (ref.is_object() && ref.contains(id) && ref[id].is_string()) {
            return ref[id].get_ptr<const std::string*>();
        }
    }
    static const std::string none;
    return &none;
}

// The party references a group's hits carry, and whether the reference holds the party's kind.
std::vector<std::pair<const char*, bool>> partyKeys(SearchGroup group)
{
    switch (group) {
    case SearchGroup::transactions:
    case SearchGroup::payments:
    case SearchGroup::reminders: return {{"party", true}};
    case SearchGroup::bills:
    case SearchGroup::estimates: return {{"customer", false}, {"supplier", false}};
    case SearchGroup::defaulters: return {{"customer", false}};
    default: return {};
    }
}

// The stored record with its party reference replaced by the party's current name and phone;
// the reference is dropped when the party is gone.
std::string hitText(SearchGroup group, json hit, const Parties& parties)
{
    for (const auto& [key, withKind] : partyKeys(group)) {
        const std::string* id = partyIdIn(hit, key);
        if (!id) {
            continue;
        }
        auto known = parties.find(*id);
        if (known == parties.end() || !known->second) {
            hit.erase(key);
            continue;
        }
        const auto& party = *known->second;
        json current = {{"_id", party.id}};
        if (withKind) {
            current["partyId"] = party.id;
            current["partyType"] = party.kind;
        }
        current["name"] = party.name;
        current["phone"] = party.phone;
        hit[key] = std::move(current);
    }
    return hit.dump(-1, ' ', false, json::error_handler_t::replace);
}

struct Hits {
    SearchGroup group;
    std::string name;
    std::vector<std::string> bodies;
};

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
        // Under the storage lock only the hits' stored texts are read; they are read and written,
        // with their parties looked up in a second short read, after the lock is let go.
        std::string folded = foldText(q);
        auto hits = std::make_shared<std::vector<Hits>>();
        for (const auto& [group, name] : searchGroups()) {
            hits->push_back({group, name, ctx.store.derived().search(ctx.shop, group, folded, limit)});
        }
        ctx.render = [hits, &store = ctx.store, shop = ctx.shop] {
            // A hit that cannot be read is left out; those of groups without parties are answered
            // as stored, the others with their parties as they are now.
            std::vector<std::vector<json>> parsed(hits->size());
            Parties parties;
            for (std::size_t g = 0; g < hits->size(); ++g) {
                Hits& group = (*hits)[g];
                if (partyKeys(group.group).empty()) {
                    std::erase_if(group.bodies,
                                  [&](const std::string& body) { return !readableText(group.name, body); });
                    continue;
                }
                std::vector<std::string> kept;
                for (std::string& body : group.bodies) {
                    std::optional<json> hit = readRecord(group.name, body);
                    if (!hit) {
                        continue;
                    }
                    for (const auto& [key, withKind] : partyKeys(group.group)) {
                        if (const std::string* id = partyIdIn(*hit, key)) {
                            parties.emplace(*id, std::nullopt);
                        }
                    }
                    parsed[g].push_back(std::move(*hit));
                    kept.push_back(std::move(body));
                }
                group.bodies = std::move(kept);
            }
            if (!parties.empty()) {
                std::lock_guard lock(store.db().mutex());
                for (auto& [id, party] : parties) {
                    party = store.derived().party(shop, id);
                }
            }
            // "results" keeps the groups' order, which a sorted JSON object would lose.
            std::string results = R"({"code":null,"data":{"results":{)";
            for (std::size_t g = 0; g < hits->size(); ++g) {
                Hits& group = (*hits)[g];
                results += g == 0 ? "" : ",";
                results += json(group.name).dump() + ":[";
                for (std::size_t i = 0; i < group.bodies.size(); ++i) {
                    results += i == 0 ? "" : ",";
                    results +=
                        parsed[g].empty() ? group.bodies[i] : hitText(group.group, std::move(parsed[g][i]), parties);
                    std::string().swap(group.bodies[i]);
                }
                results += "]";
            }
            results += R"(}},"message":"OK","pagination":null,"success":true})";
            return Download{"application/json; charset=utf-8", std::move(results), {}};
        };
        return nullptr;
    });
}

}  // namespace svc::queries
