#include "features/common/party_balances.h"

#include "state/demo_store.h"

QHash<QString, double> partyBalances(const DemoStore& store)
{
    // The same sums as balanceFor, in whole paise: the opening, then each entry.
    QHash<QString, Money> running;
    QHash<QString, double> own;
    running.reserve(store.parties().size());
    for (const PartyPtr& party : store.parties()) {
        if (running.contains(party->id) || own.contains(party->id))
            continue;  // the first party with an id is the one partyFor finds
        if (party->serviceBalance)
            own.insert(party->id, *party->serviceBalance);
        else
            running.insert(party->id, Money::fromRupees(party->signedOpening()));
    }
    for (const EntryPtr& entry : store.entries()) {
        const auto it = running.find(entry->partyId);
        if (it != running.end()) {
            const Money amount = Money::fromRupees(entry->amount);
            *it += entry->increases ? amount : -amount;
        }
    }
    for (auto it = running.cbegin(); it != running.cend(); ++it)
        own.insert(it.key(), it.value().rupees());
    return own;
}
