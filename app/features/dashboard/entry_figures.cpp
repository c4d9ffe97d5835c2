#include "features/dashboard/entry_figures.h"

#include "features/dashboard/extras_model.h"
#include "state/ledger_source.h"
#include "state/party_facts.h"
#include "state/party_store.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dashboard {
namespace {

QList<ActivityRow> recentOf(const LedgerSource& ledger)
{
    // The newest few, equal dates in the store's order, picked in one pass: sorting a hundred
    // thousand entries for five rows would take a while.
    std::vector<std::pair<qint64, EntryPtr>> newest;
    newest.reserve(kRecentRows + 1);
    for (const EntryPtr& entry : ledger.entries) {
        const qint64 instant = instantOrder(entry->date);
        if (newest.size() == size_t(kRecentRows) && instant <= newest.back().first)
            continue;
        auto at = std::upper_bound(newest.begin(), newest.end(), instant,
                                   [](qint64 value, const auto& held) { return value > held.first; });
        newest.insert(at, {instant, entry});
        if (newest.size() > size_t(kRecentRows))
            newest.pop_back();
    }
    QList<ActivityRow> rows;
    for (const auto& [instant, entry] : newest) {
        const PartyPtr party = ledger.partyFor(entry->partyId);
        rows.append({entry->id, party ? party->name : QString(), activityKind(party.get(), entry->increases),
                     entry->date, entry->amount, entry->increases});
    }
    return rows;
}

}  // namespace

EntryFigures entryFiguresOf(const LedgerSource& ledger, const QDateTime& now)
{
    EntryFigures figures;
    figures.recent = recentOf(ledger);
    const MonthWindow thisMonth = monthOf(now);
    const MonthWindow lastMonth = monthOf(now, 1);
    // Compared as instants: turning each of a hundred thousand dates into local time would ask the
    // zone database every time.
    const qint64 thisStart = thisMonth.start.toMSecsSinceEpoch(), thisEnd = thisMonth.end.toMSecsSinceEpoch();
    const qint64 lastStart = lastMonth.start.toMSecsSinceEpoch(), lastEnd = lastMonth.end.toMSecsSinceEpoch();
    // The merged ledger: a completed payment without a stored entry is money moved too.
    for (const EntryPtr& entry : PartyStore::ledgerEntries(ledger)) {
        if (entry->increases || !entry->date.isValid())
            continue;  // credit given and purchases on credit are no money moved
        const qint64 instant = entry->date.toMSecsSinceEpoch();
        const bool inThisMonth = instant >= thisStart && instant < thisEnd;
        if (!inThisMonth && !(instant >= lastStart && instant < lastEnd))
            continue;
        const PartyPtr party = ledger.partyFor(entry->partyId);
        const bool supplier = party && party->kind == PartyKind::supplier;
        if (inThisMonth)
            (supplier ? figures.paidOut : figures.collected) += Money::fromRupees(entry->amount);
        else if (!supplier)
            figures.lastMonthCollected += Money::fromRupees(entry->amount);
    }
    return figures;
}

}  // namespace dashboard
