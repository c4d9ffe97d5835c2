/*
 * Works out when a payment's reminder is due and builds the texts around it. A lead is passed
 * around as its text: reminderTime hands it to offsetDays, which compares it with the same strings
 * reminderLeads offers, so a change to one list needs the same change in the other.
 */
#include "features/payments/schedule_rules.h"

#include "features/payments/payment_rules.h"
#include "i18n/i18n.h"
#include "state/payment_meta.h"

namespace payments {

const QStringList& reminderLeads()
{
    static const QStringList leads{trKey(QStringLiteral("On the day")), trKey(QStringLiteral("1 day")),
                                   trKey(QStringLiteral("2 days")), trKey(QStringLiteral("3 days")),
                                   trKey(QStringLiteral("1 week"))};
    return leads;
}

int offsetDays(const QString& lead)
{
    if (lead == QLatin1String("1 day"))
        return 1;
    if (lead == QLatin1String("2 days"))
        return 2;
    if (lead == QLatin1String("3 days"))
        return 3;
    if (lead == QLatin1String("1 week"))
        return 7;
    // "On the day" lands here with any unlisted text, so an unknown lead reminds on the payment
    // day itself.
    return 0;
}

QDateTime reminderTime(const QDate& paymentDay, const QString& lead, bool remind)
{
    // With a payment day of Mar 20 and "3 days" this gives Mar 17; when not reminding, the lead is
    // ignored and Mar 20 stays.
    const QDate day = remind ? paymentDay.addDays(-offsetDays(lead)) : paymentDay;
    return QDateTime(day, QTime(10, 0));
}

QString scheduleMessage(const QString& amountText, const QDate& paymentDay, const QString& mode, const QString& note)
{
    // Without an amount the day and method are dropped too.
    if (amountText.isEmpty())
        return note;
    QString message = QStringLiteral("Payment of ₹") + amountText + QStringLiteral(" due on ") + monthDay(paymentDay) +
        QStringLiteral(" via ") + payModeLabel(mode) + QLatin1Char('.');
    if (!note.isEmpty())
        message += QLatin1Char(' ') + note;
    return message;
}

UiText scheduledToastText(bool remind, const QString& partyName, const QDate& reminderDay, const QDate& paymentDay)
{
    if (remind)
        return UiText(u"Payment reminder for %1 scheduled for %2").arg(partyName).arg(monthDay(reminderDay));
    return UiText(u"Payment scheduled for %1").arg(monthDay(paymentDay));
}

}  // namespace payments
