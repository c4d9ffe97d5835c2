#include "features/common/party_balances.h"

#include "state/demo_store.h"
#include "state/party_facts.h"

QHash<QString, double> partyBalances(const DemoStore& store)
{
    // The store's facts hold balanceFor's sums, worked out once per store change.
    const PartyFacts& facts = store.partyFacts();
    QHash<QString, double> balances;
    balances.reserve(store.parties().size());
    for (const PartyPtr& party : store.parties()) {
        if (balances.contains(party->id))
            continue;  // the first party with an id is the one partyFor finds
        balances.insert(party->id, party->serviceBalance ? *party->serviceBalance
                                                          : facts.at(facts.find(party->id)).ledgerBalance.rupees());
    }
    return balances;
}
