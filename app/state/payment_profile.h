#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

// The named arguments of PaymentProfile::save. The UPI id is sent when given (an empty text
// removes it); the bank account is sent when `holder` is given, all four values together.
struct PaymentProfileUpdate {
    std::optional<QString> upi;
    std::optional<QString> holder;
    std::optional<QString> number;
    std::optional<QString> ifscCode;
    std::optional<QString> bank;
};

// The shop's own collection details (UPI id and bank account) that the collect-payment screen
// shows and edits. One process-wide instance; notifies after every load.
class PaymentProfile : public QObject {
    Q_OBJECT
public:
    static PaymentProfile& instance();

    const QString& upiId() const { return upiId_; }
    const QString& accountHolderName() const { return accountHolderName_; }
    const QString& accountNumber() const { return accountNumber_; }
    const QString& ifsc() const { return ifsc_; }
    const QString& bankName() const { return bankName_; }

    bool hasUpi() const;
    bool hasBank() const;

    // Takes the profile's "business" object; an empty one empties every field.
    void load(const QJsonObject& business);
    // Saves the shop's collection details, loads the saved ones, then waits for the account's
    // profile to reload. A refused request changes nothing.
    QCoro::Task<> save(PaymentProfileUpdate update);

signals:
    void changed();

private:
    PaymentProfile() = default;

    QString upiId_;
    QString accountHolderName_;
    QString accountNumber_;
    QString ifsc_;
    QString bankName_;
};
