/*
 * Counts and sums one party's entries and completed payments. ledgerFigures first gathers the
 * entry ids the party's payments link to, then adds the party's stored entries while noting which
 * of those ids it meets. A payment is added only when its entry was not found, so one transaction
 * is not counted twice. statusFor works on the resulting balance alone and reads no store.
 */
#include "features/parties/ledger_walk.h"

#include "state/demo_store.h"

namespace parties {

bool countsAsEntry(const DemoPayment& payment)
{
    return payment.status == QLatin1String("Completed");
}

QSet<QString> storedEntryIds(const DemoStore& store, const QSet<QString>& ids)
{
    return storedEntryIds(store.entries(), ids);
}

QSet<QString> storedEntryIds(const QList<EntryPtr>& entries, const QSet<QString>& ids)
{
    QSet<QString> stored;
    if (ids.isEmpty())
        return stored;
    for (const EntryPtr& entry : entries) {
        if (ids.contains(entry->id))
            stored.insert(entry->id);
    }
    return stored;
}

LedgerFigures ledgerFigures(const DemoStore& store, const Party& party)
{
    LedgerFigures figures;
    const auto add = [&figures](double amount, bool increases) {
        ++figures.entries;
        (increases ? figures.increasing : figures.reducing) += Money::fromRupees(amount);
    };
    // The party's linked payments are few: their entries are looked for among the party's own
    // entries first, and only the ones not found there among all the others.
    QSet<QString> linked;
    for (const PaymentPtr& payment : store.payments()) {
        if (payment->partyId == party.id && countsAsEntry(*payment) && payment->ledgerEntryId)
            linked.insert(*payment->ledgerEntryId);
    }
    QSet<QString> found;
    for (const EntryPtr& entry : store.entries()) {
        if (entry->partyId != party.id)
            continue;
        add(entry->amount, entry->increases);
        if (linked.contains(entry->id))
            found.insert(entry->id);
    }
    // A linked entry may be stored under another party. Its payment must still be skipped below,
    // so the ids not met yet are looked up among the entries of all parties.
    found.unite(storedEntryIds(store, linked - found));
    for (const PaymentPtr& payment : store.payments()) {
        if (payment->partyId != party.id || !countsAsEntry(*payment))
            continue;
        // A payment of 500 linked to a stored entry is left out here; with no link, or a link to
        // an entry that is not stored, its 500 counts by itself.
        if (payment->ledgerEntryId && found.contains(*payment->ledgerEntryId))
            continue;
        add(payment->amount, paymentRaisesBalance(*payment, &party));
    }
    return figures;
}

PartyStatus statusFor(double balance, bool hasEntries)
{
    if (balance > 0)
        return PartyStatus::owed;
    if (balance < 0)
        return PartyStatus::advance;
    // At exactly zero the entries decide: 500 up and 500 down is settled, no entries at all is
    // fresh.
    return hasEntries ? PartyStatus::settled : PartyStatus::fresh;
}

}  // namespace parties
