/*
 * Checks a party's stored phone, turns it into a "tel" link and hands that to the platform's
 * launcher. Each way to fail ends in its own toast, and nothing is launched unless dialableNumber
 * accepts the phone.
 */
#include "features/parties/party_call.h"

#include "features/parties/parties.h"
#include "i18n/i18n.h"
#include "platform/url_launcher.h"
#include "ui/toast.h"

#include <QRegularExpression>
#include <QUrl>

namespace parties {

std::optional<QString> dialableNumber(const QString& phone)
{
    // Separators go first, so the digit count sees digits only: "(020) 555-0123" becomes
    // "0205550123" and passes with ten, while "12-34" leaves four and is refused. Letters or a "+"
    // after the start also fail.
    static const QRegularExpression separators(QStringLiteral("[\\s().\\-]"));
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9]{7,15}$"));
    QString text = phone.trimmed();
    text.remove(separators);
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text;
}

}  // namespace parties

QCoro::Task<> callPartyPhone(QWidget* context, PartyPtr party)
{
    const QPointer<QWidget> screen(context);
    const QString phone = party ? party->phone.trimmed() : QString();
    if (phone.isEmpty()) {
        AppToast::error(context, u"This contact has no phone number saved.");
        co_return;
    }
    const std::optional<QString> number = parties::dialableNumber(phone);
    if (!number) {
        AppToast::error(context, u"Update this contact with a valid phone number before calling.");
        co_return;
    }
    QUrl link;
    link.setScheme(QStringLiteral("tel"));
    link.setPath(*number);
    bool opened = false;
    // An exception from the launcher counts as a refusal, so both end in the same toast.
    try {
        opened = platform::urlLauncher().open(link);
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened && screen)
        AppToast::error(screen, u"Could not open the phone app on this device.");
}
