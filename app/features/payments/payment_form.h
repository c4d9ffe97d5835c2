#pragma once

#include "state/change_intent.h"
#include "state/records.h"
#include "ui/dropdown.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class AppDatePickerField;
class AppTextField;
class DemoStore;
class FormScope;
class FormSheetHandle;
class PartyCard;
class QLabel;

namespace payments {

// The body of the record and edit sheet: who paid or was paid, type, status, amount, mode, date,
// the UPI id or bank name of its mode, a reference and a note. It installs its save as the sheet's
// submit action; a saved payment closes the sheet with a toast, a failure keeps what was typed.
class PaymentFormBody : public QWidget {
    Q_OBJECT
public:
    PaymentFormBody(std::shared_ptr<DemoStore> store, FormSheetHandle* handle, PaymentPtr existing,
                    QWidget* parent = nullptr);

    // Validates, then saves through the payment service (inside runUiAction).
    QCoro::Task<> save();
    // As a party chosen in the picker: the type follows its kind.
    void setParty(PartyPtr party);

    PartyPtr party() const { return party_; }
    QString direction() const { return direction_; }
    QString status() const { return status_; }
    QString mode() const { return mode_; }
    QDateTime date() const { return date_; }
    // The modes the method field offers, a stored mode outside the usual ones last.
    QStringList modeChoices() const { return modes_; }

    // Parts, for tests.
    PartyCard* partyCard() const { return partyCard_; }
    QLabel* partyError() const { return partyError_; }
    AppDropdown<QString>* typeField() const { return type_; }
    AppDropdown<QString>* statusField() const { return statusField_; }
    AppDropdown<QString>* modeField() const { return modeField_; }
    AppTextField* amountField() const { return amount_; }
    AppDatePickerField* dateField() const { return dateField_; }
    AppTextField* upiField() const { return upi_; }
    AppTextField* bankField() const { return bank_; }
    AppTextField* referenceField() const { return reference_; }
    AppTextField* noteField() const { return note_; }

private:
    static QCoro::Task<> saveWork(UiGuard<PaymentFormBody> form, std::shared_ptr<DemoStore> store);
    AppDropdown<QString>* choiceField(const QString& name, QString PaymentFormBody::*value);
    void retranslateTexts();
    // Everything that follows the type, status and mode.
    void follow();

    std::shared_ptr<DemoStore> store_;
    PaymentPtr existing_;
    // This form's change: a press after a lost answer sends the same one again.
    std::shared_ptr<ChangeIntent> change_ = std::make_shared<ChangeIntent>();
    PartyPtr party_;
    QString direction_;
    QString status_;
    QString mode_;
    QDateTime date_;
    QStringList modes_;

    FormScope* form_;
    PartyCard* partyCard_;
    QLabel* partyError_;
    AppDropdown<QString>* type_;
    AppDropdown<QString>* statusField_;
    AppDropdown<QString>* modeField_;
    AppTextField* amount_;
    AppDatePickerField* dateField_;
    AppTextField* upi_;
    AppTextField* bank_;
    AppTextField* reference_;
    AppTextField* note_;
};

}  // namespace payments
