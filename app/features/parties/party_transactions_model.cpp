/*
 * Turns a party's ledger entries into the rows and tab counts of the Transactions tab. entryRows()
 * reads entries, balances and payments from the store once, then walks the entries: it counts,
 * filters, and describes them through entryParticulars(). It holds no state, so a changed filter
 * means calling it again.
 */
#include "features/parties/party_transactions_model.h"

#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/party_store.h"
#include "state/tx_meta.h"

namespace parties {

QString entryParticulars(PartyKind kind, const LedgerEntry& entry)
{
    if (isItemizedTransaction(entry)) {
        const qsizetype count = entry.itemLines.size();
        if (count == 0)
            return QStringLiteral("Itemized transaction");
        return count == 1 ? QStringLiteral("Itemized transaction (1 item)")
                          : QStringLiteral("Itemized transaction (%1 items)").arg(count);
    }
    // Trimming first skips leading blank lines: "\n\nRice\nfor May" gives "Rice". The result is
    // empty only when the whole note is blank, the same test entryRows() uses for its caption
    // flag.
    const QString firstLine = entry.note.trimmed().section(QLatin1Char('\n'), 0, 0);
    if (!firstLine.isEmpty())
        return firstLine;
    if (kind == PartyKind::customer)
        return entry.increases ? QStringLiteral("Amount given") : QStringLiteral("Payment received");
    return entry.increases ? QStringLiteral("Purchase") : QStringLiteral("Payment");
}

QString shownParticulars(const EntryRow& row)
{
    if (!row.captionText)
        return row.particulars;
    // The number is put in after translation: for 3 items the pattern with %1 is looked up, not
    // the finished "(3 items)". The texts for 0 and 1 items hold no number to fill in and are
    // looked up whole.
    const qsizetype count = row.entry->itemLines.size();
    if (isItemizedTransaction(*row.entry) && count > 1)
        return trText(QStringLiteral("Itemized transaction (%1 items)")).arg(count);
    return trText(row.particulars);
}

bool isPaymentBacked(const LedgerEntry& entry)
{
    return entry.raw.value(QLatin1String("source")).toString() == QLatin1String("payment");
}

std::optional<QString> paymentIdOf(const LedgerEntry& entry)
{
    // A missing id or one stored as a number gives none.
    const QJsonValue id = entry.raw.value(QLatin1String("paymentId"));
    return id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
}

EntryRows entryRows(const DemoStore& store, const Party& party, const EntryFilters& filters)
{
    EntryRows result;
    const QList<EntryPtr> entries = PartyStore::entriesOf(store, party.id);
    // Balances are worked out before any filter, so a row keeps its true balance when its
    // neighbours are hidden.
    const QHash<QString, double> balances = PartyStore::runningBalances(store, party);
    const QString query = filters.search.trimmed().toLower();
    const QHash<QString, PaymentPtr> payments = PartyStore::paymentsByEntry(store);
    result.all = int(entries.size());
    for (const EntryPtr& entry : entries) {
        // Counting must stay above the first continue, or the tab counts would shrink with the
        // filters.
        if (entry->increases)
            ++result.increasing;
        else
            ++result.reducing;
        if (filters.increases && *filters.increases != entry->increases)
            continue;
        // The search looks at what the row shows: a caption of ours in English and as translated.
        const QString particulars = entryParticulars(party.kind, *entry);
        const bool caption = isItemizedTransaction(*entry) || entry->note.trimmed().isEmpty();
        const EntryRow row{entry, balances.value(entry->id, 0), particulars, caption, payments.contains(entry->id)};
        if (!query.isEmpty() && !particulars.toLower().contains(query) &&
            !shownParticulars(row).toLower().contains(query))
            continue;
        // Both ends are inclusive, and a from day later than the to day lets no row through.
        const QDate day = entry->date.date();
        if ((filters.from && day < *filters.from) || (filters.to && day > *filters.to))
            continue;
        result.rows.append(row);
    }
    return result;
}

}  // namespace parties
