#include "state/billing_bill.h"

#include "platform/services.h"
#include "state/round_money.h"

#include <algorithm>
#include <cmath>

namespace {

bool isPaidBill(const DemoBill& bill)
{
    return !bill.isEstimate && bill.status == QLatin1String("Paid");
}

// Whether the date's local calendar day is before today's; false without a date. The time of
// day does not count: a bill due today is not overdue at 23:59.
bool isPastDay(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return false;
    return date->toLocalTime().date() < platform::clock().today();
}

}  // namespace

double BillingBill::received() const
{
    return isPaidBill(bill_) ? bill_.total() : bill_.paidAmount;
}

double BillingBill::balanceDue() const
{
    if (bill_.isEstimate)
        return 0;
    return std::max(0.0, bill_.total() - received());
}

bool BillingBill::isPaid() const
{
    return isPaidBill(bill_);
}

QString BillingBill::displayStatus() const
{
    const QString& status = bill_.status;
    if (!bill_.isEstimate && (status == QLatin1String("Sent") || status == QLatin1String("Partial"))
        && isPastDay(bill_.dueDate))
        return QStringLiteral("Overdue");
    if (bill_.isEstimate && status == QLatin1String("Sent") && isPastDay(bill_.validUntil))
        return QStringLiteral("Expired");
    return status;
}

BadgeTone toneForStatus(const QString& status)
{
    if (status == QLatin1String("Paid") || status == QLatin1String("Accepted"))
        return BadgeTone::success;
    if (status == QLatin1String("Partial") || status == QLatin1String("Expired"))
        return BadgeTone::warning;
    if (status == QLatin1String("Sent"))
        return BadgeTone::info;
    if (status == QLatin1String("Overdue") || status == QLatin1String("Rejected"))
        return BadgeTone::danger;
    if (status == QLatin1String("Converted"))
        return BadgeTone::brand;
    return BadgeTone::neutral;
}

QString gstLabel(double ratePercent)
{
    if (ratePercent == 0)
        return QStringLiteral("No GST");
    const bool whole = std::isfinite(ratePercent) && ratePercent == std::floor(ratePercent);
    return QString::number(ratePercent, 'f', whole ? 0 : 1) + QLatin1Char('%');
}

double automaticRoundOff(double amount)
{
    // std::round takes halves away from zero, as roundMoney does.
    return roundMoney(std::round(amount) - amount);
}

// ---- the document's sums ----

double BillLine::appliedDiscount() const
{
    const double gross = quantity * rate;
    // A zero, negative or non-finite gross leaves nothing to discount.
    if (!(gross > 0) || !std::isfinite(gross) || std::isnan(discount))
        return 0;
    return std::clamp(discount, 0.0, gross);
}

double BillLine::taxableAmount() const
{
    return quantity * rate - appliedDiscount();
}

double BillLine::gstAmount() const
{
    return taxableAmount() * gstRate / 100;
}

double DemoBill::subtotal() const
{
    double sum = 0;
    for (const BillLine& line : lines)
        sum += line.quantity * line.rate;
    return sum;
}

double DemoBill::discountTotal() const
{
    double sum = 0;
    for (const BillLine& line : lines)
        sum += line.appliedDiscount();
    return sum;
}

double DemoBill::taxableTotal() const
{
    return subtotal() - discountTotal();
}

double DemoBill::gstTotal() const
{
    if (!includeGst)
        return 0;
    double sum = 0;
    for (const BillLine& line : lines)
        sum += line.gstAmount();
    return sum;
}

double DemoBill::cgstTotal() const
{
    return interState ? 0 : gstTotal() / 2;
}

double DemoBill::sgstTotal() const
{
    return cgstTotal();
}

double DemoBill::igstTotal() const
{
    return interState ? gstTotal() : 0;
}

double DemoBill::total() const
{
    return taxableTotal() + gstTotal() - billDiscount + roundOff;
}

double DemoBill::dueAmount() const
{
    return std::max(0.0, total() - paidAmount);
}
