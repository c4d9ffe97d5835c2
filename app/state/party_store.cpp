#include "state/party_store.h"

#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/ledger_source.h"
#include "state/party_rules.h"
#include "ui/tokens/format.h"

#include <QJsonObject>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

EntryPtr paymentEntry(const LedgerSource& ledger, const DemoPayment& payment)
{
    const PartyPtr party = ledger.partyFor(payment.partyId);
    const bool increases = paymentRaisesBalance(payment, party.get());
    auto entry = std::make_shared<LedgerEntry>(payment.date, QStringLiteral("payment:") + payment.id, increases,
                                               payment.notes, payment.partyId, payment.amount);
    entry->raw = QJsonObject{
        {QStringLiteral("source"), QStringLiteral("payment")},
        {QStringLiteral("paymentId"), payment.id},
        {QStringLiteral("direction"), payment.direction},
        {QStringLiteral("paymentMode"), json::mode(payment.mode)},
        {QStringLiteral("referenceNo"), payment.reference},
        {QStringLiteral("subtotal"), payment.amount},
        {QStringLiteral("category"), QStringLiteral("simple")},
    };
    return entry;
}

struct Positioned {
    EntryPtr entry;
    qsizetype position;
};

QList<Positioned> positionedEntriesOf(const DemoStore& store, const QString& partyId)
{
    QList<Positioned> result;
    const QList<EntryPtr> merged = PartyStore::ledgerEntries(store);
    for (qsizetype i = 0; i < merged.size(); ++i) {
        if (merged[i]->partyId == partyId)
            result.append({merged[i], i});
    }
    return result;
}

double totalOf(const DemoStore& store, const QString& partyId, bool increasing)
{
    Money sum;
    for (const EntryPtr& entry : PartyStore::ledgerEntries(store)) {
        if (entry->partyId == partyId && entry->increases == increasing)
            sum += Money::fromRupees(entry->amount);
    }
    return sum.rupees();
}

QString firstLine(const QString& text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return end < 0 ? text : text.left(end);
}

}  // namespace

QList<EntryPtr> PartyStore::ledgerEntries(const DemoStore& store)
{
    return ledgerEntries(store.ledgerSource());
}

QList<EntryPtr> PartyStore::ledgerEntries(const LedgerSource& ledger)
{
    QList<EntryPtr> merged = ledger.entries;
    // The stored entries' ids, read once for all the payments (a search each would walk a large
    // shop's hundred thousand entries per payment).
    std::optional<QSet<QStringView>> storedIds;
    for (const PaymentPtr& payment : ledger.payments) {
        if (payment->status != QLatin1String("Completed"))
            continue;
        if (payment->ledgerEntryId) {
            if (!storedIds) {
                storedIds.emplace();
                storedIds->reserve(ledger.entries.size());
                for (const EntryPtr& entry : ledger.entries)
                    storedIds->insert(entry->id);
            }
            if (storedIds->contains(*payment->ledgerEntryId))
                continue;
        }
        merged.append(paymentEntry(ledger, *payment));
    }
    return merged;
}

PaymentPtr PartyStore::paymentOfEntry(const DemoStore& store, const QString& entryId)
{
    for (const PaymentPtr& payment : store.payments()) {
        if (payment->ledgerEntryId == entryId)
            return payment;
    }
    return nullptr;
}

QHash<QString, PaymentPtr> PartyStore::paymentsByEntry(const DemoStore& store)
{
    QHash<QString, PaymentPtr> byEntry;
    for (const PaymentPtr& payment : store.payments()) {
        if (payment->ledgerEntryId && !byEntry.contains(*payment->ledgerEntryId))
            byEntry.insert(*payment->ledgerEntryId, payment);
    }
    return byEntry;
}

QList<EntryPtr> PartyStore::entriesOf(const DemoStore& store, const QString& partyId)
{
    QList<Positioned> entries = positionedEntriesOf(store, partyId);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Positioned& a, const Positioned& b) { return a.entry->date > b.entry->date; });
    QList<EntryPtr> result;
    result.reserve(entries.size());
    for (const Positioned& item : entries)
        result.append(item.entry);
    return result;
}

QHash<QString, double> PartyStore::runningBalances(const DemoStore& store, const Party& party)
{
    QList<Positioned> entries = positionedEntriesOf(store, party.id);
    std::sort(entries.begin(), entries.end(), [](const Positioned& a, const Positioned& b) {
        if (a.entry->date != b.entry->date)
            return a.entry->date < b.entry->date;
        return a.position > b.position;
    });
    QHash<QString, double> balances;
    Money balance = Money::fromRupees(party.signedOpening());
    for (const Positioned& item : entries) {
        const Money amount = Money::fromRupees(item.entry->amount);
        balance += item.entry->increases ? amount : -amount;
        balances.insert(item.entry->id, balance.rupees());
    }
    return balances;
}

double PartyStore::totalIncreasing(const DemoStore& store, const QString& partyId)
{
    return totalOf(store, partyId, true);
}

double PartyStore::totalReducing(const DemoStore& store, const QString& partyId)
{
    return totalOf(store, partyId, false);
}

PartyStatus PartyStore::statusOf(const DemoStore& store, const Party& party)
{
    const double balance = store.balanceFor(party.id);
    if (balance > 0)
        return PartyStatus::owed;
    if (balance < 0)
        return PartyStatus::advance;
    return hasTransactions(store, party.id) ? PartyStatus::settled : PartyStatus::fresh;
}

bool PartyStore::hasTransactions(const DemoStore& store, const QString& partyId)
{
    const QList<EntryPtr> merged = ledgerEntries(store);
    return std::any_of(merged.begin(), merged.end(), [&](const EntryPtr& entry) { return entry->partyId == partyId; });
}

QList<BillPtr> PartyStore::billsOf(const DemoStore& store, const QString& partyId)
{
    QList<BillPtr> bills;
    for (const BillPtr& bill : store.bills()) {
        if (bill->partyId == partyId)
            bills.append(bill);
    }
    std::stable_sort(bills.begin(), bills.end(), [](const BillPtr& a, const BillPtr& b) { return a->date > b->date; });
    return bills;
}

QList<ReminderPtr> PartyStore::remindersOf(const DemoStore& store, const QString& partyId)
{
    QList<ReminderPtr> reminders;
    for (const ReminderPtr& reminder : store.reminders()) {
        if (reminder->partyId == partyId)
            reminders.append(reminder);
    }
    std::stable_sort(reminders.begin(), reminders.end(),
                     [](const ReminderPtr& a, const ReminderPtr& b) { return a->scheduledAt < b->scheduledAt; });
    return reminders;
}

double PartyStore::unpaidBillsOf(const DemoStore& store, const QString& partyId)
{
    Money sum;
    for (const BillPtr& bill : store.bills()) {
        if (bill->partyId != partyId || bill->isEstimate)
            continue;
        const QString& status = bill->status;
        if (status == QLatin1String("Sent") || status == QLatin1String("Partial") || status == QLatin1String("Overdue"))
            sum += bill->dueAmount();
    }
    return sum.rupees();
}

DefaulterPtr PartyStore::activeDefaulterOf(const DemoStore& store, const QString& partyId)
{
    for (const DefaulterPtr& report : store.defaulters()) {
        if (report->partyId == partyId && report->status == QLatin1String("Active"))
            return report;
    }
    return nullptr;
}

QString buildStatementText(const DemoStore& store, const Party& party)
{
    const bool supplier = party.kind == PartyKind::supplier;
    QString text;
    text += QStringLiteral("Account statement for ") + party.name + QLatin1Char('\n');
    text += QStringLiteral("Phone: ") + party.phone + QLatin1Char('\n');
    text += QStringLiteral("Opening balance: ") + formatMoney(party.opening) + QStringLiteral(" (") +
        openingTypeLabel(party.openingType) + QStringLiteral(")\n");
    text += QLatin1Char('\n');

    const QHash<QString, double> balances = PartyStore::runningBalances(store, party);
    for (const EntryPtr& entry : PartyStore::entriesOf(store, party.id)) {
        QString label;
        if (supplier)
            label = entry->increases ? QStringLiteral("Purchase") : QStringLiteral("Payment");
        else
            label = entry->increases ? QStringLiteral("You gave") : QStringLiteral("You got");
        text += formatDate(entry->date) + QStringLiteral("  ") + label + QStringLiteral("  ") +
            formatMoney(entry->amount) + QStringLiteral("  ->  ") + formatMoney(balances.value(entry->id, 0));
        const QString note = entry->note.trimmed();
        if (!note.isEmpty())
            text += QStringLiteral("  (") + firstLine(note) + QLatin1Char(')');
        text += QLatin1Char('\n');
    }

    text += QLatin1Char('\n');
    const double balance = store.balanceFor(party.id);
    text += (balance > 0 ? QStringLiteral("Balance owed") : QStringLiteral("Balance")) + QStringLiteral(": ") +
        formatMoney(std::fabs(balance)) + QLatin1Char('\n');
    return text;
}

bool hasBalanceToRemind(const DemoStore& store, const Party& party)
{
    return store.balanceFor(party.id) > 0;
}

QString reminderMessageFor(const DemoStore& store, const Party& party)
{
    // Whole rupees, halves up, no digit grouping.
    const QString amount = plainAmount(Money::fromRupees(store.balanceFor(party.id)).abs().wholeRupees());
    return QStringLiteral("Dear ") + party.name + QStringLiteral(" ji, this is a payment reminder from ") +
        store.businessName() + QStringLiteral(". Your outstanding amount of \u20B9") + amount +
        QStringLiteral(" is overdue. Kindly arrange the payment at your earliest convenience. Thank you.");
}
