#include "state/ledger_source.h"

PartyPtr LedgerSource::partyFor(const QString& id) const
{
    if (!partyIndex)
        partyIndex = indexPartyIds(parties);
    const qsizetype at = partyIndex->value(id, -1);
    return at < 0 ? nullptr : parties.at(at);
}

std::shared_ptr<const QHash<QString, qsizetype>> indexPartyIds(const QList<PartyPtr>& parties)
{
    auto index = std::make_shared<QHash<QString, qsizetype>>();
    index->reserve(parties.size());
    // Backwards, so that an id held twice keeps its first position, as a search from the front finds.
    for (qsizetype at = parties.size() - 1; at >= 0; --at)
        index->insert(parties.at(at)->id, at);
    return index;
}
