#include "state/billing_store.h"

void BillingStore::syncBillStatus(DemoBill& bill)
{
    if (bill.status == QLatin1String("Cancelled"))
        return;
    const double total = bill.total();
    if (bill.paidAmount >= total - 0.005 && total > 0)
        bill.status = QStringLiteral("Paid");
    else if (bill.paidAmount > 0)
        bill.status = QStringLiteral("Partial");
    else if (bill.status == QLatin1String("Paid") || bill.status == QLatin1String("Partial"))
        bill.status = QStringLiteral("Sent");
}
