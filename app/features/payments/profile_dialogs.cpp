/*
 * Builds the bodies of the two payment profile dialogs and opens them as coroutines that answer
 * whether anything was saved. An edit function makes its form, hands the form's buttons to
 * showAppDialog as the dialog's actions, and waits for the result. The fields are filled from
 * PaymentProfile when the form is made; Save checks them through the FormScope, sends a
 * PaymentProfileUpdate through runUiAction and closes the overlay with true only on success.
 * Cancel closes it with false, and a dialog that ends without a value counts as false too.
 */
#include "features/payments/profile_dialogs.h"

#include "features/payments/collect_rules.h"
#include "features/payments/payment_rules.h"
#include "i18n/i18n.h"
#include "state/payment_profile.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/form_scope.h"
#include "ui/form_grid.h"
#include "ui/overlay_route.h"
#include "ui/tokens/app_sizes.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QVBoxLayout>

namespace payments {
namespace {

// The bank form's two columns of fields need a little more room than the UPI dialog's one.
constexpr int kBankDialogWidth = 500;

// The field has no parent yet, so the caller must put it in a layout or grid. Label and validator
// are left to the caller as well.
AppTextField* requiredField(const QString& objectName, const QString& value)
{
    auto* field = new AppTextField;
    field->setObjectName(objectName);
    field->setRequired(true);
    field->setText(value);
    return field;
}

}  // namespace

UpiIdForm::UpiIdForm(QWidget* parent) : QWidget(parent)
{
    form_ = new FormScope(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const PaymentProfile& profile = PaymentProfile::instance();
    field_ = requiredField(QStringLiteral("upiIdField"), profile.upiId());
    field_->setHint(UiText::asIs(QStringLiteral("name@bank")));
    field_->setAutofocus(true);
    // A validator answers nullopt to accept the text and a message to refuse it.
    field_->setValidator([](const QString& text) -> std::optional<UiText> {
        return isUpiId(text) ? std::nullopt : std::optional<UiText>(u"Enter a valid UPI ID, like name@bank");
    });
    field_->setLabel(u"UPI ID");
    column->addWidget(field_);

    // The handlers get the form through this guard instead of a captured this, as the buttons are
    // not placed in the form's own layout but handed out for the dialog to show.
    const UiGuard<UpiIdForm> self(this);
    // Decided once, when the form is made: an id of blanks only counts as none, and remove_ then
    // stays null.
    if (!profile.upiId().trimmed().isEmpty()) {
        remove_ = new AppButton(u"Remove", AppButtonVariant::ghost, AppButtonSize::md);
        remove_->setObjectName(QStringLiteral("upiRemove"));
        // Removing is saving an empty id. Validation is skipped because it would judge the text in
        // the field, not the empty value being sent.
        remove_->setOnPressed(self.bind([](UpiIdForm& form) { form.save(QString(), false); }));
    }
    cancel_ = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
    cancel_->setObjectName(QStringLiteral("upiCancel"));
    cancel_->setOnPressed(self.bind([](UpiIdForm& form) { closeOverlay(&form, false); }));
    save_ = new AppButton(u"Save", AppButtonVariant::primary, AppButtonSize::md);
    save_->setObjectName(QStringLiteral("upiSave"));
    save_->setOnPressed(self.bind([](UpiIdForm& form) { form.save(form.field_->text(), true); }));
}

// Remove comes first when it exists; a null remove_ must not get into the dialog's list of
// actions.
QList<QWidget*> UpiIdForm::actions() const
{
    QList<QWidget*> buttons;
    if (remove_)
        buttons.append(remove_);
    buttons << cancel_ << save_;
    return buttons;
}

void UpiIdForm::save(const QString& upi, bool validate)
{
    if (validate && !form_->validate())
        return;
    // Only the UPI member is set here; the bank members keep the defaults of PaymentProfileUpdate.
    PaymentProfileUpdate update;
    update.upi = upi;
    const UiGuard<UpiIdForm> self(this);
    // The update is captured by copy because the save can outlast this function, and the form may
    // be gone by the time it succeeds, hence the check of self before closing.
    runUiAction(this, [update]() { return PaymentProfile::instance().save(update); }, {.onSuccess = [self] {
                    if (self)
                        closeOverlay(self.get(), true);
                }});
}

BankDetailsForm::BankDetailsForm(QWidget* parent) : QWidget(parent)
{
    form_ = new FormScope(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const PaymentProfile& profile = PaymentProfile::instance();
    holder_ = requiredField(QStringLiteral("bankHolderField"), profile.accountHolderName());
    // The text is trimmed first, so a name made of spaces is refused like an empty one.
    holder_->setValidator([](const QString& text) -> std::optional<UiText> {
        return text.trimmed().isEmpty() ? std::optional<UiText>(u"Enter the account holder") : std::nullopt;
    });
    bank_ = requiredField(QStringLiteral("bankNameField"), profile.bankName());
    bank_->setValidator([](const QString& text) -> std::optional<UiText> {
        return text.trimmed().isEmpty() ? std::optional<UiText>(u"Enter the bank name") : std::nullopt;
    });
    number_ = requiredField(QStringLiteral("bankNumberField"), profile.accountNumber());
    number_->setKeyboardType(KeyboardType::number);
    number_->setInputFilters({InputFilters::digitsOnly()});
    number_->setValidator(accountNumberError);
    ifsc_ = requiredField(QStringLiteral("bankIfscField"), profile.ifsc());
    ifsc_->setValidator(ifscError);
    holder_->setLabel(u"Account holder");
    bank_->setLabel(u"Bank name");
    number_->setLabel(u"Account number");
    ifsc_->setLabel(u"IFSC code");
    column->addWidget(new FormGrid({holder_, bank_, number_, ifsc_}, 2));

    const UiGuard<BankDetailsForm> self(this);
    cancel_ = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
    cancel_->setObjectName(QStringLiteral("bankCancel"));
    cancel_->setOnPressed(self.bind([](BankDetailsForm& form) { closeOverlay(&form, false); }));
    save_ = new AppButton(u"Save", AppButtonVariant::primary, AppButtonSize::md);
    save_->setObjectName(QStringLiteral("bankSave"));
    save_->setOnPressed(self.bind([](BankDetailsForm& form) { form.save(); }));
}

void BankDetailsForm::save()
{
    if (!form_->validate())
        return;
    // As typed: the profile trims them and upper-cases the IFSC.
    PaymentProfileUpdate update;
    update.holder = holder_->text();
    update.number = number_->text();
    update.ifscCode = ifsc_->text();
    update.bank = bank_->text();
    const UiGuard<BankDetailsForm> self(this);
    runUiAction(this, [update]() { return PaymentProfile::instance().save(update); }, {.onSuccess = [self] {
                    if (self)
                        closeOverlay(self.get(), true);
                }});
}

QCoro::Task<bool> editUpiId(QWidget* context)
{
    auto* form = new UpiIdForm;
    // The form's constructor has already made the buttons, so they can be read here before the
    // dialog is shown.
    AppDialogOptions options{.subtitle = UiText(u"The payment QR code is generated from this ID."),
                             .actions = form->actions()};
    auto dialog = showAppDialog<bool>(context, form, UiText(u"Your UPI ID"), AppSizes::dialog460, std::move(options));
    const std::optional<bool> saved = co_await std::move(dialog);
    co_return saved.value_or(false);
}

// There is no Remove here: the holder and bank name validators refuse blank text, so this dialog
// can change the account but not clear it.
QCoro::Task<bool> editBankDetails(QWidget* context)
{
    auto* form = new BankDetailsForm;
    AppDialogOptions options{.subtitle = UiText(u"Shown to customers so they can transfer to you directly."),
                             .actions = {form->cancelButton(), form->saveButton()}};
    auto dialog =
        showAppDialog<bool>(context, form, UiText(u"Your bank details"), kBankDialogWidth, std::move(options));
    const std::optional<bool> saved = co_await std::move(dialog);
    co_return saved.value_or(false);
}

}  // namespace payments
