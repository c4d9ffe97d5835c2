#pragma once

#include "features/parties/defaulter_banner.h"
#include "features/parties/party_form_controller.h"
#include "ui/dropdown.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <memory>

class AppButton;
class AppTextField;
class AvatarInitials;
class FormScope;
class QLabel;
class QVBoxLayout;
class ToggleRow;
class Tr;

namespace parties {

// How long after the sheet closed the form's controller is released (tests shorten it).
std::chrono::milliseconds& partyFormReleaseDelay();

// The party form's body: it shows the controller's fields, pushes every edit into it and
// refreshes what depends on them (the title, the photo line, the reminder parts, the banner).
class PartyFormBody : public QWidget {
    Q_OBJECT
public:
    PartyFormBody(std::shared_ptr<PartyFormController> controller, QWidget* parent = nullptr);

    const std::shared_ptr<PartyFormController>& controller() const { return controller_; }

    // The sheet's primary action: validates, submits, and on success closes the sheet with the
    // saved party and a success toast; a failure is an error toast and everything typed stays.
    QCoro::Task<> save();

    AppTextField* nameField() const { return name_; }
    AppTextField* phoneField() const { return phone_; }
    AppTextField* aadhaarField() const { return aadhaar_; }
    AppTextField* emailField() const { return email_; }
    AppTextField* addressField() const { return address_; }
    AppTextField* gstinField() const { return gstin_; }
    AppTextField* contactPersonField() const { return contactPerson_; }
    AppTextField* altPhoneField() const { return altPhone_; }
    AppTextField* notesField() const { return notes_; }
    AppTextField* openingField() const { return opening_; }
    AppDropdown<QString>* openingTypeField() const { return openingType_; }
    AppDropdown<QString>* categoryField() const { return category_; }
    AppDropdown<QString>* termsField() const { return terms_; }
    AppDropdown<QString>* remindEveryField() const { return remindEvery_; }
    ToggleRow* reminderToggle() const { return reminderToggle_; }
    Tr* supplierReminderLine() const { return termsLine_; }
    DefaulterBanner* defaulterBanner() const { return banner_; }
    AppButton* photoButton() const { return photoButton_; }
    Tr* identityTitle() const { return identityTitle_; }
    QLabel* photoLine() const { return photoLine_; }
    FormScope* form() const { return form_; }

private:
    AppTextField* textField(QString PartyFields::*member, const char* name);
    void refresh();
    void retranslateFields();

    std::shared_ptr<PartyFormController> controller_;
    FormScope* form_;
    AvatarInitials* avatar_;
    Tr* identityTitle_;
    QLabel* photoLine_;
    AppButton* photoButton_;
    AppTextField* name_ = nullptr;
    AppTextField* phone_ = nullptr;
    AppTextField* aadhaar_ = nullptr;
    AppTextField* email_ = nullptr;
    AppTextField* address_ = nullptr;
    AppTextField* gstin_ = nullptr;
    AppTextField* contactPerson_ = nullptr;
    AppTextField* altPhone_ = nullptr;
    AppTextField* notes_ = nullptr;
    AppTextField* opening_ = nullptr;
    AppDropdown<QString>* openingType_ = nullptr;
    AppDropdown<QString>* category_ = nullptr;
    AppDropdown<QString>* terms_ = nullptr;
    AppDropdown<QString>* remindEvery_ = nullptr;
    Tr* openingExplain_ = nullptr;
    ToggleRow* reminderToggle_ = nullptr;
    QWidget* reminderChoice_ = nullptr;
    Tr* termsLine_ = nullptr;
    DefaulterBanner* banner_ = nullptr;
};

}  // namespace parties
