// The "Record payment" dialog: one payment against a bill with a balance due.
#include "features/billing/record_payment.h"

#include "core/state_error.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/billing_bill.h"
#include "state/billing_store.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/dropdown.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/money_field.h"
#include "ui/form_grid.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QVBoxLayout>

namespace billing {
namespace {

const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2100, 1, 1);
constexpr int kNoteLength = 120;

}  // namespace

// The order of the checks matters: the parse comes first because the later comparisons dereference
// its result, and each failing step returns its own message. The last comparison is strict, so
// with ₹500 due "500" passes and "600" is refused with the due amount in the text. No value means
// the amount can be recorded.
std::optional<UiText> paymentAmountError(const QString& text, Money balanceDue)
{
    const std::optional<Money> amount = Money::parse(text);
    if (!amount)
        return UiText(u"Enter a valid amount");
    if (std::optional<UiText> refused = moneyFieldError(text))
        return refused;
    if (!(*amount > Money()))
        return UiText(u"Amount must be more than zero");
    if (*amount > balanceDue)
        return UiText(u"Cannot exceed the due amount of %1").arg(formatMoney(balanceDue));
    return std::nullopt;
}

// Used both when the dialog opens and by follow() after a store change, so the two subtitles keep
// one form.
UiText paymentDialogSubtitle(const DemoBill& bill)
{
    return UiText(u"%1  ·  Due %2").arg(bill.number).arg(formatMoney(BillingBill(bill).balanceDue(), true));
}

QStringList billPaymentModes()
{
    // These strings are the values sent with the payment as well as the labels. "Cash" is also the
    // initial modeValue_ of the form, so renaming that entry alone would leave the dropdown
    // starting on a value it does not offer.
    return {QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Card"), QStringLiteral("Bank transfer"),
            QStringLiteral("Cheque")};
}

// Only the id is kept, never the bill object. The date starts as the current moment, time of day
// included.
RecordPaymentForm::RecordPaymentForm(std::shared_ptr<DemoStore> store, QString billId, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      billId_(std::move(billId)),
      date_(platform::clock().now()),
      change_(std::make_shared<ChangeIntent>())
{
    setObjectName(QStringLiteral("recordPaymentForm"));
    form_ = new FormScope(this);
    const BillPtr current = bill();
    const Money balance = current ? BillingBill(*current).balanceDue() : Money();

    amount_ = new AppTextField;
    amount_->setObjectName(QStringLiteral("paymentAmount"));
    amount_->setLabel(u"Amount received");
    amount_->setRequired(true);
    amount_->setPrefixText(QStringLiteral("₹ "));
    amount_->setKeyboardType(KeyboardType::decimal);
    amount_->setHelper(u"Enter less than the due amount for a partial payment");
    amount_->setText(balance.fixedText());
    amount_->setAutofocus(true);
    // The balance of the bill as the store holds it when the check runs.
    amount_->setValidator([this](const QString& text) {
        const BillPtr now = bill();
        // While the same payment is being resent, the amount is checked against itself, because a
        // reload may already have taken it off the balance. With ₹500 due and ₹500 sent, the bill
        // may now show 0 due, and the ordinary check would refuse the repeat. The checks for a
        // valid amount above zero still apply.
        if (resending(text))
            return paymentAmountError(text, Money::parse(text).value_or(Money()));
        // A bill that has left the store counts as having nothing due, so no amount passes.
        return paymentAmountError(text, now ? BillingBill(*now).balanceDue() : Money());
    });
    full_ = new AppButton(u"Full amount", AppButtonVariant::ghost, AppButtonSize::sm);
    full_->setObjectName(QStringLiteral("paymentFullAmount"));
    full_->setOnPressed(UiGuard<RecordPaymentForm>(this).bind([](RecordPaymentForm& form) {
        // The balance is read at the press, not taken from construction, so a store change in
        // between is respected.
        if (const BillPtr now = form.bill())
            form.amount_->setText(BillingBill(*now).balanceDue().fixedText());
    }));
    amount_->setSuffix(full_);

    dateField_ = new AppDatePickerField;
    dateField_->setObjectName(QStringLiteral("paymentDate"));
    dateField_->setLabel(u"Payment date");
    dateField_->setHint(u"dd/mm/yyyy");
    dateField_->setFirstDate(kFirstDay);
    dateField_->setLastDate(kLastDay);
    // Set before the handler below is connected, so this call cannot reach it and date_ keeps its
    // time of day until a day is picked.
    dateField_->setValue(date_.date());
    // A picked day has no time of day.
    connect(dateField_, &AppDatePickerField::changed, this,
            [this](const QDate& picked) { date_ = QDateTime(picked, QTime(0, 0)); });

    mode_ = new AppDropdown<QString>;
    mode_->setObjectName(QStringLiteral("paymentMode"));
    mode_->setLabel(u"Payment mode");
    std::vector<std::optional<QString>> modes;
    for (const QString& mode : billPaymentModes())
        modes.emplace_back(mode);
    mode_->setItems(std::move(modes),
                    [](const std::optional<QString>& m) { return UiText::asIs(m.value_or(QString())); });
    mode_->setValue(modeValue_);
    mode_->setOnChanged(
        UiGuard<RecordPaymentForm>(this).bind([](RecordPaymentForm& form, const std::optional<QString>& m) {
            // An empty selection leaves the last mode in place, so a payment is not sent without
            // one.
            if (m)
                form.modeValue_ = *m;
        }));

    note_ = new AppTextField;
    note_->setObjectName(QStringLiteral("paymentNote"));
    note_->setLabel(u"Note (optional)");
    note_->setMaxLength(kNoteLength);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);
    column->addWidget(amount_);
    column->addWidget(new FormGrid({dateField_, mode_}, 2));
    column->addWidget(note_);

    connect(store_.get(), &DemoStore::changed, this, &RecordPaymentForm::follow);
}

// Looks the bill up by id on each call and is null once the store no longer holds it, so callers
// test the result. Keep no copy across a reload.
BillPtr RecordPaymentForm::bill() const
{
    return BillingStore::billById(*store_, billId_);
}

void RecordPaymentForm::follow()
{
    // A closing dialog lives on for a moment and still hears the store; without this check a
    // missing bill could bring the toast and the close a second time.
    if (!inOpenOverlay(this))
        return;
    if (const BillPtr now = bill()) {
        // The due named above is the one the amount is checked against.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            // The form holds no pointer to its dialog, so it climbs its parents and stops at the
            // nearest one.
            if (auto* dialog = qobject_cast<AppDialog*>(up)) {
                dialog->setSubtitle(paymentDialogSubtitle(*now));
                break;
            }
        }
        return;
    }
    AppToast::error(this, u"Document not found");
    closeOverlay(this);
}

void RecordPaymentForm::save()
{
    // Only a change whose answer was lost takes the longer way through resendWork(); a first
    // press, or one after a definite failure, is validated and sent at once.
    if (!change_->lost()) {
        send();
        return;
    }
    // The payment may be in the bill already (a service that keeps no keys would record it twice):
    // the bill is read again before anything is sent.
    runUiAction(this, [self = QPointer<RecordPaymentForm>(this), store = store_] { return resendWork(self, store); },
                {.key = QStringLiteral("resend")});
}

void RecordPaymentForm::send()
{
    if (!form_->validate())
        return;
    const BillPtr current = bill();
    if (!current) {
        follow();
        return;
    }
    const Money amount = Money::parse(amount_->text()).value_or(Money());
    // The snapshot is taken before a new payment goes out and kept while that payment is repeated.
    // Counting again on a repeat could include the payment itself: with one like it before and two
    // now, a fresh count of 2 would hide that it was recorded.
    if (!resending(amount_->text()))
        sent_ =
            Sent{amount, date_, modeValue_, BillingStore::paymentsLike(current->payments, amount, date_, modeValue_)};
    // The form may be destroyed while the save runs, so the task gets a weak pointer and its own
    // copies of the typed values. Later edits do not change what is being sent.
    const QPointer<RecordPaymentForm> self(this);
    // A second press while this one saves is a second tap of the same key: it does nothing.
    runUiAction(this,
                [self, store = store_, current, date = date_, mode = modeValue_, note = note_->text().trimmed(), amount,
                 change = change_] { return saveWork(self, store, current, date, mode, note, amount, change); });
}

QCoro::Task<> RecordPaymentForm::resendWork(QPointer<RecordPaymentForm> form, std::shared_ptr<DemoStore> store)
{
    auto reload = store->refresh();
    co_await std::move(reload);
    // The form may have been closed or deleted during the reload, so nothing of it is touched
    // before this test.
    if (!form || !inOpenOverlay(form))
        co_return;
    const BillPtr now = form->bill();
    if (!now) {
        form->follow();
        co_return;
    }
    // Counts are compared, not mere presence, because a bill may rightly hold two equal payments.
    // If it held one before the press, finding two means this one arrived, while finding one means
    // it did not.
    if (const std::optional<Sent> sent = form->sent_;
        sent && BillingStore::paymentsLike(now->payments, sent->amount, sent->date, sent->mode) > sent->before) {
        form->recorded(now, sent->amount);
        co_return;
    }
    // Not recorded: a new change of the bill as it is now, checked against its due.
    form->change_ = std::make_shared<ChangeIntent>();
    form->sent_.reset();
    // The amount is validated again and a new snapshot taken. This starts a second action while
    // the present one, keyed "resend", is still running, so the two must not share a key.
    form->send();
}

void RecordPaymentForm::recorded(const BillPtr& bill, Money amount)
{
    const BillPtr current = BillingStore::billById(*store_, bill->id);
    // If the bill has left the store meanwhile, the copy passed in still supplies the number for
    // the toast.
    const BillPtr now = current ? current : bill;
    const bool paid = now->status == QLatin1String("Paid");
    AppToast::success(this, UiText(u"%1 recorded against %2").arg(formatMoney(amount)).arg(now->number),
                      paid ? UiText(u"Bill fully paid") : UiText(u"Partial payment recorded"));
    closeOverlay(this);
}

bool RecordPaymentForm::resending(const QString& amountText) const
{
    const std::optional<Money> amount = Money::parse(amountText);
    // The amount's validator is installed before the note field exists, which is why note_ starts
    // as null and is tested here.
    if (!amount || !note_)
        return false;
    // The whole input is compared: bill, date, mode, note and amount. The note is trimmed just as
    // send() trims it, so a stray blank at its end does not make a different payment.
    return change_->resends(BillingStore::paymentInput(billId_, date_, modeValue_, note_->text().trimmed(), *amount));
}

QCoro::Task<> RecordPaymentForm::saveWork(QPointer<RecordPaymentForm> form, std::shared_ptr<DemoStore> store,
                                          BillPtr bill, QDateTime date, QString mode, QString note, Money amount,
                                          std::shared_ptr<ChangeIntent> change)
{
    auto recording = BillingStore::recordBillPayment(store, bill, date, mode, note, amount, std::move(change));
    co_await std::move(recording);
    // A failure leaves through the await above, so the dialog stays open with its input. If the
    // dialog was closed during the wait, only the toast is dropped; nothing here takes the payment
    // back.
    if (!form || !inOpenOverlay(form))
        co_return;
    // The store's reload may have replaced the object: the status is read from its current copy.
    form->recorded(bill, amount);
}

QCoro::Task<> showRecordPayment(QWidget* context, std::shared_ptr<DemoStore> store, BillPtr bill)
{
    // With any of the three missing, the task completes at once and no dialog opens.
    if (!context || !store || !bill)
        co_return;
    auto* form = new RecordPaymentForm(store, bill->id);
    auto* cancel = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
    cancel->setObjectName(QStringLiteral("paymentCancel"));
    // The buttons sit in the dialog's footer, not in the form, so they hold the form weakly in
    // case it goes first.
    cancel->setOnPressed([form = QPointer<RecordPaymentForm>(form)] {
        if (form)
            closeOverlay(form);
    });
    auto* save = new AppButton(u"Save payment", AppButtonVariant::primary, AppButtonSize::md);
    save->setObjectName(QStringLiteral("paymentSave"));
    save->setIcon(AppIcon("check"));
    save->setOnPressed([form = QPointer<RecordPaymentForm>(form)] {
        if (form)
            form->save();
    });
    AppDialogOptions options{.subtitle = paymentDialogSubtitle(*bill), .actions = {cancel, save}};
    // Waits until the dialog closes. Its result is ignored, since the form closes it without a
    // value whether or not a payment was recorded.
    co_await showAppDialog<bool>(context, form, UiText(u"Record payment"), AppSizes::dialog460, std::move(options));
}

}  // namespace billing
