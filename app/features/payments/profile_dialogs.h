#pragma once

#include <QCoroTask>
#include <QWidget>

class AppButton;
class AppTextField;
class FormScope;

// The two dialogs in which the shop sets where it is paid: its UPI id and its bank account. Each
// saves through PaymentProfile and completes with true once saved (false or dismissed otherwise);
// a refused save is an error toast over the dialog, which stays open with its input.
namespace payments {

QCoro::Task<bool> editUpiId(QWidget* context);
QCoro::Task<bool> editBankDetails(QWidget* context);

// The UPI id dialog's body: the field, and "Remove" (only while the shop has an id), "Cancel"
// and "Save".
class UpiIdForm : public QWidget {
    Q_OBJECT
public:
    explicit UpiIdForm(QWidget* parent = nullptr);

    AppTextField* field() const { return field_; }
    AppButton* removeButton() const { return remove_; }  // null without a saved id
    AppButton* cancelButton() const { return cancel_; }
    AppButton* saveButton() const { return save_; }
    QList<QWidget*> actions() const;

private:
    void save(const QString& upi, bool validate);

    FormScope* form_;
    AppTextField* field_;
    AppButton* remove_ = nullptr;
    AppButton* cancel_;
    AppButton* save_;
};

// The bank details dialog's body: account holder, bank name, account number and IFSC.
class BankDetailsForm : public QWidget {
    Q_OBJECT
public:
    explicit BankDetailsForm(QWidget* parent = nullptr);

    AppTextField* holderField() const { return holder_; }
    AppTextField* bankField() const { return bank_; }
    AppTextField* numberField() const { return number_; }
    AppTextField* ifscField() const { return ifsc_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* saveButton() const { return save_; }

private:
    void save();

    FormScope* form_;
    AppTextField* holder_;
    AppTextField* bank_;
    AppTextField* number_;
    AppTextField* ifsc_;
    AppButton* cancel_;
    AppButton* save_;
};

}  // namespace payments
