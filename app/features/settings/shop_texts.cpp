/*
 * Turns stored profile values into the strings shown on screen, keeping no state beyond one
 * constant table of business types. Empty input is swapped for a translated caption, the GST row
 * joins shortestRate to a breakdown from the business profile code, and the invitation ends with
 * storeLink. Captions from trText are plain strings fixed at the time of the call, so a caller has
 * to ask again after a language change.
 */
#include "features/settings/shop_texts.h"

#include "i18n/i18n.h"
#include "state/business_profile.h"

#ifndef MINTORA_STORE_LINK
#error "MINTORA_STORE_LINK comes from settings.cmake"
#endif

namespace settings {

const QList<BusinessTypeOption>& businessTypes()
{
    static const QList<BusinessTypeOption> types{
        {QStringLiteral("retail"), trKey(QStringLiteral("Retail"))},
        {QStringLiteral("wholesale"), trKey(QStringLiteral("Wholesale"))},
        {QStringLiteral("service"), trKey(QStringLiteral("Service"))},
        {QStringLiteral("manufacturing"), trKey(QStringLiteral("Manufacturing"))},
        {QStringLiteral("other"), trKey(QStringLiteral("Other"))},
    };
    return types;
}

UiText businessTypeLabel(const QString& value)
{
    for (const BusinessTypeOption& type : businessTypes())
        if (type.value == value)
            return UiText(type.label);
    return UiText::asIs(value);
}

QString valueOrNotAdded(const QString& value)
{
    return value.trimmed().isEmpty() ? trText(QStringLiteral("Not Added")) : value;
}

QString shopNameOrNotSet(const QString& name)
{
    return name.isEmpty() ? trText(QStringLiteral("Not set")) : name;
}

QString maskedAccountNumber(const QString& number)
{
    if (number.trimmed().isEmpty())
        return trText(QStringLiteral("Not Added"));
    // "123456789" gives "••••6789" and "123" gives "••••123".
    return QStringLiteral("••••") + (number.size() <= 4 ? number : number.right(4));
}

QString shortestRate(double rate)
{
    // Rates run from 0 to 100; 'g' with enough digits drops trailing zeros and never shows an
    // exponent there.
    return QString::number(rate, 'g', 12);
}

QString defaultGstText(double rate)
{
    return shortestRate(rate) + QStringLiteral("%  (") + gstRateBreakdown(rate) + QLatin1Char(')');
}

QString storeLink()
{
    return QStringLiteral(MINTORA_STORE_LINK);
}

QString inviteMessage()
{
    // The link is added after translation and on its own line, so no translation has to carry it.
    return trText(QStringLiteral("Track your shop’s udhaar khata digitally with Mintora — customers, payment "
                                 "reminders, and GST bills. Download it free:")) +
        QLatin1Char('\n') + storeLink();
}

}  // namespace settings
