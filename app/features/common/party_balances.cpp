#include "features/common/party_balances.h"

#include "state/demo_store.h"

QHash<QString, double> partyBalances(const DemoStore& store)
{
    // Parties with one id all have the first one's balance, so a later one may replace it.
    const QList<PartyPtr>& parties = store.parties();
    QHash<QString, double> balances;
    balances.reserve(parties.size());
    for (qsizetype at = 0; at < parties.size(); ++at)
        balances.insert(parties[at]->id, store.balanceAt(at).rupees());
    return balances;
}
