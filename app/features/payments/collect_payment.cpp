/*
 * Runs the collect sheet from its opening to the recorded payment. Changes to the party, tab,
 * amount, profile or store lead to one redraw, refresh(), which derives what the cards show from
 * the current state. The copy and share actions build their texts afresh at each press, after a
 * check of the amount. Recording takes a snapshot of the open tab's references, asks for
 * confirmation in a coroutine, saves, closes the sheet and shows the receipt over the widget that
 * opened it. The intent and the last confirmed payment live as long as the sheet, so a repeated
 * attempt can send the same payment again.
 */
#include "features/payments/collect_payment.h"

#include "features/common/party_card.h"
#include "features/common/party_picker.h"
#include "features/common/share_dialog.h"
#include "features/common/upi_qr.h"
#include "features/payments/collect_rules.h"
#include "features/payments/payment_rules.h"
#include "features/payments/payments.h"
#include "features/payments/profile_dialogs.h"
#include "features/payments/sheet_state.h"
#include "core/detached_task.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/demo_store.h"
#include "state/payment_profile.h"
#include "state/change_intent.h"
#include "state/payment_service.h"
#include "state/resend_lookup.h"
#include "ui/app_button.h"
#include "ui/app_icon_button.h"
#include "ui/detail_row.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/money_field.h"
#include "ui/money_text.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace payments {
namespace {

// The amount field and the confirm card keep these widths; the party card and the tab cards take
// the rest of their rows.
constexpr int kAmountWidth = 260;
constexpr int kConfirmWidth = 340;

}  // namespace

// Builds the widgets first and connects the outside signals last, because refresh() touches nearly
// every widget and needs them all to exist. party_ may be null when no party was given or found,
// and its readers check for that.
CollectBody::CollectBody(std::shared_ptr<DemoStore> store, QPointer<QWidget> opener, std::optional<QString> partyId,
                         std::optional<double> amount, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), opener_(std::move(opener)), change_(std::make_shared<ChangeIntent>())
{
    setObjectName(QStringLiteral("collectPayment"));
    party_ = store_->partyFor(partyId.value_or(QString()));
    const UiGuard<CollectBody> self(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(AppSpacing::s14);
    partyCard_ =
        new PartyCard(party_, UiText(), UiText(u"Select a customer or supplier"), self.bind([](CollectBody& body) {
            QCoro::connect(pickPartyFor(UiGuard<CollectBody>(&body), body.store_), &body, [] {});
        }));
    top->addWidget(partyCard_, 1);
    amount_ = new AppTextField;
    amount_->setObjectName(QStringLiteral("collectAmount"));
    // No caption shows beside it: named by what it takes.
    retranslate(amount_->editor(),
                [editor = amount_->editor()] { editor->setAccessibleName(trText(QStringLiteral("Amount"))); });
    amount_->setFixedWidth(kAmountWidth);
    amount_->setHint(UiText::asIs(QStringLiteral("0")));
    amount_->setPrefixText(QStringLiteral("₹ "));
    amount_->setKeyboardType(KeyboardType::decimal);
    amount_->setInputFilters({amountFilter()});
    // A missing, zero or negative starting amount leaves the field empty, with the hint "0"
    // showing. The text is set before the changed signal is connected below, so it cannot start
    // refresh() while the cards are still unbuilt.
    if (amount && *amount > 0)
        amount_->setText(plainAmount(*amount));
    // Shown as it is typed: a QR, a link or a record is never made of an amount the service refuses.
    amount_->setValidator([](const QString& text) { return moneyFieldError(text); });
    useBalance_ = new AppIconButton(AppIcon("account_balance_wallet"), 28);
    useBalance_->setObjectName(QStringLiteral("collectUseBalance"));
    useBalance_->setTooltip(u"Use current balance");
    useBalance_->setOnPressed(self.bind([](CollectBody& body) { body.useCurrentBalance(); }));
    amount_->setSuffix(useBalance_);
    connect(amount_, &AppTextField::changed, this, [this] { refresh(); });
    top->addWidget(amount_, 0, Qt::AlignTop);
    column->addLayout(top);

    column->addSpacing(AppSpacing::s20);
    tabs_ = new SegmentedTabs<CollectTab>(
        {SegmentOption<CollectTab>{CollectTab::upi, u"UPI", AppIcon("qr_code_2")},
         SegmentOption<CollectTab>{CollectTab::bank, u"Net Banking", AppIcon("account_balance")}},
        tab_, self.bind([](CollectBody& body, CollectTab tab) { body.setTab(tab); }));
    tabs_->setObjectName(QStringLiteral("collectTabs"));
    auto* tabRow = new QHBoxLayout;
    tabRow->addWidget(tabs_);
    tabRow->addStretch(1);
    column->addLayout(tabRow);

    column->addSpacing(AppSpacing::s16);
    auto* cardsRow = new QHBoxLayout;
    cardsRow->setSpacing(AppSpacing::s16);
    auto* cardsHost = new QWidget;
    cards_ = new QStackedLayout(cardsHost);
    // The order counts: refresh() selects page 0 for the UPI tab and page 1 for the bank tab.
    cards_->addWidget(buildUpiCard());
    cards_->addWidget(buildBankCard());
    cardsRow->addWidget(cardsHost, 1);
    QWidget* confirm = buildConfirmCard();
    confirm->setFixedWidth(kConfirmWidth);
    cardsRow->addWidget(confirm, 0, Qt::AlignTop);
    column->addLayout(cardsRow);
    column->addStretch(1);

    // With this object as the receiver, Qt drops the connections when the sheet's body is
    // destroyed, although the profile and the store may live on.
    connect(&PaymentProfile::instance(), &PaymentProfile::changed, this, [this] { refresh(); });
    connect(store_.get(), &DemoStore::changed, this, [this] { refresh(); });
    retranslate(this, [this] { refresh(); });
}

// Read from the field on each call and not stored, so the QR code, the shared texts and the
// recorded payment all start from the same typed text.
double CollectBody::value() const
{
    return amountValue(amount_->text());
}

bool CollectBody::amountRefused() const
{
    return moneyFieldRefusal(amount_->text()).has_value();
}

// The first step of each press that copies, shares or records. A true answer means the caller must
// return at once.
bool CollectBody::refuseAmount()
{
    if (!amountRefused())
        return false;
    // Runs the validator set in the constructor, so the reason shows at the field, and the focus
    // then goes there for the correction.
    amount_->validate();
    amount_->setFocus(Qt::OtherFocusReason);
    return true;
}

// Without a party the answer is false, so the sheet falls back to its wording for a customer, such
// as "Requesting from".
bool CollectBody::isSupplier() const
{
    return party_ && party_->kind == PartyKind::supplier;
}

// The one place where the link is put together, so the drawn code, the copied link and the shared
// text agree for the same state. Without a party the name is left out.
QString CollectBody::upiLink() const
{
    return buildUpiUri(PaymentProfile::instance().upiId(), store_->businessName(), value(),
                       party_ ? std::optional<QString>(party_->name) : std::nullopt);
}

QWidget* CollectBody::qrView() const
{
    return qr_;
}

QString CollectBody::qrData() const
{
    return qr_->data();
}

// The setters for party, tab and busy state all store the value and redraw, so their callers need
// no refresh() of their own.
void CollectBody::setParty(PartyPtr party)
{
    party_ = std::move(party);
    refresh();
}

void CollectBody::setTab(CollectTab tab)
{
    tab_ = tab;
    refresh();
}

void CollectBody::setBusy(bool busy)
{
    busy_ = busy;
    refresh();
}

// Redraws the whole body from the party, tab, amount, profile and store. It may run at any time
// and as often as needed, because it sets every part outright and does not build on what was shown
// before.
void CollectBody::refresh()
{
    // A party removed by a reload is no longer offered.
    if (party_ && !store_->partyFor(party_->id))
        party_ = nullptr;
    const PaymentProfile& profile = PaymentProfile::instance();
    const double amount = value();
    const bool onUpi = tab_ == CollectTab::upi;
    const bool refused = amountRefused();
    // Run on each redraw so that the message at the field appears and goes away as the amount is
    // typed.
    amount_->validate();

    partyCard_->setCaption(isSupplier() ? UiText(u"Paying to") : UiText(u"Requesting from"));
    partyCard_->setParty(party_);
    amount_->setLabel(u"Amount due");
    useBalance_->setVisible(static_cast<bool>(party_));
    tabs_->setValue(tab_);
    cards_->setCurrentIndex(onUpi ? 0 : 1);

    const bool hasUpi = profile.hasUpi();
    upiStack_->setCurrentWidget(hasUpi ? static_cast<QWidget*>(upiContent_) : upiEmpty_);
    // Without a UPI ID these widgets keep their old contents, which do no harm behind the empty
    // state.
    if (hasUpi) {
        const QString link = refused ? QString() : upiLink();
        // refresh() also runs for changes that leave the link as it was, such as a switch of tab,
        // and the code is then not drawn again.
        if (qr_->data() != link)
            qr_->setData(link);
        qr_->setVisible(!refused);
        upiLine_->setText(trText(QStringLiteral("UPI ID: %1")).arg(profile.upiId()));
        amountLine_->setVisible(!refused && amount > 0);
        amountLine_->setText(trText(QStringLiteral("Amount: ₹%1")).arg(plainAmount(amount)));
    }

    bankStack_->setCurrentWidget(profile.hasBank() ? static_cast<QWidget*>(bankContent_) : bankEmpty_);
    // Same order as the labels in buildBankCard(), since the rows are matched by index. value(i)
    // gives an empty string for an index past the end, where operator[] must not be used.
    const QStringList bankValues{profile.accountHolderName(), profile.accountNumber(), profile.ifsc(),
                                 profile.bankName()};
    for (int i = 0; i < bankRows_.size(); ++i)
        bankRows_[i]->setValue(UiText::asIs(bankValues.value(i)));

    confirmHint_->setText(onUpi ? UiText(u"Check your UPI app or bank notification, then confirm here.")
                                : UiText(u"Check your bank statement for the transfer, then confirm here."));
    payerUpi_->setVisible(onUpi);
    utr_->setVisible(!onUpi);
    mark_->setLabel(isSupplier() ? UiText(u"Mark as Paid") : UiText(u"Mark as Received"));
    mark_->setLoading(busy_);
    // Only whether the shop can be paid this way: the party and the amount are checked on press.
    const bool payable = onUpi ? hasUpi : profile.hasBank();
    // Set again on each redraw, because the answer changes with the tab and the profile: a shop
    // with a UPI ID but no bank details can record on the first tab only. An empty function leaves
    // the press with nothing to run.
    mark_->setOnPressed(payable ? UiGuard<CollectBody>(this).bind([](CollectBody& body) { body.mark(); })
                                : std::function<void()>());

    balanceBox_->setVisible(static_cast<bool>(party_));
    if (party_) {
        // Below 0 the debt runs the other way: the box names that side, as the party's page does.
        const double balance = store_->balanceFor(party_->id);
        // For example, -500 for a customer reads "You owe this customer" with 500, and for a
        // supplier "Total to receive" with 500. A balance of exactly 0 takes the other branch and
        // reads as an ordinary debt of 0.
        if (balance < 0)
            balanceLabel_->setText(isSupplier() ? UiText(u"Total to receive") : UiText(u"You owe this customer"));
        else
            balanceLabel_->setText(isSupplier() ? UiText(u"You owe") : UiText(u"Outstanding balance"));
        balanceValue_->setValue(std::abs(balance));
    }
}

void CollectBody::useCurrentBalance()
{
    if (!party_)
        return;
    const double balance = store_->balanceFor(party_->id);
    // At 0 or below nothing is due in this direction, so the typed amount stays as it is.
    if (balance > 0) {
        amount_->setText(plainAmount(balance));
        // Called directly, so the code and the amount line follow without relying on setText() to
        // announce the change.
        refresh();
    }
}

void CollectBody::copyLink()
{
    if (refuseAmount())
        return;
    // The copy is made first; only the message depends on the sheet still being open.
    platform::clipboard().setText(upiLink());
    if (inOpenOverlay(this))
        AppToast::success(this, u"UPI link copied.");
}

void CollectBody::shareQr()
{
    if (refuseAmount())
        return;
    // The text is made complete at the press, so edits to the amount afterwards do not alter what
    // the dialog shares.
    ShareRequest share{.title = UiText(u"Share QR Code"),
                       .subtitle = UiText(u"UPI payment QR"),
                       .text = shareQrText(PaymentProfile::instance().upiId(), value(), upiLink())};
    runDetached(showShareDialog(this, std::move(share)), QStringLiteral("share UPI QR"));
}

void CollectBody::copyDetails()
{
    if (refuseAmount())
        return;
    platform::clipboard().setText(bankDetailsText(PaymentProfile::instance(), value()));
    if (inOpenOverlay(this))
        AppToast::success(this, u"Copied to clipboard.");
}

void CollectBody::shareBank()
{
    if (refuseAmount())
        return;
    ShareRequest share{.title = UiText(u"Share Bank Details"),
                       .subtitle = UiText(u"Bank transfer details"),
                       .text = bankDetailsText(PaymentProfile::instance(), value())};
    runDetached(showShareDialog(this, std::move(share)), QStringLiteral("share bank details"));
}

// Static and given a guard, because the body may be destroyed while the dialog is open; the guard
// is tested after the wait and before the body is used again. The card itself is redrawn through
// the profile's changed signal, not from here.
QCoro::Task<> CollectBody::editUpi(UiGuard<CollectBody> body)
{
    auto editing = editUpiId(body.get());
    const bool saved = co_await std::move(editing);
    if (saved && body && inOpenOverlay(body.get()))
        AppToast::success(body.get(), u"UPI ID updated.");
}

// Follows the same steps as editUpi(), with the same test of the guard after the wait.
QCoro::Task<> CollectBody::editBank(UiGuard<CollectBody> body)
{
    auto editing = editBankDetails(body.get());
    const bool saved = co_await std::move(editing);
    if (saved && body && inOpenOverlay(body.get()))
        AppToast::success(body.get(), u"Bank details updated.");
}

// Takes what the open tab holds at the moment of the press. The UPI tab gives the payer's ID and
// leaves the reference and bank empty; the bank tab gives the UTR and the shop's bank name and
// leaves the ID empty. Text left in the hidden field is therefore not recorded.
void CollectBody::mark()
{
    if (refuseAmount())
        return;
    const bool onUpi = tab_ == CollectTab::upi;
    const QString mode = onUpi ? QStringLiteral("UPI") : QStringLiteral("Bank transfer");
    const QString upiId = onUpi ? payerUpi_->text().trimmed() : QString();
    const QString reference = onUpi ? QString() : utr_->text().trimmed();
    const QString bank = onUpi ? QString() : PaymentProfile::instance().bankName();
    // The lambda holds copies and markWork() takes its parameters by value, so they stay valid in
    // the coroutine after the lambda is gone.
    runUiAction(this,
                [self = UiGuard<CollectBody>(this), store = store_, opener = opener_, mode, upiId, reference, bank] {
                    return markWork(self, store, opener, mode, upiId, reference, bank);
                });
}

QCoro::Task<> CollectBody::markWork(UiGuard<CollectBody> body, std::shared_ptr<DemoStore> store,
                                    QPointer<QWidget> opener, QString mode, QString upiId, QString reference,
                                    QString bank)
{
    if (!body)
        co_return;
    // Kept for the rest of the coroutine: the payment goes to the party named in the question, and
    // the record outlives the body.
    const PartyPtr party = body->party_;
    if (!party) {
        AppToast::error(body.get(), u"Select a customer or supplier first.", u"No party selected");
        co_return;
    }
    // Written as "not above 0" so that a NaN is turned away as well.
    if (!(body->value() > 0)) {
        AppToast::error(body.get(), u"No payment amount was specified.", u"Invalid amount");
        co_return;
    }
    ConfirmDialogRequest request{.title = UiText(u"Record Payment"),
                                 .message = confirmMessage(body->value(), body->isSupplier(), party->name, mode),
                                 .confirmLabel = u"Confirm"};
    auto asking = showConfirmDialog(body.get(), std::move(request));
    const bool confirmed = co_await std::move(asking);
    // Nothing has been saved yet, so a refusal or a sheet closed during the question ends the work
    // here.
    if (!confirmed || !body || !inOpenOverlay(body.get()))
        co_return;

    // Confirmed: from here the payment is recorded even when the sheet closes meanwhile.
    body->setBusy(true);
    // The facts by which a repeated payment is recognised. It has neither ID nor time, as those
    // would differ on each attempt, and the amount is written with two decimals, so 1250.5 becomes
    // "1250.50".
    const QJsonObject input{{QStringLiteral("party"), party->id},
                            {QStringLiteral("amount"), QString::number(body->value(), 'f', 2)},
                            {QStringLiteral("direction"), directionFor(party)},
                            {QStringLiteral("mode"), mode},
                            {QStringLiteral("reference"), reference},
                            {QStringLiteral("upi"), upiId},
                            {QStringLiteral("bank"), bank}};
    // A reference of its own keeps the intent alive for the save if the body goes away.
    const std::shared_ptr<ChangeIntent> intent = body->change_;
    // The time is the first confirmation's: confirming the same payment again is the same payment,
    // looked for by its day.
    auto payment = std::make_shared<DemoPayment>();
    // Say 500 was confirmed at 10:00 and the save failed. Confirming the same details at 10:02
    // reuses the first ID and the time 10:00, while changing the amount to 600 makes a new payment
    // with a new ID and time.
    if (intent->resends(input) && body->sent_) {
        *payment = *body->sent_;
    } else {
        payment->id = store->nextId();
        payment->partyId = party->id;
        payment->amount = body->value();
        payment->date = platform::clock().now();
        payment->direction = directionFor(party);
        payment->mode = mode;
        payment->notes = QStringLiteral("Manually recorded from Mintora desktop");
        payment->status = QStringLiteral("Completed");
        payment->reference = reference;
        // Stored before the save starts, so it is there if the save fails, and as a separate copy,
        // so later changes to the payment being saved do not reach it.
        body->sent_ = std::make_shared<DemoPayment>(*payment);
    }
    PaymentSaveOptions options;
    options.upiId = upiId;
    options.bankName = bank;
    PaymentPtr saved;
    try {
        auto saving = resend::saveNewPayment(store, payment, input, intent, std::move(options));
        saved = co_await std::move(saving);
    } catch (...) {
        // Lets the button work again for another attempt. sent_ is left in place for it, and the
        // exception goes on to the caller.
        if (body)
            body->setBusy(false);
        throw;
    }
    if (body)
        body->setBusy(false);
    // The payment is saved by now. If the sheet was closed meanwhile, only the message and the
    // receipt are skipped.
    if (!body || !inOpenOverlay(body.get()))
        co_return;
    closeOverlay(body.get());
    // The message and receipt belong to the opener, as the sheet is closing; if the opener has
    // been destroyed too, there is nowhere to show them.
    if (!opener)
        co_return;
    AppToast::success(opener, u"Payment recorded.");
    runDetached(showPaymentReceiptDialog(opener, store, saved), QStringLiteral("payment receipt"));
}

}  // namespace payments

// Does nothing without a store. Otherwise the task lasts as long as the sheet, and its result is
// not used, since markWork() does the recording and closes the sheet itself.
QCoro::Task<> showCollectPayment(QWidget* context, std::shared_ptr<DemoStore> store, std::optional<QString> partyId,
                                 std::optional<double> amount)
{
    if (!store)
        co_return;
    const QPointer<QWidget> opener(context);
    SideSheetOptions options;
    options.subtitle = UiText(u"Share a UPI QR or bank details, then mark it as received");
    // The factory captures copies, so it does not depend on this function's parameters when the
    // sheet calls it.
    auto body = [store, opener, partyId, amount](QWidget*) -> QWidget* {
        return new payments::CollectBody(store, opener, partyId, amount);
    };
    co_await showSideSheet<bool>(context, std::move(body), UiText(u"Collect payment"), AppSizes::sheet940,
                                 std::move(options));
}
