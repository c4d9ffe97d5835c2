/*
 * Keeps the shop's UPI id and bank account in memory and sends edits of them to the service. The
 * fields are set in load alone, and save passes the service's answer through it, so after a save
 * the screens read what was stored and not what was typed.
 */
#include "state/payment_profile.h"

#include "api/api_client.h"
#include "state/account_store.h"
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
    // One blank value among the four makes the whole account count as absent.
    return !accountHolderName_.trimmed().isEmpty() && !accountNumber_.trimmed().isEmpty() &&
        !ifsc_.trimmed().isEmpty() && !bankName_.trimmed().isEmpty();
}

void PaymentProfile::load(const QJsonObject& business)
{
    const QJsonObject bank = json::map(business.value(QStringLiteral("bankDetails")));
    upiId_ = json::str(business.value(QStringLiteral("upiId")));
    accountHolderName_ = json::str(bank.value(QStringLiteral("accountHolderName")));
    accountNumber_ = json::str(bank.value(QStringLiteral("accountNumber")));
    ifsc_ = json::str(bank.value(QStringLiteral("ifsc")));
    bankName_ = json::str(bank.value(QStringLiteral("bankName")));
    // Emitted after all five fields are set, so a listener never reads a mix of old and new
    // values.
    emit changed();
}

QCoro::Task<> PaymentProfile::save(PaymentProfileUpdate update)
{
    QJsonObject body;
    if (update.upi)
        body.insert(QStringLiteral("upiId"), update.upi->trimmed());  // an empty text removes the UPI id
    // The holder decides for all four: a number given without a holder is not sent, while a holder
    // given without a number sends the number as empty text.
    if (update.holder) {
        // The four bank values are given together.
        body.insert(QStringLiteral("bankDetails"),
                    QJsonObject{{QStringLiteral("accountHolderName"), update.holder->trimmed()},
                                {QStringLiteral("accountNumber"), update.number.value_or(QString()).trimmed()},
                                {QStringLiteral("ifsc"), update.ifscCode.value_or(QString()).trimmed().toUpper()},
                                {QStringLiteral("bankName"), update.bank.value_or(QString()).trimmed()}});
    }
    // It sets values: sent twice, it changes nothing more.
    auto request = ApiClient::instance().put(QStringLiteral("/profile/business"), body, ChangeTags::none());
    const QJsonValue answer = co_await std::move(request);
    // A failed request throws at the await above, so the fields keep their earlier values.
    load(json::map(json::map(answer).value(QStringLiteral("business"))));

    const std::shared_ptr<AccountStore> account = AccountStore::instanceHandle();
    auto reload = account->loadProfile();
    co_await std::move(reload);
}
