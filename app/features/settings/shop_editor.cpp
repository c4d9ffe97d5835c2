/*
 * Builds the shop editing form and opens it in a sheet. showEditShopSheet makes one EditModel from
 * the current profile and shares it with the form. Each input writes to the model's draft, and the
 * model's changed signal runs refresh(), which updates what depends on the draft: logo, button
 * label, GST fields and rate caption. Submitting runs save(), which validates, copies the profile
 * and the logo, and sends them through the account store. The model is disposed once the sheet has
 * closed, and from then on the outcome of a save is not shown.
 */
#include "features/settings/shop_editor.h"

#include "core/state_error.h"
#include "features/common/form_sheet.h"
#include "features/settings/settings.h"
#include "features/settings/shop_logo.h"
#include "features/settings/shop_texts.h"
#include "ui/overlay_route.h"
#include "i18n/i18n.h"
#include "platform/file_picker.h"
#include "state/account_store.h"
#include "ui/app_button.h"
#include "ui/app_switch.h"
#include "ui/dropdown.h"
#include "ui/fields/app_text_field.h"
#include "ui/form_grid.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace settings {

namespace {

constexpr int kLogoSize = 64;

Tr* caption(const QString& english, QWidget* parent)
{
    auto* label = new Tr(UiText(english), AppText::caption(), parent);
    label->setWordWrap(true);
    return label;
}

using Check = std::optional<UiText> (*)(const QString&);

// A check that holds only while GST billing is on: the GST fields are not on screen otherwise.
AppTextField::Validator whileGstOn(std::shared_ptr<EditModel> model, Check check)
{
    // The switch is read each time the validator runs, not when it is attached, so one validator
    // serves both states. Without this, a 14-character GSTIN left in a hidden field could block a
    // save with GST billing off. The lambda holds its own reference to the model.
    return [model, check](const QString& text) -> std::optional<UiText> {
        if (!model->draft().gstEnabled)
            return std::nullopt;
        return check(text);
    };
}

}  // namespace

ShopEditForm::ShopEditForm(std::shared_ptr<EditModel> model, QWidget* opener, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), opener_(opener), scope_(new FormScope(this))
{
    setObjectName(QStringLiteral("shopEditForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s24);
    column->addWidget(buildLogoRow());
    column->addWidget(buildIdentity());
    column->addWidget(buildContact());
    column->addWidget(buildAddress());
    column->addWidget(buildGst());
    column->addWidget(buildPayment());
    column->addStretch(1);

    // Connected only after the sections are built, since refresh() uses widgets that are null
    // until then. The direct call fills in what the builders leave empty, such as the logo
    // button's label and the rate caption.
    connect(model_.get(), &EditModel::changed, this, &ShopEditForm::refresh);
    refresh();
}

// Ties one text field to one ShopDraft member, passed as a member pointer, and registers it under
// its name for field(). Names must be unique in the form, as a second insert under the same name
// would replace the first entry.
AppTextField* ShopEditForm::addField(const QString& name, const QString& label, QString ShopDraft::*member)
{
    auto* field = new AppTextField(this);
    field->setObjectName(name);
    field->setLabel(UiText(label));
    // Set before the signal is connected, so that filling in the stored text does not count as an
    // edit.
    field->setText(model_->draft().*member);
    // Text flows one way, from field to draft. refresh() leaves the text fields alone, so the
    // changed signal after each edit does not set the text again while the user types.
    connect(field, &AppTextField::changed, this, [model = model_, member](const QString& text) {
        model->update([&](ShopDraft& draft) { draft.*member = text; });
    });
    fields_.insert(name, field);
    return field;
}

QWidget* ShopEditForm::buildLogoRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::s16);
    logo_ = new ShopLogo(model_->draft().shopName, model_->draft().logoUrl, kLogoSize, row);
    logo_->setFixedSize(kLogoSize, kLogoSize);
    layout->addWidget(logo_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::s2);
    // This stretch and the one below centre the two texts beside the logo.
    texts->addStretch(1);
    texts->addWidget(new Tr(u"Shop logo", AppText::bodyStrong(), row));
    texts->addWidget(caption(trKey(QStringLiteral("Shown on your bills.")), row));
    texts->addStretch(1);
    layout->addLayout(texts, 1);

    // Made without a label, because refresh() sets it from the model: it turns into the file name
    // once a logo is picked.
    logoButton_ = new AppButton(UiText(), AppButtonVariant::secondary, AppButtonSize::sm, row);
    logoButton_->setObjectName(QStringLiteral("pickLogo"));
    logoButton_->setIcon(AppIcon("image"));
    logoButton_->setOnPressed(UiGuard(this).bind([](ShopEditForm& form) { form.pickLogo(); }));
    layout->addWidget(logoButton_, 0, Qt::AlignVCenter);
    return row;
}

QWidget* ShopEditForm::buildIdentity()
{
    AppTextField* shopName =
        addField(QStringLiteral("shopName"), trKey(QStringLiteral("Shop / Business Name")), &ShopDraft::shopName);
    shopName->setRequired(true);
    shopName->setValidator(checkRequired);
    AppTextField* ownerName =
        addField(QStringLiteral("ownerName"), trKey(QStringLiteral("Owner Name")), &ShopDraft::ownerName);
    ownerName->setRequired(true);
    ownerName->setValidator(checkRequired);

    businessType_ = new AppDropdown<QString>(this);
    businessType_->setObjectName(QStringLiteral("businessType"));
    businessType_->setLabel(u"Business Type");
    std::vector<std::optional<QString>> items;
    for (const BusinessTypeOption& type : businessTypes())
        items.push_back(type.value);
    // A type stored elsewhere stays choosable and is shown as stored.
    const QString stored = model_->draft().businessType;
    // A label that does not translate marks a type outside the built-in list. Only then is an item
    // added, so a known type is not listed twice.
    if (!businessTypeLabel(stored).translates())
        items.push_back(stored);
    // The items are set inside retranslate so that their labels are built again when the language
    // changes. The list is captured by value because the lambda outlives this method.
    retranslate(businessType_, [type = businessType_, items] {
        type->setItems(
            items, [](const std::optional<QString>& value) { return businessTypeLabel(value.value_or(QString())); });
    });
    // Set once the items exist and before the handler is attached, so showing the stored type does
    // not write to the draft.
    businessType_->setValue(stored);
    businessType_->setOnChanged([model = model_](const std::optional<QString>& value) {
        // The draft holds a plain string, so having no choice is stored as "other".
        model->update([&](ShopDraft& draft) { draft.businessType = value.value_or(QStringLiteral("other")); });
    });

    auto* grid = new FormGrid({new FormSpan(shopName), ownerName, businessType_}, 2);
    return new FormSection(u"Business Identity", grid, this);
}

QWidget* ShopEditForm::buildContact()
{
    // Both contact fields may stay blank: the mobile number has no validator, and checkEmail
    // accepts empty text.
    AppTextField* mobile =
        addField(QStringLiteral("mobile"), trKey(QStringLiteral("Mobile Number")), &ShopDraft::mobile);
    mobile->setHint(u"Shop contact number");
    mobile->setHelper(u"Shown to customers on bills — not your login number");
    mobile->setKeyboardType(KeyboardType::phone);
    AppTextField* email = addField(QStringLiteral("email"), trKey(QStringLiteral("Email Address")), &ShopDraft::email);
    email->setHint(UiText::asIs(QStringLiteral("shop@example.com")));
    email->setKeyboardType(KeyboardType::email);
    email->setValidator(checkEmail);
    return new FormSection(u"Contact Details", new FormGrid({mobile, email}, 2), this);
}

QWidget* ShopEditForm::buildAddress()
{
    AppTextField* address =
        addField(QStringLiteral("address"), trKey(QStringLiteral("Business Address")), &ShopDraft::address);
    address->setHint(u"Street, Area, City, State");
    address->setLines(3, 2);
    address->setMaxLength(300);
    return new FormSection(u"Business Address", address, this);
}

QWidget* ShopEditForm::buildGst()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);

    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(new Tr(u"GST Billing", AppText::bodyStrong(), body), 1);
    // The switch changes only the draft. The model's signal then runs refresh(), which shows or
    // hides the fields below.
    gstSwitch_ = new AppSwitch(
        model_->draft().gstEnabled,
        [model = model_](bool on) { model->update([on](ShopDraft& draft) { draft.gstEnabled = on; }); }, body);
    gstSwitch_->setObjectName(QStringLiteral("gstEnabled"));
    switchRow->addWidget(gstSwitch_);
    column->addLayout(switchRow);

    // A container of its own lets refresh() show or hide the GST inputs and the caption with one
    // call. They are hidden, not destroyed, and the draft keeps their text, so switching GST
    // billing off and on again loses nothing.
    gstFields_ = new QWidget(body);
    auto* gstColumn = new QVBoxLayout(gstFields_);
    gstColumn->setContentsMargins(0, 0, 0, 0);
    gstColumn->setSpacing(AppSpacing::s8);
    AppTextField* gstin = addField(QStringLiteral("gstin"), trKey(QStringLiteral("GST Number")), &ShopDraft::gstin);
    gstin->setHint(UiText::asIs(QStringLiteral("22AAAAA0000A1Z5")));
    gstin->setHelper(u"15-digit GSTIN — leave blank if not registered");
    // Lower-case letters are let through because profileToSave upper-cases the number before it is
    // sent.
    gstin->setInputFilters({InputFilters::allow(QRegularExpression(QStringLiteral("[A-Za-z0-9]")))});
    // Must match the length in checkGstin: with a smaller limit here, no typed number could pass
    // the check.
    gstin->setMaxLength(15);
    gstin->setValidator(whileGstOn(model_, checkGstin));
    AppTextField* rate =
        addField(QStringLiteral("gstRate"), trKey(QStringLiteral("Default GST %")), &ShopDraft::gstRate);
    // The hint shows the rate that rateToSave sends for a blank field, so the two should change
    // together.
    rate->setHint(UiText::asIs(QStringLiteral("18")));
    rate->setHelper(u"Pre-fills the combined CGST and SGST rate when you add a new item to a bill.");
    rate->setKeyboardType(KeyboardType::decimal);
    rate->setValidator(whileGstOn(model_, checkGstRate));
    gstColumn->addWidget(new FormGrid({gstin, rate}, 2, gstFields_));
    // Starts empty; refresh() fills it and shows it only while the typed rate reads as above 0.
    rateCaption_ = new Tr(UiText(), AppText::caption(), gstFields_);
    rateCaption_->setObjectName(QStringLiteral("rateCaption"));
    gstColumn->addWidget(rateCaption_);
    column->addWidget(gstFields_);

    return new FormSection(u"GST Details", body, this);
}

QWidget* ShopEditForm::buildPayment()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    AppTextField* upi = addField(QStringLiteral("upiId"), trKey(QStringLiteral("UPI ID")), &ShopDraft::upiId);
    upi->setHint(UiText::asIs(QStringLiteral("yourshop@upi")));
    column->addWidget(upi);
    column->addWidget(new Tr(u"Bank Account (for Net Banking)", AppText::label(), body));
    AppTextField* holder = addField(QStringLiteral("accountHolderName"), trKey(QStringLiteral("Account Holder Name")),
                                    &ShopDraft::accountHolderName);
    // The account number stays text from field to profile, so leading zeros survive: "00123" is
    // saved as "00123".
    AppTextField* number =
        addField(QStringLiteral("accountNumber"), trKey(QStringLiteral("Account Number")), &ShopDraft::accountNumber);
    number->setKeyboardType(KeyboardType::number);
    number->setInputFilters({InputFilters::digitsOnly()});
    number->setMaxLength(60);
    // May be typed in lower case, as profileToSave upper-cases it.
    AppTextField* ifsc = addField(QStringLiteral("ifsc"), trKey(QStringLiteral("IFSC Code")), &ShopDraft::ifsc);
    ifsc->setMaxLength(15);
    AppTextField* bank = addField(QStringLiteral("bankName"), trKey(QStringLiteral("Bank Name")), &ShopDraft::bankName);
    column->addWidget(new FormGrid({holder, number, ifsc, bank}, 2, body));
    column->addWidget(
        caption(trKey(QStringLiteral(
                    "Shown to customers on the Net Banking tab so they can transfer directly to your account.")),
                body));

    auto* section = new FormSection(u"Payment Details", body, this);
    section->setSubtitle(u"Used to generate your real payment QR code in Collect Payment.");
    return section;
}

// Brings the widgets that depend on the draft in line with it, once at the end of the constructor
// and then after each model change. It must not call update() on the model: the changed signal
// would run it again without end.
void ShopEditForm::refresh()
{
    const ShopDraft& draft = model_->draft();
    // The picked logo shows only once it is uploaded; until then the current one or the initials.
    logo_->setShop(draft.shopName, draft.logoUrl);
    logoButton_->setLabel(model_->logoButtonLabel());
    gstSwitch_->setValue(draft.gstEnabled);
    gstFields_->setVisible(draft.gstEnabled);
    // The settings:: prefix is needed because inside this class the bare name finds the member
    // rateCaption(), not the free function.
    const std::optional<QString> breakdown = settings::rateCaption(draft.gstRate);
    rateCaption_->setText(UiText::asIs(breakdown.value_or(QString())));
    // Hidden as well as emptied, so that no blank line is left in the layout.
    rateCaption_->setVisible(breakdown.has_value());
}

// Tells whether the outcome of a save may still be shown. The model is disposed only when
// showEditShopSheet resumes after the sheet has closed, so the overlay is asked as well.
bool ShopEditForm::sheetOpen() const
{
    return !model_->isDisposed() && inOpenOverlay(this);
}

QCoro::Task<> ShopEditForm::save()
{
    // A failed check ends here: nothing is sent and the sheet stays open.
    if (!scope_->validate())
        co_return;
    // What the work needs is copied before the first wait. The handle shares ownership of the
    // store, and the profile and logo are snapshots, so typing on or closing the sheet does not
    // change what is sent.
    std::shared_ptr<AccountStore> store = AccountStore::instanceHandle();
    const BusinessProfile profile = profileToSave(model_->draft(), model_->profile());
    const std::optional<ApiUpload> logo = model_->pendingLogo();
    UiActionOptions options;
    options.key = QStringLiteral("save");
    options.onFailure = [this](const std::exception& failure) {
        // opener_ is a QPointer and turns null when the opening screen is destroyed, so it is
        // tested before the toast.
        if (sheetOpen() && opener_)
            AppToast::error(opener_, UiText(failureText(failure)));
    };
    options.onSuccess = [this] {
        if (!sheetOpen())
            return;
        // Copied to a local because closing the overlay may destroy this form and opener_ with it.
        // No member should be used after closeOverlay.
        QPointer<QWidget> opener = opener_;
        closeOverlay(this);
        if (opener)
            AppToast::success(opener, u"Shop details updated", u"Saved");
    };
    // Named, not built inside the co_await: g++ 12 may destroy such a temporary twice.
    std::function<QCoro::Task<>()> work = [store, profile, logo]() -> QCoro::Task<> {
        // The order matters: if this call throws, the logo upload does not start. If only the
        // upload fails, the profile is already saved, and another press of save sends both again,
        // as the pending logo is still in the model.
        co_await store->saveProfile(profile);
        if (logo)
            co_await store->uploadLogo(*logo);
    };
    auto running = runUiAction(this, std::move(work), std::move(options));
    co_await std::move(running);
}

// Only puts the image into the model; the upload waits for save().
void ShopEditForm::pickLogo()
{
    UiActionOptions options;
    options.key = QStringLiteral("logo");
    runUiAction(
        this,
        [form = UiGuard<ShopEditForm>(this), model = model_]() -> QCoro::Task<> {
            platform::FilePickRequest request;
            request.extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                  QStringLiteral("webp")};
            // The form can go away while the picker is open, so the guard is tested after the
            // wait. An empty list ends the action and leaves an earlier pending logo in place.
            const QList<platform::PickedFile> files = co_await platform::filePicker().pick(std::move(request));
            if (files.isEmpty() || !form)
                co_return;
            const platform::PickedFile& file = files.first();
            // Tested before the bytes are asked for: 5,242,880 bytes pass, one more throws. The
            // throw leaves the model untouched, so an earlier pick stays.
            if (file.size > kMaxLogoBytes)
                throw StateError(QStringLiteral("Choose an image up to 5 MB."));
            // Replaces any earlier pick. The model's signal then puts the file name on the logo
            // button.
            model->setPendingLogo(ApiUpload{file.name, file.readBytes()});
            AppToast::success(form.get(), u"Logo selected. Save changes to upload.");
        },
        std::move(options));
}

}  // namespace settings

QCoro::Task<> showEditShopSheet(QWidget* context)
{
    // Held here as well as by the form, so it can still be disposed below when the form is already
    // gone. It starts from the profile as it is now; later changes in the store do not reach it.
    auto model = std::make_shared<settings::EditModel>(AccountStore::instance().profile());
    QPointer<QWidget> opener(context);
    FormSheetOptions options;
    options.title = UiText(u"Edit Shop Details");
    options.subtitle = UiText(u"Business identity, GST and payment details");
    options.submitLabel = UiText(u"Save Changes");
    options.submitIcon = AppIcon("check");
    options.width = AppSizes::sheet640;
    auto shown = showFormSheet<int>(
        context,
        [model, opener](QWidget* sheet, FormSheetHandle* handle) {
            auto* form = new settings::ShopEditForm(model, opener, sheet);
            // The handler is kept outside the form, so it holds a QPointer and does nothing once
            // the form is destroyed.
            handle->setOnSubmit([form = QPointer(form)]() -> QCoro::Task<> {
                if (form)
                    co_await form->save();
            });
            return form;
        },
        std::move(options));
    // Waits for the sheet to close, not for a save to finish.
    co_await std::move(shown);
    // Closed, whichever way: a save still running finishes at the service and tells no one.
    model->dispose();
}
