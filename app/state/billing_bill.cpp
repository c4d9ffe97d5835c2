/*
 * Derives what the billing screens show about a bill or estimate: money received, balance, status
 * text, badge tone, GST label and round-off. Overdue and Expired are never written back to the
 * bill; they are worked out from the stored status and today's date on each call.
 */
#include "state/billing_bill.h"

#include "platform/services.h"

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

Money BillingBill::received() const
{
    // A paid bill counts as received in full, whatever its paidAmount says, which makes its
    // balance zero.
    return isPaidBill(bill_) ? bill_.total() : Money::fromRupees(bill_.paidAmount);
}

Money BillingBill::balanceDue() const
{
    if (bill_.isEstimate)
        return {};
    // An overpaid bill owes nothing: a total of 500 with 600 paid gives 0, not -100.
    return std::max(Money(), bill_.total() - received());
}

bool BillingBill::isPaid() const
{
    return isPaidBill(bill_);
}

bool BillingBill::wasConverted() const
{
    // Either sign is enough: the status or the id of the bill it became.
    return bill_.isEstimate && (bill_.status == QLatin1String("Converted") || bill_.convertedToId.has_value());
}

QString BillingBill::displayStatus() const
{
    const QString& status = bill_.status;
    if (!bill_.isEstimate && (status == QLatin1String("Sent") || status == QLatin1String("Partial")) &&
        isPastDay(bill_.dueDate))
        return QStringLiteral("Overdue");
    if (bill_.isEstimate && status == QLatin1String("Sent") && isPastDay(bill_.validUntil))
        return QStringLiteral("Expired");
    return status;
}

// Expects the text from displayStatus(); a raw status would miss the tones of the derived Overdue
// and Expired.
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
    // Whole rates print without decimals, others with one: 18 gives "18%", 2.5 gives "2.5%".
    const bool whole = std::isfinite(ratePercent) && ratePercent == std::floor(ratePercent);
    return QString::number(ratePercent, 'f', whole ? 0 : 1) + QLatin1Char('%');
}

Money automaticRoundOff(Money amount)
{
    // The signed difference that, added to the amount, gives its wholeRupees(); it is negative
    // when that value is the smaller one.
    return amount.wholeRupees() - amount;
}
