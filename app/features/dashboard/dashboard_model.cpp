/*
 * Turns the store's lists into the plain figures the dashboard shows. The shorter figuresOf reads
 * the entries itself and hands over to the longer one, which takes those results ready made and
 * filters, sorts and cuts the reminders and products. Totals are taken before the lists are cut,
 * so a count can exceed the rows beside it. summaryAmount picks an amount from the service's
 * answer or returns the caller's fallback.
 */
#include "features/dashboard/dashboard_model.h"

#include "features/dashboard/entry_figures.h"
#include "state/demo_store.h"
#include "state/ledger_source.h"

#include <algorithm>

namespace dashboard {

QString activityKind(const Party* party, bool increases)
{
    if (party && party->kind == PartyKind::supplier)
        return increases ? QStringLiteral("Purchase on credit") : QStringLiteral("Payment to supplier");
    return increases ? QStringLiteral("Credit given") : QStringLiteral("Payment received");
}

namespace {

QString nameOr(const PartyPtr& party)
{
    return party ? party->name : QString();
}

}  // namespace

Figures figuresOf(const DemoStore& store, const QDateTime& now)
{
    return figuresOf(store, now, entryFiguresOf(store.ledgerSource(), now));
}

Figures figuresOf(const DemoStore& store, const QDateTime& now, const EntryFigures& entries)
{
    Figures figures;
    figures.recent = entries.recent;

    QList<ReminderPtr> open;
    for (const ReminderPtr& reminder : store.reminders())
        if (!reminder->done)
            open.append(reminder);
    // Stable, so reminders due at the same instant keep the store's order instead of swapping
    // places between refreshes.
    std::stable_sort(open.begin(), open.end(),
                     [](const ReminderPtr& a, const ReminderPtr& b) { return a->scheduledAt < b->scheduledAt; });
    // Taken before the cut: with 7 open reminders this is 7, while mid(0, 3) below yields three
    // rows.
    figures.openReminders = int(open.size());
    const QDate today = now.date();
    for (const ReminderPtr& reminder : open.mid(0, kFollowUpRows)) {
        // Calendar days: a reminder due at any time today is not overdue yet.
        const bool overdue = reminder->scheduledAt.toLocalTime().date() < today;
        figures.followUps.append({reminder->id, nameOr(store.partyFor(reminder->partyId)), reminder->scheduledAt,
                                  reminder->amount, overdue});
    }

    // Stock equal to the alert level counts as low: 5 left with an alert at 5 is listed, 6 left is
    // not.
    QList<ProductPtr> low;
    for (const ProductPtr& product : store.products())
        if (product->stock <= product->lowStockAt)
            low.append(product);
    std::stable_sort(low.begin(), low.end(),
                     [](const ProductPtr& a, const ProductPtr& b) { return a->stock < b->stock; });
    figures.lowStock = int(low.size());
    for (const ProductPtr& product : low.mid(0, kStockRows))
        figures.stockWatch.append({product->id, product->name, product->category, product->stock, product->lowStockAt});

    // Any kind other than customer is counted as a supplier.
    for (const PartyPtr& party : store.parties())
        ++(party->kind == PartyKind::customer ? figures.counts.customers : figures.counts.suppliers);
    figures.counts.draftDocuments =
        int(std::count_if(store.bills().begin(), store.bills().end(),
                          [](const BillPtr& bill) { return bill->status == QLatin1String("Draft"); }));
    figures.counts.recordedPayments = int(store.payments().size());
    figures.counts.products = int(store.products().size());
    return figures;
}

QString firstName(const QString& ownerName)
{
    // Trimming comes first because a leading blank would otherwise make the first section empty.
    return ownerName.trimmed().section(QLatin1Char(' '), 0, 0);
}

double summaryAmount(const std::optional<QJsonObject>& answer, const QString& key, double fallback)
{
    if (!answer)
        return fallback;
    // A missing key gives an undefined value, which fails isObject() and isDouble() alike, so a
    // gap at any level ends in the fallback.
    const QJsonValue summary = answer->value(QLatin1String("summary"));
    if (!summary.isObject())
        return fallback;
    const QJsonValue figure = summary.toObject().value(key);
    if (!figure.isObject())
        return fallback;
    const QJsonValue amount = figure.toObject().value(QLatin1String("amount"));
    return amount.isDouble() ? amount.toDouble() : fallback;
}

int kpiColumns(int width)
{
    return width >= kKpiWide ? 4 : 2;
}

}  // namespace dashboard
