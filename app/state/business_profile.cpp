/*
 * Turns the account and shop JSON into a flat BusinessProfile and words a GST rate as its two
 * halves. Absent or unusable values become empty text or a default, so a sparse answer still gives
 * a usable profile.
 */
#include "state/business_profile.h"

#include "state/json_text.h"

#include <QJsonArray>
#include <QStringList>

#include <cmath>

namespace {

// An empty text counts as missing, so a blank shop phone or email gives way to the account's own.
QString textOrFallback(const QJsonValue& value, const QJsonValue& fallback)
{
    const QString own = json_text::textOr(value);
    return own.isEmpty() ? json_text::textOr(fallback) : own;
}

// The key order is the printed order, and empty parts leave no stray comma: line1 "12 Main Road",
// city "Pune" and pincode "411001" give "12 Main Road, Pune, 411001".
QString joinAddress(const QJsonValue& address)
{
    if (!address.isObject())
        return {};
    const QJsonObject parts = address.toObject();
    QStringList present;
    for (const char* key : {"line1", "line2", "city", "state", "pincode"}) {
        const QString part = json_text::textOr(parts.value(QLatin1String(key)));
        if (!part.isEmpty())
            present.append(part);
    }
    return present.join(QStringLiteral(", "));
}

// A number is taken as it is, so a real 0 stays 0. Text such as " 12.5 " is trimmed and parsed;
// null, a missing key, a boolean or "abc" gives 18.
double rateOr18(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok && value.isString() ? parsed : 18;
}

}  // namespace

BusinessProfile BusinessProfile::fromJson(const QJsonObject& user, const QJsonObject& business)
{
    // A missing object reads as an empty one, so the lookups below need no checks of their own.
    const QJsonObject gst = business.value(QLatin1String("gst")).toObject();
    const QJsonObject bank = business.value(QLatin1String("bankDetails")).toObject();

    BusinessProfile profile;
    profile.businessName = json_text::textOr(business.value(QLatin1String("name")));
    profile.ownerName = json_text::textOr(user.value(QLatin1String("name")));
    profile.phone = textOrFallback(business.value(QLatin1String("phone")), user.value(QLatin1String("phone")));
    profile.businessType = json_text::textOr(business.value(QLatin1String("type")), QStringLiteral("retail"));
    profile.email = textOrFallback(business.value(QLatin1String("email")), user.value(QLatin1String("email")));
    profile.address = joinAddress(business.value(QLatin1String("address")));
    // Only a JSON true turns GST on; the text "true" or the number 1 leaves it off.
    profile.gstEnabled = gst.value(QLatin1String("enabled")) == QJsonValue(true);
    profile.gstin = json_text::textOr(gst.value(QLatin1String("gstin")));
    profile.defaultGstRate = rateOr18(gst.value(QLatin1String("defaultRate")));
    profile.upiId = json_text::textOr(business.value(QLatin1String("upiId")));
    profile.accountHolderName = json_text::textOr(bank.value(QLatin1String("accountHolderName")));
    profile.accountNumber = json_text::textOr(bank.value(QLatin1String("accountNumber")));
    profile.ifsc = json_text::textOr(bank.value(QLatin1String("ifsc")));
    profile.bankName = json_text::textOr(bank.value(QLatin1String("bankName")));
    profile.logo = json_text::text(business.value(QLatin1String("logo")));
    return profile;
}

QString gstRateBreakdown(double rate)
{
    // A whole half prints without decimals, any other with two: 18 gives 9, while 5 gives 2.50.
    const double half = rate / 2;
    const QString text = std::trunc(half) == half ? QString::number(half, 'f', 0) : QString::number(half, 'f', 2);
    return text + QStringLiteral("% CGST + ") + text + QStringLiteral("% SGST");
}
