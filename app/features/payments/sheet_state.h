#pragma once

#include "features/common/party_picker.h"
#include "state/records.h"
#include "ui/focus_rule.h"
#include "ui/overlay_route.h"
#include "ui/ui_guard.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class DemoStore;
class QWidget;

namespace payments {

// inOpenOverlay (ui/overlay_route.h) tells whether a sheet's result still has a sheet to go to.

// The party card's tap of a payment sheet: the picker over `body`, and a chosen party handed to
// the body's setParty while the body still exists. A dismissed picker changes nothing.
template <typename Body>
QCoro::Task<> pickPartyFor(UiGuard<Body> body, std::shared_ptr<DemoStore> store)
{
    auto picking = showPartyPicker(body.get(), std::move(store));
    const PartyPtr party = co_await std::move(picking);
    if (!body || !party)
        co_return;
    body->setParty(party);
    // The keys go on where the form goes on: the stop after the party (the amount, mostly), so
    // digits typed after the choice land somewhere.
    const QList<QWidget*> stops = focus_rule::tabStops(body.get());
    const qsizetype card = stops.indexOf(body->partyCard());
    if (card >= 0 && card + 1 < stops.size())
        focus_rule::give(stops.at(card + 1));
}

}  // namespace payments
