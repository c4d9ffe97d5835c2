#pragma once

#include "state/records.h"
#include "ui/tokens/badge_tone.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What a bill or estimate counts as received and due, and the status it shows. A view over one
// document; it keeps a reference, so use it while the document lives.
class BillingBill {
public:
    explicit BillingBill(const DemoBill& bill) : bill_(bill) {}

    // A Paid bill counts its whole total as received, whatever paidAmount says.
    Money received() const;
    // 0 for an estimate; never below 0.
    Money balanceDue() const;
    bool isPaid() const;
    // An estimate that became a bill: its status says so, or it still names the bill after being
    // saved again (as a draft, say). Such an estimate converts no second time.
    bool wasConverted() const;
    // The stored status, or the derived "Overdue" / "Expired" by calendar day.
    QString displayStatus() const;

private:
    const DemoBill& bill_;
};

// The badge tone of a document status.
BadgeTone toneForStatus(const QString& status);
// "No GST", "18%", "12.5%".
QString gstLabel(double ratePercent);
// What to add to make the amount whole rupees: 100.40 -> -0.40, 100.50 -> 0.50.
Money automaticRoundOff(Money amount);
