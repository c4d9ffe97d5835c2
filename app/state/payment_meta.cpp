/*
 * Supplies the fixed wording for payment modes, statuses and directions, finds the label and icon
 * of a mode, and reads the extra details out of a payment's JSON. The label and icon lookups
 * compare against the same spelling the mode list uses, so a mode renamed in the list has to be
 * renamed in both of them as well.
 */
#include "state/payment_meta.h"

#include "state/json_values.h"

PaymentMeta PaymentMeta::fromJson(const QJsonObject& payment)
{
    PaymentMeta meta;
    meta.upiId = json::str(payment.value(QStringLiteral("upiId")));
    meta.bankName =
        json::str(json::map(payment.value(QStringLiteral("bankDetails"))).value(QStringLiteral("bankName")));
    meta.paidAt = json::parseDate(payment.value(QStringLiteral("paidAt")));
    return meta;
}

const QStringList& paymentModes()
{
    // Built on the first call and kept for the life of the process, so callers may hold on to the
    // returned reference.
    static const QStringList modes{QStringLiteral("Cash"),   QStringLiteral("UPI"),  QStringLiteral("Bank transfer"),
                                   QStringLiteral("Cheque"), QStringLiteral("Card"), QStringLiteral("Other")};
    return modes;
}

const QStringList& paymentStatuses()
{
    static const QStringList statuses{QStringLiteral("Completed"), QStringLiteral("Scheduled"),
                                      QStringLiteral("Pending"),   QStringLiteral("Failed"),
                                      QStringLiteral("Refunded"),  QStringLiteral("Cancelled")};
    return statuses;
}

const QStringList& paymentDirections()
{
    static const QStringList directions{QStringLiteral("Received"), QStringLiteral("Paid")};
    return directions;
}

QString payModeLabel(const QString& mode)
{
    return mode == QLatin1String("Bank transfer") ? QStringLiteral("Bank Transfer") : mode;
}

QString payModeIcon(const QString& mode)
{
    if (mode == QLatin1String("UPI"))
        return QStringLiteral("account_balance_wallet");
    if (mode == QLatin1String("Bank transfer"))
        return QStringLiteral("account_balance");
    if (mode == QLatin1String("Cheque"))
        return QStringLiteral("edit_note");
    if (mode == QLatin1String("Card"))
        return QStringLiteral("credit_card");
    if (mode == QLatin1String("Cash"))
        return QStringLiteral("payments");
    // "Other" ends here, and so does any spelling outside the tests above: "upi" gets this icon
    // because the comparison is case-sensitive.
    return QStringLiteral("more_horiz");
}
