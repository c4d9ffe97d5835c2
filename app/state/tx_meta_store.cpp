#include "state/tx_meta_store.h"

#include "state/demo_store.h"
#include "ui/tokens/format.h"

TxMeta TxMetaStore::of(const DemoStore& store, const LedgerEntry& entry)
{
    if (!entry.raw.isEmpty())
        return TxMeta::fromJson(entry);
    for (const PaymentPtr& payment : store.payments()) {
        if (payment->ledgerEntryId && *payment->ledgerEntryId == entry.id)
            return ofUnsaved(entry, payment.get());
    }
    return ofUnsaved(entry, nullptr);
}

TxMeta TxMetaStore::ofUnsaved(const LedgerEntry& entry, const DemoPayment* linked)
{
    TxMeta meta;
    Money linesTotal;
    for (const ItemizedLine& line : savedItemLines(entry)) {
        meta.lines.append(TxLine{std::nullopt, line.name, line.quantity, line.rate, QStringLiteral("unit"), 0});
        linesTotal += Money::times(line.quantity, line.rate);
    }
    meta.category = meta.lines.isEmpty() ? TxCategory::simple : TxCategory::itemized;
    meta.subtotal = meta.lines.isEmpty() ? entry.amount : linesTotal.rupees();
    if (linked) {
        // The payment's own spelling ("Bank transfer") is kept.
        meta.paymentMode = linked->mode.isEmpty() ? QStringLiteral("Cash") : linked->mode;
        meta.referenceNo = linked->reference;
    }
    return meta;
}

bool isSupplierEntry(const DemoStore& store, const LedgerEntry& entry)
{
    const PartyPtr party = store.partyFor(entry.partyId);
    return party && party->kind == PartyKind::supplier;
}

QString directionLabel(const DemoStore& store, const LedgerEntry& entry)
{
    if (isSupplierEntry(store, entry))
        return entry.increases ? QStringLiteral("Purchase") : QStringLiteral("Payment");
    return entry.increases ? QStringLiteral("You Gave") : QStringLiteral("You Got");
}

QString receiptText(const DemoStore& store, const LedgerEntry& entry)
{
    const bool supplier = isSupplierEntry(store, entry);
    QString verb;
    if (entry.increases)
        verb = supplier ? QStringLiteral("Purchase from") : QStringLiteral("Credit given to");
    else
        verb = supplier ? QStringLiteral("Payment made to") : QStringLiteral("Payment received from");
    const PartyPtr party = store.partyFor(entry.partyId);
    QString text = verb + QLatin1Char(' ') + (party ? party->name : QStringLiteral("Unknown")) + QStringLiteral(": ") +
        formatMoney(entry.amount);
    const QString note = noteOf(entry);
    if (!note.isEmpty())
        text += QLatin1Char('\n') + note;
    return text;
}
