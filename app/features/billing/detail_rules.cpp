#include "features/billing/detail_rules.h"

#include "i18n/i18n.h"
#include "state/billing_bill.h"
#include "ui/tokens/format.h"

namespace billing {
namespace {

bool is(const QString& status, const char* name)
{
    return status == QLatin1String(name);
}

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

QString estimateBanner(const QString& shown)
{
    if (is(shown, "Converted"))
        return trText(QStringLiteral("This estimate was converted to a bill"));
    if (is(shown, "Accepted"))
        return trText(QStringLiteral("Customer accepted this estimate. Convert it to a bill."));
    if (is(shown, "Expired"))
        return trText(QStringLiteral("This estimate has passed its validity date"));
    if (is(shown, "Rejected"))
        return trText(QStringLiteral("Customer rejected this estimate"));
    if (is(shown, "Sent"))
        return trText(QStringLiteral("Estimate sent. Waiting for the customer."));
    return trText(QStringLiteral("Draft estimate. Not yet sent."));
}

QString billBanner(const DemoBill& bill, const QString& shown)
{
    const BillingBill rules(bill);
    const QString due = formatMoney(rules.balanceDue(), true);
    if (is(shown, "Paid")) {
        const QDateTime paidOn = bill.payments.isEmpty() ? bill.date : bill.payments.last().date;
        return trText(QStringLiteral("Payment received on %1")).arg(formatDate(paidOn));
    }
    if (is(shown, "Draft"))
        return trText(QStringLiteral("Draft. Due %1 once sent")).arg(due);
    // Whole sentences per case, so each translates as one.
    const bool overdue = is(shown, "Overdue");
    const bool partial = is(shown, "Partial");
    if (bill.dueDate && bill.dueDate->isValid()) {
        const QString by = formatDate(*bill.dueDate);
        if (overdue)
            return trText(QStringLiteral("Overdue: %1 by %2. Payment pending.")).arg(due, by);
        return partial ? trText(QStringLiteral("Due: %1 by %2. Partially paid.")).arg(due, by)
                       : trText(QStringLiteral("Due: %1 by %2. Payment pending.")).arg(due, by);
    }
    if (overdue)
        return trText(QStringLiteral("Overdue: %1. Payment pending.")).arg(due);
    return partial ? trText(QStringLiteral("Due: %1. Partially paid.")).arg(due)
                   : trText(QStringLiteral("Due: %1. Payment pending.")).arg(due);
}

}  // namespace

QList<DetailAction> detailActions(const DemoBill& document)
{
    QList<DetailAction> actions{DetailAction::edit,    DetailAction::share,       DetailAction::printPreview,
                                DetailAction::viewPdf, DetailAction::downloadPdf, DetailAction::duplicate};
    const QString& status = document.status;
    if (document.isEstimate) {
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
        if (rules.received() > Money())
            actions.append(DetailAction::markUnpaid);
        if (rules.balanceDue() > Money())
            actions.append(DetailAction::markPaid);
    }
    actions.append(DetailAction::delete_);
    return actions;
}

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
