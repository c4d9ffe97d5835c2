#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The shop profile of the signed-in account.
struct BusinessProfile {
    QString businessName;
    QString ownerName;
    QString phone;
    QString businessType = QStringLiteral("retail");
    QString email;
    QString address;  // one line
    bool gstEnabled = false;
    QString gstin;
    double defaultGstRate = 18;
    QString upiId;
    QString accountHolderName;
    QString accountNumber;
    QString ifsc;
    QString bankName;
    std::optional<QString> logo;

    BusinessProfile copy() const { return *this; }
    bool operator==(const BusinessProfile&) const = default;

    // From the "user" and "business" objects of the profile answer.
    static BusinessProfile fromJson(const QJsonObject& user, const QJsonObject& business);
};

// A GST rate split into its central and state halves: 18 gives "9% CGST + 9% SGST".
QString gstRateBreakdown(double rate);
