/*
 * Builds the form that records or edits a payment, and turns its fields into a record for the
 * payment service. The dropdowns and the date field write straight into direction_, status_, mode_
 * and date_, and follow() redraws the captions and fields that depend on them; the text fields are
 * read only when saving. showPaymentForm opens the sheet, whose submit action runs save(), then
 * saveWork(): validate, copy the fields into a new DemoPayment, await the service, close the
 * sheet. The widget can be destroyed during that wait, so the coroutine works through a UiGuard
 * and holds the store itself.
 */
#include "features/payments/payment_form.h"

#include "features/common/form_sheet.h"
#include "features/common/party_card.h"
#include "features/common/party_picker.h"
#include "features/payments/payment_rules.h"
#include "features/payments/payments.h"
#include "features/payments/sheet_state.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/demo_store.h"
#include "state/payment_meta.h"
#include "state/payment_service.h"
#include "state/resend_lookup.h"
#include "state/record_version.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_style.h"
#include "ui/fields/form_scope.h"
#include "ui/form_grid.h"
#include "ui/inline_banner.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QVBoxLayout>

namespace payments {
namespace {

const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2100, 1, 1);

// Only the wording shown in the dropdown. The stored value stays "Paid" or "Received", which the
// rest of the form compares against, so these labels can change without touching saved records.
UiText directionLabel(const QString& direction)
{
    return direction == QLatin1String("Paid") ? UiText(u"Paid (money out)") : UiText(u"Received (money in)");
}

UiText statusLabel(const QString& status)
{
    return status == QLatin1String("Scheduled") ? UiText(u"Scheduled (pending)") : UiText(status);
}

}  // namespace

// A null `existing` means a new payment, starting as Received, Completed and Cash. With an
// existing one the store is asked for its party at once, so `store` must not be null then.
PaymentFormBody::PaymentFormBody(std::shared_ptr<DemoStore> store, FormSheetHandle* handle, PaymentPtr existing,
                                 QWidget* parent)
    : QWidget(parent), store_(std::move(store)), existing_(std::move(existing))
{
    setObjectName(QStringLiteral("paymentForm"));
    direction_ = existing_ ? existing_->direction : QStringLiteral("Received");
    status_ = existing_ ? existing_->status : QStringLiteral("Completed");
    mode_ = existing_ ? existing_->mode : QStringLiteral("Cash");
    // The clock is read once, when the form is built. Pressing save twice on an untouched form
    // therefore gives the same date down to the millisecond, and with it the same input for the
    // resend lookup.
    date_ = existing_ ? existing_->date : platform::clock().now();
    // When the store finds no party for the stored id, party_ is null and saveWork refuses to save
    // until one is picked.
    party_ = existing_ ? store_->partyFor(existing_->partyId) : nullptr;
    modes_ = paymentModes();
    // A mode the service stored that the list lacks stays choosable.
    if (!mode_.isEmpty() && !modes_.contains(mode_))
        modes_.append(mode_);

    form_ = new FormScope(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    const UiGuard<PaymentFormBody> self(this);
    partyCard_ =
        new PartyCard(party_, UiText(), UiText(u"Select a customer or supplier"), self.bind([](PaymentFormBody& form) {
            QCoro::connect(pickPartyFor(UiGuard<PaymentFormBody>(&form), form.store_), &form, [] {});
        }));
    auto* partyBlock = new QVBoxLayout;
    partyBlock->setSpacing(AppSpacing::s6);
    partyBlock->addWidget(partyCard_);
    // The party card is not a form field with a validator, so its message is a label of its own:
    // saveWork shows or hides it, and setParty hides it as soon as a party is chosen.
    partyError_ = new Tr(u"Select a customer or supplier", AppText::caption().withColor(AppColors::danger));
    partyError_->setObjectName(QStringLiteral("paymentPartyError"));
    partyError_->hide();
    partyBlock->addWidget(partyError_);
    column->addLayout(partyBlock);

    type_ = choiceField(QStringLiteral("paymentType"), &PaymentFormBody::direction_);
    statusField_ = choiceField(QStringLiteral("paymentStatus"), &PaymentFormBody::status_);

    amount_ = new AppTextField;
    amount_->setObjectName(QStringLiteral("paymentAmount"));
    amount_->setRequired(true);
    amount_->setPrefixText(QStringLiteral("₹ "));
    amount_->setKeyboardType(KeyboardType::decimal);
    amount_->setInputFilters({amountFilter()});
    amount_->setValidator([](const QString& text) { return amountError(text); });
    if (existing_)
        amount_->setText(plainAmount(existing_->amount));

    modeField_ = choiceField(QStringLiteral("paymentMode"), &PaymentFormBody::mode_);

    dateField_ = new AppDatePickerField;
    dateField_->setObjectName(QStringLiteral("paymentDate"));
    dateField_->setRequired(true);
    dateField_->setFirstDate(kFirstDay);
    dateField_->setLastDate(kLastDay);
    dateField_->setValue(date_.date());
    dateField_->setValidator([](std::optional<QDate> date) -> std::optional<UiText> {
        return date ? std::nullopt : std::optional<UiText>(u"Pick a date");
    });
    // Connected after setValue, so filling in the stored date does not run this handler. A date
    // left alone keeps its time of day, while a picked one starts at midnight: 14:35 today becomes
    // 00:00 on the chosen day.
    connect(dateField_, &AppDatePickerField::changed, this,
            [this](const QDate& picked) { date_ = QDateTime(picked, QTime(0, 0)); });

    // The field of the mode; both keep their text while hidden, only the shown one is saved.
    auto* modeCell = new QWidget;
    // Both fields share one cell of the grid, so swapping them on a change of mode leaves the
    // grid's list of cells as it is. For a mode such as Cash the cell stays, with both fields
    // hidden.
    auto* modeColumn = new QVBoxLayout(modeCell);
    modeColumn->setContentsMargins(0, 0, 0, 0);
    upi_ = new AppTextField;
    upi_->setObjectName(QStringLiteral("paymentUpi"));
    upi_->setPrefixIcon(AppIcon("account_balance_wallet"));
    // The mode is read when the validator runs, not when it is set. A malformed id left behind in
    // the hidden field thus passes once the mode is Cash; otherwise it would block the save with a
    // message nobody can see.
    upi_->setValidator([this](const QString& text) -> std::optional<UiText> {
        if (mode_ != QLatin1String("UPI") || text.trimmed().isEmpty() || isUpiId(text))
            return std::nullopt;
        return UiText(u"Enter a valid UPI ID");
    });
    modeColumn->addWidget(upi_);
    bank_ = new AppTextField;
    bank_->setObjectName(QStringLiteral("paymentBank"));
    bank_->setPrefixIcon(AppIcon("account_balance"));
    modeColumn->addWidget(bank_);
    if (existing_) {
        const PaymentMeta meta = PaymentService::hydratedMeta(*existing_);
        upi_->setText(meta.upiId);
        bank_->setText(meta.bankName);
    }

    reference_ = new AppTextField;
    reference_->setObjectName(QStringLiteral("paymentReference"));
    reference_->setPrefixIcon(AppIcon("receipt"));
    note_ = new AppTextField;
    note_->setObjectName(QStringLiteral("paymentNote"));
    note_->setLines(3, 3);
    if (existing_) {
        reference_->setText(existing_->reference);
        note_->setText(existing_->notes);
    }

    column->addWidget(new FormGrid(
        {type_, statusField_, amount_, modeField_, dateField_, modeCell, new FormSpan(reference_), new FormSpan(note_)},
        2));
    column->addWidget(
        new InlineBanner(UiText(trKey(QStringLiteral(
                             "This saves a manual payment record. Confirm the actual transfer with your bank before "
                             "marking it completed."))),
                         BadgeTone::info));
    column->addStretch(1);

    // The labels and dropdown items are set nowhere else in the constructor. retranslateTexts()
    // and the follow() it ends with use the card and all the fields, so this must stay below the
    // creation of the last one.
    retranslate(this, [this] { retranslateTexts(); });

    if (handle) {
        handle->setOnSubmit([self]() -> QCoro::Task<> {
            if (self)
                co_await self->save();
        });
    }
}

// Makes a dropdown tied to one of the form's strings through a member pointer:
// &PaymentFormBody::mode_ makes a choice write mode_. The string must have its starting value
// before this call, as it is copied into the field here. The items come later, from
// retranslateTexts().
AppDropdown<QString>* PaymentFormBody::choiceField(const QString& name, QString PaymentFormBody::*value)
{
    // A choice of none keeps the old value; every choice rebuilds what follows it.
    auto* field = new AppDropdown<QString>;
    field->setObjectName(name);
    field->setValue(this->*value);
    field->setOnChanged(
        UiGuard<PaymentFormBody>(this).bind([value](PaymentFormBody& form, const std::optional<QString>& chosen) {
            if (chosen)
                form.*value = *chosen;
            form.follow();
        }));
    return field;
}

// Sets the texts that do not depend on a choice, and the dropdown items, whose values stay the
// stored strings while only their labels are translated. The labels that do depend on a choice are
// left to follow() at the end.
void PaymentFormBody::retranslateTexts()
{
    type_->setLabel(u"Type");
    type_->setItems(textItems(paymentDirections()),
                    [](const std::optional<QString>& d) { return d ? directionLabel(*d) : UiText(); });
    statusField_->setLabel(u"Status");
    statusField_->setItems(textItems(paymentStatuses()),
                           [](const std::optional<QString>& s) { return s ? statusLabel(*s) : UiText(); });
    amount_->setLabel(u"Amount");
    modeField_->setLabel(u"Method");
    modeField_->setItems(textItems(modes_),
                         [](const std::optional<QString>& m) { return m ? UiText(payModeLabel(*m)) : UiText(); });
    dateField_->setHint(u"dd/mm/yyyy");
    upi_->setLabel(u"UPI ID (optional)");
    upi_->setHint(UiText::asIs(QStringLiteral("name@bank")));
    bank_->setLabel(u"Bank name (optional)");
    note_->setLabel(u"Note (optional)");
    note_->setHint(u"Invoice reference, purpose, etc.");
    follow();
}

// Derives the captions, the icon and the visible fields from direction_, status_ and mode_ alone,
// and changes none of the three, so it can be run again at any time. Code that sets one of them
// directly has to call it afterwards, as setParty does.
void PaymentFormBody::follow()
{
    partyCard_->setCaption(direction_ == QLatin1String("Paid") ? UiText(u"Paying to") : UiText(u"Received from"));
    dateField_->setLabel(status_ == QLatin1String("Scheduled") ? UiText(u"Scheduled for") : UiText(u"Payment date"));
    modeField_->setPrefixIcon(modeIcon(mode_));
    upi_->setVisible(mode_ == QLatin1String("UPI"));
    bank_->setVisible(mode_ == QLatin1String("Bank transfer"));
    QString reference = trKey(QStringLiteral("Reference (optional)"));
    if (mode_ == QLatin1String("Bank transfer"))
        reference = trKey(QStringLiteral("UTR / transaction reference (optional)"));
    else if (mode_ == QLatin1String("Cheque"))
        reference = trKey(QStringLiteral("Cheque number (optional)"));
    reference_->setLabel(UiText(reference));
}

void PaymentFormBody::setParty(PartyPtr party)
{
    // A null party leaves the present choice as it is.
    if (!party)
        return;
    party_ = std::move(party);
    partyError_->hide();
    // Choosing a party replaces a type picked by hand before. Both the string and the dropdown are
    // set here, so the result does not rest on the dropdown reporting the change back.
    direction_ = directionFor(party_);
    type_->setValue(direction_);
    partyCard_->setParty(party_);
    follow();
}

QCoro::Task<> PaymentFormBody::save()
{
    const UiGuard<PaymentFormBody> self(this);
    // Started as its own statement: no temporaries of the call live across the co_await.
    auto action = runUiAction(this, [self, store = store_] { return saveWork(self, store); });
    co_await std::move(action);
}

// Static, and given a guard and its own share of the store instead of `this`: after the co_await
// the form may be gone, so `form` has to be tested again before each use there.
QCoro::Task<> PaymentFormBody::saveWork(UiGuard<PaymentFormBody> form, std::shared_ptr<DemoStore> store)
{
    if (!form)
        co_return;
    // Every shown field shows its message at once; the party's sits under the card.
    const bool valid = form->form_->validate();
    form->partyError_->setVisible(!form->party_);
    if (!valid || !form->party_)
        co_return;

    // Held apart from existing_, which the handler below may replace; the toast at the end still
    // needs to know whether this was an edit.
    const PaymentPtr existing = form->existing_;
    // The fields go into a new object, so the existing record keeps its amount, date and status if
    // the save fails.
    auto payment = std::make_shared<DemoPayment>();
    if (existing)
        payment->raw = existing->raw;  // keeps the stored bank details the save adds to
    payment->id = existing ? existing->id : store->nextId();
    payment->partyId = form->party_->id;
    payment->amount = amountValue(form->amount_->text());
    payment->date = form->date_;
    payment->direction = form->direction_;
    payment->mode = form->mode_;
    payment->status = form->status_;
    payment->reference = form->reference_->text().trimmed();
    payment->notes = form->note_->text().trimmed();
    payment->ledgerEntryId = existing ? existing->ledgerEntryId : std::nullopt;

    PaymentSaveOptions options;
    // The text of a hidden field is dropped here. An id typed under UPI before switching to Cash
    // is sent as an empty string, and so is the bank name.
    options.upiId = form->mode_ == QLatin1String("UPI") ? form->upi_->text().trimmed() : QString();
    options.bankName = form->mode_ == QLatin1String("Bank transfer") ? form->bank_->text().trimmed() : QString();
    options.isNew = !existing;
    // A new payment pressed again after a lost answer is first looked for in the payments read then.
    const QJsonObject input{{QStringLiteral("party"), payment->partyId},
                            {QStringLiteral("amount"), form->amount_->text().trimmed()},
                            {QStringLiteral("direction"), payment->direction},
                            {QStringLiteral("mode"), payment->mode},
                            {QStringLiteral("status"), payment->status},
                            {QStringLiteral("date"), payment->date.toString(Qt::ISODateWithMs)},
                            {QStringLiteral("upi"), options.upiId},
                            {QStringLiteral("bank"), options.bankName},
                            {QStringLiteral("reference"), payment->reference},
                            {QStringLiteral("note"), payment->notes}};
    auto saving = existing ? PaymentService::save(store, payment, form->change_, std::move(options))
                           : resend::saveNewPayment(store, payment, input, form->change_, std::move(options));
    try {
        co_await std::move(saving);
    } catch (const RecordChanged&) {
        // What was typed stays; the next save is made from the version the store reloaded.
        if (form && existing) {
            // Only an edit has a stored version to take up. The reloaded record becomes existing_,
            // so the next press copies its raw data instead of the outdated one, while the fields
            // are not refilled.
            PaymentPtr reloaded;
            for (const PaymentPtr& stored : store->payments()) {
                if (stored->id == existing->id)
                    reloaded = stored;
            }
            form->existing_ = reloaded ? reloaded : existing;
            if (!reloaded)
                form->existing_->raw = payment->raw;
        }
        // Thrown on so that the runUiAction around this work still learns of the failure; other
        // exceptions pass straight through to it.
        throw;
    }

    // The payment is already saved at this point. If the sheet was closed during the wait there is
    // nothing left to close, and no toast appears.
    if (!form || !inOpenOverlay(form.get()))
        co_return;
    closeOverlay(form.get());
    AppToast::success(form.get(), existing ? UiText(u"Payment updated.") : UiText(u"Payment recorded."));
}

}  // namespace payments

QCoro::Task<> showPaymentForm(QWidget* context, std::shared_ptr<DemoStore> store, PaymentPtr existing)
{
    if (!store)
        co_return;
    // A payment cannot be saved without a party, so with none in the store the sheet is not opened
    // at all, for an edit as well as a new payment.
    if (store->parties().isEmpty()) {
        AppToast::warning(context, u"Add a customer or supplier before recording a payment.");
        co_return;
    }
    const bool editing = static_cast<bool>(existing);
    FormSheetOptions options{.title = editing ? UiText(u"Edit payment") : UiText(u"Record payment"),
                             .subtitle =
                                 UiText(u"Manual record only. Completed payments update the ledger; scheduled payments "
                                        u"leave balances unchanged."),
                             .submitLabel = editing ? UiText(u"Save changes") : UiText(u"Save payment"),
                             .submitIcon = AppIcon("check"),
                             .width = AppSizes::sheet560};
    // The builder holds its own copies of both pointers, so it does not depend on this function's
    // parameters when it is called.
    auto builder = [store, existing](QWidget*, FormSheetHandle* handle) -> QWidget* {
        return new payments::PaymentFormBody(store, handle, existing);
    };
    co_await showFormSheet<bool>(context, std::move(builder), std::move(options));
}
