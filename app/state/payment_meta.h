#pragma once

#include "state/records.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Details of a payment that the payment record does not hold as fields.
struct PaymentMeta {
    QString upiId;
    QString bankName;
    std::optional<QDateTime> paidAt;  // local time

    bool operator==(const PaymentMeta&) const = default;

    // Read from a saved payment's JSON: "upiId", "bankDetails"."bankName", "paidAt".
    static PaymentMeta fromJson(const QJsonObject& payment);
};

// Display forms, in order: "Cash", "UPI", "Bank transfer", "Cheque", "Card", "Other".
const QStringList& paymentModes();
// "Completed", "Scheduled", "Pending", "Failed", "Refunded", "Cancelled".
const QStringList& paymentStatuses();
// "Received", "Paid".
const QStringList& paymentDirections();

// "Bank Transfer" for "Bank transfer"; any other mode unchanged.
QString payModeLabel(const QString& mode);
// The glyph name of a payment mode's icon.
QString payModeIcon(const QString& mode);
