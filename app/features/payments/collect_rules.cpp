/*
 * Writes the texts the collect sheet copies, shares and asks to confirm, and checks typed bank
 * details. The functions keep no payment state; each result follows from the arguments.
 */
#include "features/payments/collect_rules.h"

#include "i18n/i18n.h"
#include "state/payment_meta.h"
#include "state/payment_profile.h"
#include "ui/tokens/format.h"

#include <QRegularExpression>

namespace payments {

QString bankDetailsText(const PaymentProfile& profile, double amount)
{
    QStringList lines{
        QStringLiteral("Bank transfer details:"), QStringLiteral("Account Holder: ") + profile.accountHolderName(),
        QStringLiteral("Account Number: ") + profile.accountNumber(), QStringLiteral("IFSC Code: ") + profile.ifsc(),
        QStringLiteral("Bank Name: ") + profile.bankName()};
    // An amount of 0 means none was given, so the line is left out.
    if (amount > 0)
        lines.append(QStringLiteral("Amount: ₹") + plainAmount(amount));
    return lines.join(QLatin1Char('\n'));
}

QString shareQrText(const QString& upiId, double amount, const QString& link)
{
    QString text = QStringLiteral("Pay via UPI: ") + upiId;
    if (amount > 0)
        text += QStringLiteral(" - ₹") + plainAmount(amount);
    return text + QLatin1Char('\n') + link;
}

UiText confirmMessage(double amount, bool toSupplier, const QString& partyName, const QString& mode)
{
    const UiText sentence =
        toSupplier ? UiText(u"Record a ₹%1 payment to %2 via %3?") : UiText(u"Record a ₹%1 payment from %2 via %3?");
    // The arguments fill %1, %2 and %3 in this order: amount, name, mode.
    return sentence.arg(plainAmount(amount)).arg(partyName).arg(UiText(payModeLabel(mode)));
}

std::optional<UiText> accountNumberError(const QString& text)
{
    // Spaces around the number are ignored, but one inside it is refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{6,18}$"));
    if (digits.match(text.trimmed()).hasMatch())
        return std::nullopt;
    return u"Enter 6 to 18 digits";
}

std::optional<UiText> ifscError(const QString& text)
{
    // Four letters, a zero, then six letters or digits: HDFC, 0, 001234. Small letters pass too.
    static const QRegularExpression ifsc(QStringLiteral("^[A-Za-z]{4}0[A-Za-z0-9]{6}$"));
    if (ifsc.match(text.trimmed()).hasMatch())
        return std::nullopt;
    return u"Enter a valid IFSC, like HDFC0001234";
}

}  // namespace payments
