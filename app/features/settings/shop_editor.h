#pragma once

#include "features/settings/shop_edit_model.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppButton;
class AppSwitch;
class AppTextField;
class FormScope;
class ShopLogo;
class Tr;
template <typename T>
class AppDropdown;

namespace settings {

// The body of "Edit Shop Details": the logo row and the five sections over one EditModel. It
// shows the model's texts, sends each edit to the model, and saves through the account store.
class ShopEditForm : public QWidget {
    Q_OBJECT
public:
    ShopEditForm(std::shared_ptr<EditModel> model, QWidget* opener, QWidget* parent = nullptr);

    // "Save Changes": checks the fields on screen, then saves the profile and, when one was
    // picked, uploads the logo last. Success closes the sheet with a toast on the opening screen;
    // a failure keeps the sheet and everything typed, with an error toast. A sheet closed
    // meanwhile hears nothing of the outcome.
    QCoro::Task<> save();
    // "Add logo" / "Change logo": picks one image of at most 5 MB as the pending logo.
    void pickLogo();

    // The field of a ShopDraft member ("shopName", "gstRate", ...); null for another name.
    AppTextField* field(const QString& name) const { return fields_.value(name); }
    AppButton* logoButton() const { return logoButton_; }
    AppSwitch* gstSwitch() const { return gstSwitch_; }
    QWidget* gstFields() const { return gstFields_; }
    Tr* rateCaption() const { return rateCaption_; }
    ShopLogo* logo() const { return logo_; }
    AppDropdown<QString>* businessType() const { return businessType_; }

private:
    AppTextField* addField(const QString& name, const QString& label, QString ShopDraft::*member);
    QWidget* buildLogoRow();
    QWidget* buildIdentity();
    QWidget* buildContact();
    QWidget* buildAddress();
    QWidget* buildGst();
    QWidget* buildPayment();
    void refresh();
    bool sheetOpen() const;

    std::shared_ptr<EditModel> model_;
    QPointer<QWidget> opener_;
    FormScope* scope_;
    QHash<QString, AppTextField*> fields_;
    ShopLogo* logo_ = nullptr;
    AppButton* logoButton_ = nullptr;
    AppDropdown<QString>* businessType_ = nullptr;
    AppSwitch* gstSwitch_ = nullptr;
    QWidget* gstFields_ = nullptr;
    Tr* rateCaption_ = nullptr;
};

}  // namespace settings
