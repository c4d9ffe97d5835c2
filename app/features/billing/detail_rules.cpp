/*
 * Decides what can be done with a bill or an estimate and what its banner says, as plain values.
 * Actions and footer go by the stored status, the amounts and the conversion state, while the
 * banner goes by the display status from BillingBill, so the two can name different statuses for
 * one document. The functions keep no state and only read the document passed in.
 */
#include "features/billing/detail_rules.h"

#include "state/billing_bill.h"
#include "ui/tokens/format.h"

namespace billing {
namespace {

// The comparison is exact and case-sensitive: "paid" does not match "Paid".
bool is(const QString& status, const char* name)
{
    return status == QLatin1String(name);
}

// The icon depends on the tone alone, so statuses that share a tone share an icon. The default
// covers neutral.
AppIcon iconFor(BadgeTone tone)
{
    switch (tone) {
    case BadgeTone::success: return AppIcon("check_circle");
    case BadgeTone::danger: return AppIcon("error");
    case BadgeTone::warning: return AppIcon("schedule");
    case BadgeTone::info: return AppIcon("schedule_send");
    case BadgeTone::brand: return AppIcon("published_with_changes");
    default: return AppIcon("edit_note");
    }
}

UiText estimateBanner(const QString& shown)
{
    if (is(shown, "Converted"))
        return u"This estimate was converted to a bill";
    if (is(shown, "Accepted"))
        return u"Customer accepted this estimate. Convert it to a bill.";
    if (is(shown, "Expired"))
        return u"This estimate has passed its validity date";
    if (is(shown, "Rejected"))
        return u"Customer rejected this estimate";
    if (is(shown, "Sent"))
        return u"Estimate sent. Waiting for the customer.";
    return u"Draft estimate. Not yet sent.";
}

// Paid and Draft return early, since their sentences need no payment state. For the rest, overdue
// is tested before partial: a partly paid bill shown as Overdue reads "Payment pending", not
// "Partially paid".
UiText billBanner(const DemoBill& bill, const QString& shown)
{
    const BillingBill rules(bill);
    const QString due = formatMoney(rules.balanceDue(), true);
    if (is(shown, "Paid")) {
        // The date is that of the last payment in list order; a bill without recorded payments
        // falls back to its own date.
        const QDateTime paidOn = bill.payments.isEmpty() ? bill.date : bill.payments.last().date;
        return UiText(u"Payment received on %1").arg(formatDate(paidOn));
    }
    if (is(shown, "Draft"))
        return UiText(u"Draft. Due %1 once sent").arg(due);
    // Whole sentences per case, so each translates as one.
    const bool overdue = is(shown, "Overdue");
    const bool partial = is(shown, "Partial");
    // A due date can be present and still invalid, so both are checked before it is put into a
    // sentence.
    if (bill.dueDate && bill.dueDate->isValid()) {
        const QString by = formatDate(*bill.dueDate);
        if (overdue)
            return UiText(u"Overdue: %1 by %2. Payment pending.").arg(due).arg(by);
        return partial ? UiText(u"Due: %1 by %2. Partially paid.").arg(due).arg(by)
                       : UiText(u"Due: %1 by %2. Payment pending.").arg(due).arg(by);
    }
    if (overdue)
        return UiText(u"Overdue: %1. Payment pending.").arg(due);
    return partial ? UiText(u"Due: %1. Partially paid.").arg(due) : UiText(u"Due: %1. Payment pending.").arg(due);
}

}  // namespace

// The order of appending is the order on screen. A Draft bill with 500 due and nothing received
// gets the six common actions, then markSent, markPaid and delete_.
QList<DetailAction> detailActions(const DemoBill& document)
{
    QList<DetailAction> actions{DetailAction::edit,    DetailAction::share,       DetailAction::printPreview,
                                DetailAction::viewPdf, DetailAction::downloadPdf, DetailAction::duplicate};
    const QString& status = document.status;
    if (document.isEstimate) {
        // A converted estimate offers no status change. Otherwise the current status is left out:
        // an Accepted estimate offers Sent and Rejected.
        if (!is(status, "Converted")) {
            if (!is(status, "Sent"))
                actions.append(DetailAction::markSent);
            if (!is(status, "Accepted"))
                actions.append(DetailAction::markAccepted);
            if (!is(status, "Rejected"))
                actions.append(DetailAction::markRejected);
        }
    } else {
        const BillingBill rules(document);
        if (is(status, "Draft"))
            actions.append(DetailAction::markSent);
        // The two tests are independent, so a partly paid bill can be marked either way.
        if (rules.received() > Money())
            actions.append(DetailAction::markUnpaid);
        if (rules.balanceDue() > Money())
            actions.append(DetailAction::markPaid);
    }
    actions.append(DetailAction::delete_);
    return actions;
}

// At most one flag is true, because convert needs an estimate and recordPayment needs a bill.
DetailFooter detailFooter(const DemoBill& document)
{
    DetailFooter footer;
    footer.convert = document.isEstimate && !BillingBill(document).wasConverted();
    footer.recordPayment =
        !document.isEstimate && BillingBill(document).balanceDue() > Money() && !is(document.status, "Cancelled");
    return footer;
}

StatusBanner statusBanner(const DemoBill& document)
{
    const QString shown = BillingBill(document).displayStatus();
    const BadgeTone tone = toneForStatus(shown);
    return {tone, iconFor(tone), document.isEstimate ? estimateBanner(shown) : billBanner(document, shown)};
}

}  // namespace billing
