#include "features/common/party_balances.h"

#include "state/demo_store.h"

QHash<QString, double> partyBalances(const DemoStore& store)
{
    // The same sums in the same order as balanceFor: the opening, then each entry in list order.
    QHash<QString, double> running;
    QHash<QString, double> own;
    running.reserve(store.parties().size());
    for (const PartyPtr& party : store.parties()) {
        if (running.contains(party->id) || own.contains(party->id))
            continue;  // the first party with an id is the one partyFor finds
        if (party->serviceBalance)
            own.insert(party->id, *party->serviceBalance);
        else
            running.insert(party->id, party->signedOpening());
    }
    for (const EntryPtr& entry : store.entries()) {
        const auto it = running.find(entry->partyId);
        if (it != running.end())
            *it += entry->increases ? entry->amount : -entry->amount;
    }
    running.insert(own);
    return running;
}
