/*
 * Builds the widgets of the add and edit form for a customer or supplier and shows them in a
 * sheet. The controller holds the data: inputs write to it through update(), its changed signal
 * runs refresh(), and refresh() redraws what depends on it. Labels and hints are set apart from
 * building, in retranslateFields(), so that they can be set again. showPartyFormSheet() makes the
 * controller, waits for the sheet's result and disposes the controller a little later. A press on
 * submit goes through the sheet's handle to save(), which runs the controller's submit() and
 * closes the sheet with the saved party.
 */
#include "features/parties/party_form_sheet.h"

#include "features/common/form_sheet.h"
#include "features/parties/parties.h"
#include "i18n/i18n.h"
#include "state/party_rules.h"
#include "ui/app_button.h"
#include "ui/avatar_initials.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_style.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/glyph.h"
#include "ui/fields/input_filter.h"
#include "ui/form_grid.h"
#include "ui/inline_banner.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/toggle_row.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace parties {
namespace {

constexpr int kAvatar = 52;
constexpr int kRemindEveryWidth = 260;

// The dropdowns take optional values, where nullopt means no choice. No such entry is added here,
// so the list offers real values only.
std::vector<std::optional<QString>> itemsOf(const QStringList& values)
{
    return {values.begin(), values.end()};
}

// The item's value stays the plain string that is stored with the party; just its label goes
// through UiText.
UiText translatedItem(const std::optional<QString>& item)
{
    return item ? UiText(*item) : UiText();
}

}  // namespace

// Returns a reference, so a caller can change the delay for sheets that close afterwards;
// showPartyFormSheet() reads it at the moment its sheet has closed.
std::chrono::milliseconds& partyFormReleaseDelay()
{
    static std::chrono::milliseconds delay(500);
    return delay;
}

// Creates the widgets with their starting values; the texts come later, from the callback
// registered at the end. Widgets that one kind or mode does not need are not created, and the
// other methods test those pointers before use. Callbacks of the inputs capture the controller's
// shared_ptr, not this, so they hold it for as long as the widgets exist.
PartyFormBody::PartyFormBody(std::shared_ptr<PartyFormController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller))
{
    setObjectName(QStringLiteral("partyFormBody"));
    const bool customer = controller_->kind() == PartyKind::customer;
    const bool adding = controller_->adding();
    form_ = new FormScope(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s24);

    // Identity header.
    auto* identity = new QWidget;
    auto* identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(0, 0, 0, 0);
    identityRow->setSpacing(AppSpacing::s14);
    // Made without a name: refresh() sets it from the typed one. A stored picture is known only
    // when a party is being edited.
    avatar_ = new AvatarInitials(QString(), kAvatar);
    if (controller_->existing())
        avatar_->setImageUrl(controller_->existing()->raw.value(QLatin1String("avatar")).toString());
    identityRow->addWidget(avatar_);
    auto* identityTexts = new QVBoxLayout;
    identityTexts->setSpacing(AppSpacing::s2);
    identityTitle_ = new Tr(UiText(), AppText::panelTitle());
    identityTitle_->setObjectName(QStringLiteral("partyFormTitle"));
    identityTitle_->setElideMode(Qt::ElideRight);
    identityTexts->addWidget(identityTitle_);
    photoLine_ = new QLabel;
    photoLine_->setObjectName(QStringLiteral("partyFormPhotoLine"));
    // File names are shown here. A QLabel left to itself would detect markup in one and render it
    // as rich text.
    photoLine_->setTextFormat(Qt::PlainText);
    applyTextStyle(photoLine_, AppText::caption());
    identityTexts->addWidget(photoLine_);
    identityRow->addLayout(identityTexts, 1);
    photoButton_ = new AppButton(u"Choose photo", AppButtonVariant::ghost, AppButtonSize::sm);
    photoButton_->setObjectName(QStringLiteral("partyFormPhoto"));
    photoButton_->setIcon(AppIcon("upload"));
    // runUiAction() gets a function rather than a running task. The copy of the controller keeps
    // it alive even if the sheet goes away while the picker is open.
    photoButton_->setOnPressed([this] {
        (void)runUiAction(this, [c = controller_] { return c->choosePhoto(); }, {.key = QStringLiteral("photo")});
    });
    identityRow->addWidget(photoButton_, 0, Qt::AlignVCenter);
    column->addWidget(identity);

    // The country code is a prefix drawn by the field and not part of its text. The text is the
    // bare ten digits, which phoneError(), duplicate() and defaulterHits() compare by length and
    // content.
    phone_ = textField(&PartyFields::phone, "partyPhone");
    phone_->setRequired(true);
    phone_->setPrefixText(QStringLiteral("+91"));
    phone_->setKeyboardType(KeyboardType::phone);
    phone_->setInputFilters({InputFilters::digitsOnly()});
    phone_->setMaxLength(10);
    // The validators ignore the text they are given and ask the controller, whose fields were
    // filled by the connection made in textField(). The message beside a field and the decision in
    // valid() thus come from the same check.
    phone_->setValidator([c = controller_](const QString&) { return c->phoneError(); });

    email_ = textField(&PartyFields::email, "partyEmail");
    email_->setKeyboardType(KeyboardType::email);
    email_->setValidator([c = controller_](const QString&) { return c->emailError(); });

    // Phone, email, address and name are created before the split by kind because both layouts
    // place them.
    address_ = textField(&PartyFields::address, "partyAddress");
    address_->setLines(3);
    address_->setMaxLength(300);

    name_ = textField(&PartyFields::name, "partyName");
    name_->setRequired(true);
    name_->setAutofocus(true);
    name_->setKeyboardType(KeyboardType::name);
    name_->setValidator([c = controller_](const QString&) { return c->nameError(); });

    // The kinds differ in fields and in grouping: a customer has one section, a supplier has
    // contact and business details apart, with the address in the second. The order of the grid's
    // list is the order on screen, not the order of creation.
    if (customer) {
        aadhaar_ = textField(&PartyFields::aadhaar, "partyAadhaar");
        aadhaar_->setKeyboardType(KeyboardType::number);
        aadhaar_->setInputFilters({InputFilters::digitsOnly()});
        aadhaar_->setMaxLength(12);
        aadhaar_->setValidator([c = controller_](const QString&) { return c->aadhaarError(); });
        auto* details = new FormSection(u"Customer details",
                                        new FormGrid({name_, phone_, aadhaar_, email_, new FormSpan(address_)}, 2));
        column->addWidget(details);
    } else {
        contactPerson_ = textField(&PartyFields::contactPerson, "partyContactPerson");
        altPhone_ = textField(&PartyFields::altPhone, "partyAltPhone");
        altPhone_->setKeyboardType(KeyboardType::phone);
        altPhone_->setInputFilters({InputFilters::digitsOnly()});
        altPhone_->setMaxLength(10);
        altPhone_->setValidator([c = controller_](const QString&) { return c->altPhoneError(); });
        column->addWidget(new FormSection(u"Contact information",
                                          new FormGrid({contactPerson_, name_, phone_, altPhone_, email_}, 2)));

        gstin_ = textField(&PartyFields::gstin, "partyGstin");
        gstin_->setMaxLength(15);
        gstin_->setValidator([c = controller_](const QString&) { return c->gstinError(); });
        category_ = new AppDropdown<QString>;
        category_->setObjectName(QStringLiteral("partyCategory"));
        category_->setItems(itemsOf(supplierCategories()), translatedItem);
        category_->setValue(controller_->fields().category);
        // An empty choice is passed on as it is, since a supplier may have no category. The
        // opening type below is handled differently.
        category_->setOnChanged([c = controller_](const std::optional<QString>& value) {
            c->update([&](PartyFields& f) { f.category = value; });
        });
        terms_ = new AppDropdown<QString>;
        terms_->setObjectName(QStringLiteral("partyTerms"));
        terms_->setItems(itemsOf(paymentTermsOptions()), translatedItem);
        // A stored text that is not an option shows the hint and goes back unchanged.
        terms_->setValue(controller_->fields().terms);
        terms_->setOnChanged([c = controller_](const std::optional<QString>& value) {
            c->update([&](PartyFields& f) { f.terms = value; });
        });
        column->addWidget(
            new FormSection(u"Business details", new FormGrid({gstin_, category_, new FormSpan(address_), terms_}, 2)));
    }

    // Opening balance.
    opening_ = textField(&PartyFields::opening, "partyOpening");
    opening_->setPrefixText(QStringLiteral("₹ "));
    opening_->setKeyboardType(KeyboardType::decimal);
    // The filter looks at characters, not at the whole number, so "1.2.3" can be typed;
    // openingError() judges the complete text. A minus sign cannot be typed: which side owes is
    // told by the opening type.
    opening_->setInputFilters({InputFilters::allow(QRegularExpression(QStringLiteral("[0-9.]")))});
    opening_->setValidator([c = controller_](const QString&) { return c->openingError(); });
    openingType_ = new AppDropdown<QString>;
    openingType_->setObjectName(QStringLiteral("partyOpeningType"));
    // The order comes from openingTypesFor(), with the kind's default first. The label function
    // captures the kind by value because the same "credit" or "debit" reads differently for
    // customers and suppliers.
    openingType_->setItems(itemsOf(openingTypesFor(controller_->kind())),
                           [kind = controller_->kind()](const std::optional<QString>& type) {
                               return type ? openingTypeChoice(kind, *type) : UiText();
                           });
    openingType_->setValue(controller_->fields().openingType);
    openingType_->setOnChanged([c = controller_](const std::optional<QString>& value) {
        // openingType is a plain string with no "none" state, so an empty choice is ignored and
        // the previous type stays.
        if (value)
            c->update([&](PartyFields& f) { f.openingType = *value; });
    });
    auto* openingBody = new QWidget;
    auto* openingColumn = new QVBoxLayout(openingBody);
    openingColumn->setContentsMargins(0, 0, 0, 0);
    openingColumn->setSpacing(AppSpacing::s8);
    openingColumn->addWidget(new FormGrid({opening_, openingType_}, 2));
    openingExplain_ = new Tr(UiText(), AppText::caption());
    openingExplain_->setObjectName(QStringLiteral("partyOpeningExplain"));
    openingExplain_->setWordWrap(true);
    openingColumn->addWidget(openingExplain_);
    auto* openingSection = new FormSection(u"Opening balance", openingBody);
    openingSection->setSubtitle(u"Amount already outstanding before you started using Mintora.");
    column->addWidget(openingSection);

    // Reminders are offered just when adding, matching runSubmit(), which schedules one under the
    // same condition. When editing, the toggle, the choice and the banner do not exist.
    if (adding) {
        // The untranslated key is kept in a string because it serves twice, for the toggle and for
        // the section's heading.
        const QString title =
            customer ? trKey(QStringLiteral("Auto reminders")) : trKey(QStringLiteral("Payment due reminder"));
        auto* reminderBody = new QWidget;
        auto* reminderColumn = new QVBoxLayout(reminderBody);
        reminderColumn->setContentsMargins(0, 0, 0, 0);
        reminderColumn->setSpacing(AppSpacing::s10);
        reminderToggle_ =
            new ToggleRow(UiText(title), UiText(), controller_->fields().autoReminder,
                          [c = controller_](bool on) { c->update([on](PartyFields& f) { f.autoReminder = on; }); });
        reminderToggle_->setObjectName(QStringLiteral("partyAutoReminder"));
        reminderColumn->addWidget(reminderToggle_);
        // A customer's interval is picked here. A supplier's follows from the payment terms chosen
        // above, so a line of text explains it in place of a second dropdown. reminderChoice_
        // points to whichever was made, so refresh() can hide either in one step.
        if (customer) {
            remindEvery_ = new AppDropdown<QString>;
            remindEvery_->setObjectName(QStringLiteral("partyRemindEvery"));
            remindEvery_->setFixedWidth(kRemindEveryWidth);
            remindEvery_->setItems(itemsOf(reminderIntervals()), translatedItem);
            remindEvery_->setValue(controller_->fields().remindEvery);
            remindEvery_->setOnChanged([c = controller_](const std::optional<QString>& value) {
                if (value)
                    c->update([&](PartyFields& f) { f.remindEvery = *value; });
            });
            reminderChoice_ = remindEvery_;
        } else {
            termsLine_ = new Tr(UiText(), AppText::caption());
            termsLine_->setObjectName(QStringLiteral("partyTermsLine"));
            termsLine_->setWordWrap(true);
            reminderChoice_ = termsLine_;
        }
        reminderColumn->addWidget(reminderChoice_);
        auto* scheduled = new Tr(u"Reminders are scheduled on your account.", AppText::caption());
        scheduled->setWordWrap(true);
        reminderColumn->addWidget(scheduled);
        auto* reminderSection = new FormSection(UiText(title), reminderBody);
        reminderSection->setSubtitle(customer ? UiText(u"Schedules a recurring payment reminder for this customer.")
                                              : UiText(u"Schedules a payment reminder based on the payment terms."));
        column->addWidget(reminderSection);

        banner_ = new DefaulterBanner;
        column->addWidget(banner_);
    }

    notes_ = textField(&PartyFields::notes, "partyNotes");
    notes_->setLines(3);
    column->addWidget(notes_);
    // Takes up spare height, so the sections stay together at the top instead of spreading out.
    column->addStretch(1);

    // With this as the context the connection ends with the widget. That matters because a save
    // still running can keep the controller alive, and signalling, after the body is gone.
    connect(controller_.get(), &PartyFormController::changed, this, [this] { refresh(); });
    // Labels go first and refresh() second: a change of language must also renew the texts that
    // depend on the form's state, such as the title and the terms line.
    retranslate(this, [this] {
        retranslateFields();
        refresh();
    });
}

// Binds one input to one string of PartyFields through a pointer to member: with
// &PartyFields::phone, each change of the text is written to fields.phone by update(). Fields that
// need more than plain text, such as a filter or a check, get it from the caller.
AppTextField* PartyFormBody::textField(QString PartyFields::*member, const char* name)
{
    auto* field = new AppTextField;
    field->setObjectName(QLatin1String(name));
    // Set before the connection is made, so filling in a stored value does not count as an edit.
    field->setText(controller_->fields().*member);
    connect(field, &AppTextField::changed, this,
            [c = controller_, member](const QString& text) { c->update([&](PartyFields& f) { f.*member = text; }); });
    return field;
}

// Sets texts only and leaves the form's data alone, so it can run again at any time. A new field
// needs its label here, not in the constructor.
void PartyFormBody::retranslateFields()
{
    const bool customer = controller_->kind() == PartyKind::customer;
    name_->setLabel(customer ? UiText(u"Full name") : UiText(u"Supplier name"));
    name_->setHint(customer ? UiText(u"Enter customer name") : UiText(u"e.g. Shree Ganesh Traders"));
    phone_->setLabel(u"Mobile number");
    phone_->setHint(u"Phone number");
    email_->setLabel(u"Email");
    // Sample values such as mail addresses go through asIs() because they are not phrases to
    // translate.
    email_->setHint(
        UiText::asIs(customer ? QStringLiteral("ramesh@example.com") : QStringLiteral("accounts@supplier.com")));
    address_->setLabel(u"Address");
    address_->setHint(customer ? UiText(u"Street, City, State") : UiText(u"Full business address"));
    if (aadhaar_) {
        aadhaar_->setLabel(u"Aadhaar number");
        aadhaar_->setHint(UiText::asIs(QStringLiteral("XXXX-XXXX-XXXX")));
        aadhaar_->setHelper(u"Used for defaulter verification");
    }
    // One pointer stands for the whole supplier group: the constructor creates these five together
    // or not at all.
    if (contactPerson_) {
        contactPerson_->setLabel(u"Contact person name");
        contactPerson_->setHint(u"Owner or contact name");
        altPhone_->setLabel(u"Alternate phone");
        altPhone_->setHint(u"Optional backup number");
        gstin_->setLabel(u"GST number");
        gstin_->setHint(u"15-character GSTIN");
        gstin_->setHelper(u"e.g. 22AAAAA0000A1Z5");
        category_->setLabel(u"Business category");
        category_->setHint(u"Select category");
        // The items are given again so that their labels are made anew; the values behind them are
        // the same strings as before.
        category_->setItems(itemsOf(supplierCategories()), translatedItem);
        terms_->setLabel(u"Payment terms");
        terms_->setHint(u"Select payment terms");
        terms_->setItems(itemsOf(paymentTermsOptions()), translatedItem);
    }
    opening_->setLabel(u"Opening balance");
    opening_->setHint(UiText::asIs(QStringLiteral("0")));
    openingType_->setLabel(u"Opening balance type");
    openingType_->setItems(itemsOf(openingTypesFor(controller_->kind())),
                           [kind = controller_->kind()](const std::optional<QString>& type) {
                               return type ? openingTypeChoice(kind, *type) : UiText();
                           });
    if (remindEvery_) {
        remindEvery_->setLabel(u"Remind every");
        remindEvery_->setItems(itemsOf(reminderIntervals()), translatedItem);
    }
    notes_->setLabel(customer ? UiText(u"Notes") : UiText(u"Internal notes"));
    notes_->setHint(customer ? UiText(u"Anything to remember about this customer") : UiText(u"Notes only you can see"));
}

// Runs on every changed signal, which means after each keystroke in a bound field. It must not
// call update(), because that would signal again and come straight back here.
void PartyFormBody::refresh()
{
    const PartyFields& fields = controller_->fields();
    const bool customer = controller_->kind() == PartyKind::customer;
    const QString name = fields.name.trimmed();
    // A blank name shows "?" as a stand-by, so the avatar is not empty before anything is typed.
    avatar_->setName(name.isEmpty() ? QStringLiteral("?") : name);
    // The typed name goes through asIs(): a party whose name happens to match a phrase of the app
    // must not appear translated.
    if (name.isEmpty())
        identityTitle_->setText(customer ? UiText(u"New customer") : UiText(u"New supplier"));
    else
        identityTitle_->setText(UiText::asIs(name));
    // The chosen photo is named, not previewed.
    photoLine_->setText(controller_->photo() ? controller_->photo()->fileName
                                             : trText(QStringLiteral("Add an optional contact photo.")));

    openingExplain_->setText(UiText(openingTypeExplain(controller_->kind(), fields.openingType)));
    // The choice is hidden rather than cleared, so switching the reminder off and on again brings
    // back the interval picked before.
    if (reminderChoice_)
        reminderChoice_->setVisible(fields.autoReminder);
    if (reminderToggle_)
        reminderToggle_->setValue(fields.autoReminder);
    if (termsLine_) {
        // The terms are passed as a UiText of their own, so they are translated inside the
        // sentence. The 30 days in the other text repeat the fallback in reminderDays(); the two
        // have to be changed together.
        termsLine_->setText(fields.terms ? UiText(u"Reminder is set from \"%1\".").arg(UiText(*fields.terms))
                                         : UiText(u"No payment terms chosen: the reminder defaults to 30 days."));
    }
    // defaulterHits() is empty both for an unfinished number and for one without reports. The
    // second argument tells the banner which of the two it is.
    if (banner_)
        banner_->showHits(controller_->defaulterHits(), fields.phone.trimmed().size() == 10);
    // After a failed submit the form checks itself as the user types.
    form_->setValidateOnInput(controller_->showErrors());
}

// validate() is called for the messages beside the fields, and its result is not used: submit()
// decides through the controller's valid(). After the wait this method does nothing more with the
// widget, which may be gone by then.
QCoro::Task<> PartyFormBody::save()
{
    form_->validate();
    // The work below can resume after the sheet was closed and its widgets destroyed, so it
    // reaches the body through this guard and not through this.
    const UiGuard<PartyFormBody> body(this);
    // Named values: g++ 12 destroys temporaries inside a co_await expression twice.
    UiActionOptions options{.key = QStringLiteral("save")};
    // A lambda coroutine reads its captures from the function object, not from its own frame. The
    // object is therefore moved into runUiAction() and has to live until the work has ended.
    std::function<QCoro::Task<>()> work = [c = controller_, body]() -> QCoro::Task<> {
        const PartyPtr party = co_await c->submit();
        if (!party || !body || !inOpenOverlay(body.get()))
            co_return;  // nothing saved, or the sheet was closed meanwhile: no toast, no result
        const bool customer = c->kind() == PartyKind::customer;
        UiText title;
        UiText message;
        // adding() tells how the form was opened and does not change with the save, so a party
        // just created is still announced as added.
        if (c->adding()) {
            title = customer ? UiText(u"Customer added") : UiText(u"Supplier added");
            message = UiText(u"%1 added successfully").arg(party->name);
        } else {
            title = customer ? UiText(u"Customer updated") : UiText(u"Supplier updated");
            message = UiText(u"%1 updated successfully").arg(party->name);
        }
        // The toast comes before the closing, while the body is certain to be there as its
        // context. closeOverlay() then hands the party to the waiting showFormSheet().
        AppToast::success(body.get(), message, title);
        closeOverlay(body.get(), party);
    };
    co_await runUiAction(this, std::move(work), std::move(options));
}

}  // namespace parties

QCoro::Task<PartyPtr> showPartyFormSheet(QWidget* context, std::shared_ptr<DemoStore> store, PartyKind kind,
                                         PartyPtr existing)
{
    // Without a store there is nothing to save to, so no sheet is opened and the result is the
    // same null as for a cancelled one.
    if (!store)
        co_return PartyPtr();
    // An empty existing party makes this an add form. The controller is shared by this task, the
    // builder and the body, and none of them is its single owner.
    auto controller = std::make_shared<parties::PartyFormController>(store, kind, existing);
    const bool customer = kind == PartyKind::customer;
    FormSheetOptions options;
    if (existing) {
        options.title = customer ? UiText(u"Edit Customer") : UiText(u"Edit Supplier");
        options.subtitle = UiText(u"Changes are saved to your account.");
        options.submitLabel = UiText(u"Save changes");
    } else {
        options.title = customer ? UiText(u"Add Customer") : UiText(u"Add Supplier");
        options.subtitle = UiText(u"Fields marked * are required.");
        options.submitLabel = options.title;
    }
    options.submitIcon = AppIcon("check");
    options.busyLabel = UiText(u"Saving...");
    options.width = AppSizes::sheet640;
    // Named values: g++ 12 destroys temporaries inside a co_await expression twice.
    FormSheetBuilder builder = [controller](QWidget* sheet, FormSheetHandle* handle) {
        auto* body = new parties::PartyFormBody(controller, sheet);
        // The handle's callback may be called when the body no longer exists; the QPointer is null
        // by then and the press does nothing.
        handle->setOnSubmit([body = QPointer<parties::PartyFormBody>(body)]() -> QCoro::Task<> {
            if (body)
                co_await body->save();
        });
        return body;
    };
    // Waits until the sheet has closed. The optional is empty when it was closed without a result,
    // for example by cancelling.
    const std::optional<PartyPtr> saved =
        co_await showFormSheet<PartyPtr>(context, std::move(builder), std::move(options));
    // Released a little after the sheet closed, however it closed; a save still running keeps it
    // alive and finishes without touching the sheet. A timer holds it rather than this task: a
    // task paused here would stay suspended in a program that ends meanwhile.
    QTimer::singleShot(parties::partyFormReleaseDelay(), controller.get(), [controller] { controller->dispose(); });
    // Null means that no party came back through the sheet, not that nothing was stored: a save
    // that ends after the sheet was closed passes no result, as save() stops at its guard.
    co_return saved.value_or(PartyPtr());
}
