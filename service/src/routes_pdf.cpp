// Documents as PDF: the record, the shop and the party are read under the storage lock; the PDF is
// rendered after it is released. A bill's record, which may be long, is only read there: it is
// parsed, and its party looked up, once the lock is let go.
#include "checks.h"
#include "pdf_documents.h"
#include "queries.h"
#include "readable.h"
#include "records.h"

#include <mutex>
#include <utility>

namespace svc::queries {

namespace {

// A party that cannot be read is left out as a deleted one is: the document names what it kept.
std::optional<pdf::PartyInfo> partyOf(Ctx& ctx, const std::string& id)
{
    auto party = records::findReadableParty(ctx, id);
    if (!party) {
        return std::nullopt;
    }
    return pdf::partyInfo(party->type, party->record);
}

using Writer = std::string (*)(const json&, const pdf::ShopProfile&, const std::optional<pdf::PartyInfo>&);

// Measured before it is drawn, on a render slot of the shop's.
void answerPdf(Ctx& ctx, std::function<std::string()> write)
{
    ctx.render = [write = std::move(write), shop = ctx.shop] {
        return Download{"application/pdf", pdf::measuredThenDrawn(shop, write)};
    };
}

pdf::ShopProfile shopOf(Ctx& ctx)
{
    return pdf::shopProfile(ctx.store.shop(ctx.shop).value_or(json::object()));
}

std::string partyRef(const json& rec, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        auto it = rec.find(key);
        if (it != rec.end() && !it->is_null()) {
            return it->is_object() && it->contains("partyId") ? refId((*it)["partyId"]) : refId(*it);
        }
    }
    return {};
}

}  // namespace

void registerPdfRoutes(Service& service)
{
    using Access = Service::Access;
    for (bool estimate : {false, true}) {
        const records::Kind& kind = estimate ? records::estimatesKind() : records::billsKind();
        service.route("GET", "/" + kind.path + "/([^/]+)/pdf", Access::Token, [&kind, estimate](Ctx& ctx) -> json {
            // A parse of a few thousand lines under the lock would hold up every other shop: the
            // record is read (one that cannot be read refused), and its party looked up, once the
            // lock is let go.
            std::string text = records::loadText(ctx, kind, ctx.match(1));
            ctx.render = [&ctx, &kind, text = std::move(text), estimate, current = shopOf(ctx)] {
                std::optional<json> doc = readRecord(kind.path, text);
                if (!doc) {
                    refuseUnreadable();
                }
                std::optional<pdf::PartyInfo> party;
                {
                    const std::lock_guard lock(ctx.store.db().mutex());
                    party = partyOf(ctx, partyRef(*doc, {"customer", "supplier"}));
                }
                // Made once: the render runs twice, measured and then drawn.
                auto write = [doc = std::move(*doc), party = std::move(party), estimate, current] {
                    return pdf::billPdf(doc, estimate, pdf::issuedBy(doc, current), party);
                };
                return Download{"application/pdf", pdf::measuredThenDrawn(ctx.shop, write)};
            };
            return nullptr;
        });
    }
    for (const auto& [kind, writer] :
         {std::pair<const records::Kind*, Writer>{&records::transactionsKind(), pdf::transactionPdf},
          std::pair<const records::Kind*, Writer>{&records::paymentsKind(), pdf::paymentPdf}}) {
        service.route("GET", "/" + kind->path + "/([^/]+)/pdf", Access::Token, [kind, writer](Ctx& ctx) -> json {
            json rec = records::load(ctx, *kind, ctx.match(1));
            auto party = partyOf(ctx, partyRef(rec, {"party"}));
            answerPdf(ctx,
                      [rec = std::move(rec), writer, shop = shopOf(ctx), party] { return writer(rec, shop, party); });
            return nullptr;
        });
    }
}

}  // namespace svc::queries
