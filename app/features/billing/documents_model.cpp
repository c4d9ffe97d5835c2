/*
 * Takes a snapshot of the store's bills or estimates and answers the list's questions from it: key
 * figures, counts per status and the rows that pass the filters. The constructor does the costly
 * work once, working out party name, shown status, balance and search text per row and sorting by
 * date, so that filtering only compares ready values. The free functions after it decide whether
 * an action is refused and word the empty list and the confirmations.
 */
#include "features/billing/documents_model.h"

#include "i18n/i18n.h"
#include "state/billing_bill.h"
#include "state/billing_store.h"
#include "state/demo_store.h"

#include <QTime>

#include <algorithm>
#include <limits>
#include <vector>

namespace billing {
namespace {

// Not a status but the value for "no status filter"; matchesStatus() accepts every document for
// it.
const QString kAll = QStringLiteral("All");

bool isStatus(const QString& status, const char* name)
{
    return status == QLatin1String(name);
}

}  // namespace

// Looks at the search text as typed, so spaces alone count as a filter, although rows() trims them
// and then matches everything.
bool DocumentFilters::isFiltered() const
{
    return !search.isEmpty() || status != kAll || from || to;
}

// These strings are compared with the displayed status, so their spelling must match it exactly
// and they stay untranslated.
QStringList statusSegments(bool estimates)
{
    if (estimates) {
        return {kAll,
                QStringLiteral("Draft"),
                QStringLiteral("Sent"),
                QStringLiteral("Accepted"),
                QStringLiteral("Expired"),
                QStringLiteral("Rejected"),
                QStringLiteral("Converted")};
    }
    return {kAll, QStringLiteral("Unpaid"), QStringLiteral("Paid"), QStringLiteral("Overdue"), QStringLiteral("Draft")};
}

bool matchesStatus(const DemoBill& document, const QString& segment)
{
    if (segment == kAll)
        return true;
    const BillingBill rules(document);
    const QString shown = rules.displayStatus();
    // "Unpaid" is a group and not a single status, so segments can overlap. One unpaid bill shown
    // as Overdue counts under All, Unpaid and Overdue, and the counts need not add up to All.
    if (!document.isEstimate && segment == QLatin1String("Unpaid"))
        return !rules.isPaid() && !isStatus(shown, "Cancelled") && !isStatus(shown, "Draft");
    return shown == segment;
}

DocumentsModel::DocumentsModel(const DemoStore& store, bool estimates) : estimates_(estimates)
{
    for (const BillPtr& bill : store.bills()) {
        if (bill->isEstimate != estimates)
            continue;
        DocumentRow row;
        row.document = bill;
        // The store's index of party ids is made with its lists, aside on a large shop.
        const PartyPtr party = store.partyFor(bill->partyId);
        // The name in the party's own record wins; the name derived from the bill is only the
        // fallback when no record is found.
        row.partyName = party ? party->name : BillingStore::billPartyName(store, *bill);
        row.partyNameless = !party && hasNoPartyName(store, *bill);
        const BillingBill rules(*bill);
        row.shownStatus = rules.displayStatus();
        row.balance = rules.balanceDue();
        // The searchable text is joined with spaces and lowercased once here, and rows()
        // lowercases the typed text to match. Number "INV-7", party "Asha", no notes and status
        // "Paid" give "inv-7 asha  paid", to which the names of the lines are added.
        QString text = bill->number + QLatin1Char(' ') + row.partyName + QLatin1Char(' ') + bill->notes +
            QLatin1Char(' ') + row.shownStatus;
        for (const BillLine& line : bill->lines)
            text += QLatin1Char(' ') + line.name;
        row.haystack = text.toLower();
        rows_.append(std::move(row));
    }
    // By the instant, read once per row: comparing the dates themselves converts them each time.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(size_t(rows_.size()));
    for (qsizetype at = 0; at < rows_.size(); ++at) {
        const QDateTime& date = rows_[at].document->date;  // an invalid one last, as before
        // The smallest value puts undated documents at the end, because the sort is descending.
        order.emplace_back(date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), at);
    }
    // Newest first, with equal instants left in the store's order. Instants 100, 300, 100 give the
    // indexes 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<DocumentRow> sorted;
    sorted.reserve(rows_.size());
    // Each index occurs once in the order, so no row is read after it has been moved out.
    for (const auto& [when, at] : order)
        sorted.append(std::move(rows_[at]));
    rows_ = std::move(sorted);
}

// The groups overlap on purpose of the conditions: an unpaid bill shown as Overdue with a balance
// of 400 adds 400 to both the unpaid and the overdue sums. Some tests read the stored status and
// others the shown one, so they are not interchangeable.
BillKpis DocumentsModel::billKpis() const
{
    BillKpis kpis;
    for (const DocumentRow& row : rows_) {
        const DemoBill& bill = *row.document;
        const BillingBill rules(bill);
        if (!rules.isPaid() && !isStatus(row.shownStatus, "Cancelled") && !isStatus(bill.status, "Draft")) {
            kpis.unpaid += row.balance;
            ++kpis.unpaidCount;
        }
        // Added for every bill whatever its status, so money received on a part-paid bill counts
        // too.
        kpis.received += rules.received();
        if (isStatus(bill.status, "Paid"))
            ++kpis.paidInFull;
        if (isStatus(row.shownStatus, "Overdue")) {
            kpis.overdue += row.balance;
            ++kpis.overdueCount;
        }
        if (isStatus(bill.status, "Draft"))
            ++kpis.drafts;
    }
    return kpis;
}

// Pending goes by the stored status and expired by the shown one. An estimate stored as Sent but
// shown as Expired therefore counts in both.
EstimateKpis DocumentsModel::estimateKpis() const
{
    EstimateKpis kpis;
    for (const DocumentRow& row : rows_) {
        const DemoBill& estimate = *row.document;
        if (isStatus(estimate.status, "Draft") || isStatus(estimate.status, "Sent")) {
            kpis.pending += estimate.total();
            ++kpis.pendingCount;
        }
        if (isStatus(estimate.status, "Accepted")) {
            ++kpis.accepted;
            kpis.acceptedTotal += estimate.total();
        }
        if (isStatus(estimate.status, "Converted"))
            ++kpis.converted;
        if (isStatus(row.shownStatus, "Expired"))
            ++kpis.expired;
    }
    return kpis;
}

// Ignores the search and the dates, so a tab can show a higher number than the table has rows.
int DocumentsModel::segmentCount(const QString& segment) const
{
    return int(std::count_if(rows_.begin(), rows_.end(),
                             [&](const DocumentRow& row) { return matchesStatus(*row.document, segment); }));
}

// A row must pass every filter that is set. The result keeps the model's newest-first order and
// leaves the model unchanged.
QList<DocumentRow> DocumentsModel::rows(const DocumentFilters& filters) const
{
    const QString needle = filters.search.trimmed().toLower();
    // The to date counts up to 23:59:59 of its day.
    const std::optional<QDateTime> from =
        filters.from ? std::optional<QDateTime>(QDateTime(*filters.from, QTime(0, 0))) : std::nullopt;
    // Both bounds are inclusive and in local time, so the same day in both fields selects that one
    // day.
    const std::optional<QDateTime> to =
        filters.to ? std::optional<QDateTime>(QDateTime(*filters.to, QTime(23, 59, 59))) : std::nullopt;
    QList<DocumentRow> shown;
    for (const DocumentRow& row : rows_) {
        const DemoBill& document = *row.document;
        if (!matchesStatus(document, filters.status))
            continue;
        // Dates compare as instants: no conversion to local time per row.
        if (from && document.date < *from)
            continue;
        if (to && document.date > *to)
            continue;
        if (!needle.isEmpty() && !row.haystack.contains(needle))
            continue;
        shown.append(row);
    }
    return shown;
}

// The last value offers the create button, and it is true exactly when the section has no
// documents at all; refreshRows() relies on this when it swaps the button.
EmptyListTexts emptyListTexts(bool estimates, bool hasDocuments, const QString& status)
{
    if (!hasDocuments) {
        if (estimates)
            return {u"No estimates yet", u"Create an estimate to quote a customer.", true};
        return {u"No bills yet", u"Create your first bill to start collecting payments.", true};
    }
    const UiText message(u"Try changing the search, status or date filters.");
    if (!estimates)
        return {u"No invoices in this category", message, false};
    if (status == kAll)
        return {u"No estimates", message, false};
    // The status is translated before it is lowercased and inserted: "Draft" gives "No draft
    // estimates" in English.
    return {UiText(u"No %1 estimates").arg(trText(status).toLower()), message, false};
}

// No value means that the payment may go ahead. A balance of exactly zero is refused, and so is a
// cancelled bill even if it still has a balance.
std::optional<UiText> recordPaymentRefusal(const DemoBill& bill)
{
    if (BillingBill(bill).balanceDue() > Money() && !isStatus(bill.status, "Cancelled"))
        return std::nullopt;
    return UiText(u"%1 has nothing left to collect.").arg(bill.number);
}

// Only an earlier conversion refuses; an expired or rejected estimate is not stopped here.
std::optional<UiText> convertRefusal(const DemoBill& estimate)
{
    if (!BillingBill(estimate).wasConverted())
        return std::nullopt;
    return UiText(u"%1 is already converted to a bill.").arg(estimate.number);
}

ConfirmDialogRequest deleteConfirmation(const DemoBill& document)
{
    return {.title = document.isEstimate ? UiText(u"Delete estimate") : UiText(u"Delete bill"),
            .message = UiText(u"Delete %1? This cannot be undone.").arg(document.number),
            .confirmLabel = u"Delete",
            .danger = true};
}

ConfirmDialogRequest convertConfirmation(const DemoBill& estimate, bool editHint)
{
    // Both variants need the %1, because the number is filled in once for either of them below.
    const UiText message = editHint
        ? UiText(u"%1 will be marked Converted and a new draft bill with the same items is created. "
                 u"You can edit it before sending.")
        : UiText(u"%1 will be marked Converted and a new draft bill with the same items is created.");
    return {.title = UiText(u"Convert to bill?"),
            .message = message.arg(estimate.number),
            .confirmLabel = u"Convert",
            .danger = false};
}

// A name made of spaces counts as missing. The buyer found through the store is consulted only
// when the document has no name of its own.
bool hasNoPartyName(const DemoStore& store, const DemoBill& document)
{
    if (!document.partyName.trimmed().isEmpty())
        return false;
    const std::optional<DocumentBuyer> buyer = BillingStore::buyerOf(store, document);
    return !buyer || buyer->name.trimmed().isEmpty();
}

}  // namespace billing
