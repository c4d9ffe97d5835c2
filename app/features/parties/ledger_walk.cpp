#include "features/parties/ledger_walk.h"

#include "state/demo_store.h"

#include <QSet>

namespace parties {

void walkLedger(const DemoStore& store, const std::function<void(const LedgerEntry&)>& onEntry,
                const std::function<void(const DemoPayment&)>& onPayment)
{
    QSet<QString> storedIds;
    storedIds.reserve(store.entries().size());
    for (const EntryPtr& entry : store.entries()) {
        storedIds.insert(entry->id);
        onEntry(*entry);
    }
    for (const PaymentPtr& payment : store.payments()) {
        if (payment->status != QLatin1String("Completed"))
            continue;
        if (payment->ledgerEntryId && storedIds.contains(*payment->ledgerEntryId))
            continue;
        onPayment(*payment);
    }
}

LedgerFigures ledgerFigures(const DemoStore& store, const Party& party)
{
    LedgerFigures figures;
    const auto add = [&figures](double amount, bool increases) {
        ++figures.entries;
        (increases ? figures.increasing : figures.reducing) += amount;
    };
    walkLedger(
        store,
        [&](const LedgerEntry& entry) {
            if (entry.partyId == party.id)
                add(entry.amount, entry.increases);
        },
        [&](const DemoPayment& payment) {
            // Only money paid out to a customer raises the balance.
            if (payment.partyId == party.id)
                add(payment.amount, party.kind == PartyKind::customer && payment.direction == QLatin1String("Paid"));
        });
    return figures;
}

PartyStatus statusFor(double balance, bool hasEntries)
{
    if (balance > 0)
        return PartyStatus::owed;
    if (balance < 0)
        return PartyStatus::advance;
    return hasEntries ? PartyStatus::settled : PartyStatus::fresh;
}

}  // namespace parties
