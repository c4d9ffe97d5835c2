/*
 * Keeps the shop's UPI id and bank account in one process-wide object: load() replaces all the
 * fields from the business JSON and then emits changed(), and hasUpi() and hasBank() tell from
 * them what is filled in.
 */
#include "services/payment_profile.h"

#include "state/json_values.h"

PaymentProfile& PaymentProfile::instance()
{
    static PaymentProfile* profile = new PaymentProfile();  // lives as long as the process
    return *profile;
}

bool PaymentProfile::hasUpi() const
{
    return !upiId_.trimmed().isEmpty();
}

bool PaymentProfile::hasBank() const
{
    // An account counts only when all four fields hold more than white space; an IFSC of two
    // spaces alone gives false.
    return !accountHolderName_.trimmed().isEmpty() && !accountNumber_.trimmed().isEmpty()
        && !ifsc_.trimmed().isEmpty() && !bankName_.trimmed().isEmpty();
}

void PaymentProfile::load(const QJsonObject& business)
{
    const QJsonObject bank = json::map(business.value(QStringLiteral("bankDetails")));
    upiId_ = json::str(business.value(QStringLiteral("upiId")));
    accountHolderName_ = json::str(bank.value(QStringLiteral("accountHolderName")));
    accountNumber_ = json::str(bank.value(QStringLiteral("accountNumber")));
    ifsc_ = json::str(bank.value(QStringLiteral("ifsc")));
    bankName_ = json::str(bank.value(QStringLiteral("bankName")));
    emit changed();
}
