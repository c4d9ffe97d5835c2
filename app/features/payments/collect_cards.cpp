// The three cards of the collect sheet: the UPI QR code, the bank details, and the confirmation.
#include "features/payments/collect_payment.h"

#include "features/common/upi_qr.h"
#include "i18n/i18n.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_icon_button.h"
#include "ui/detail_row.h"
#include "ui/empty_state.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_style.h"
#include "ui/inline_banner.h"
#include "ui/money_text.h"
#include "ui/overlay_chrome.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <functional>

namespace payments {
namespace {

// Side given to the QR view. The label width below is shared by all the bank rows, so that their
// values begin in one column.
constexpr int kQrSize = 196;
constexpr qreal kBankLabelWidth = 120;

// What a card shows while the shop has not said how it is paid that way, with the button that
// opens the dialog to add it.
EmptyState* missingDetails(const QString& name, const QString& title, const QString& message, AppIcon icon,
                           const UiText& addLabel, std::function<void()> onAdd)
{
    // The texts arrive ready made; only the button's label and action differ in kind between the
    // two callers, the UPI card and the bank card.
    auto* empty = new EmptyState(UiText(title), icon);
    empty->setObjectName(name);
    empty->setMessage(UiText(message));
    empty->setCompact(true);
    auto* add = new AppButton(addLabel, AppButtonVariant::primary, AppButtonSize::md);
    // The button's name is derived from the state's own: "collectUpiEmpty" gives
    // "collectUpiEmptyAdd". Renaming the state therefore renames its button too.
    add->setObjectName(name + QStringLiteral("Add"));
    add->setIcon(AppIcon("edit"));
    add->setOnPressed(std::move(onAdd));
    empty->setAction(add);
    return empty;
}

// Returns the label empty and without a parent: the caller puts it in a layout, and refresh()
// writes its text. Plain text shows an ID exactly as it is stored, with no character read as
// markup, and the flags let it be selected and copied by mouse or keyboard.
QLabel* selectableLine(const QString& objectName, const TextStyle& style)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    applyTextStyle(label, style);
    return label;
}

}  // namespace

// Makes both faces of the UPI tab once, the request to add an ID and the QR code with its buttons.
// Nothing here looks at the profile or the amount: refresh() picks the face and writes the
// changing texts, so each widget it touches must be made here and kept in its field.
QWidget* CollectBody::buildUpiCard()
{
    const UiGuard<CollectBody> self(this);
    auto* holder = new QWidget;
    // A stacked layout shows one page at a time and starts on the first one added, so the empty
    // state is the page in front until refresh() chooses.
    upiStack_ = new QStackedLayout(holder);

    // The add button and the pencil icon further down start the same editUpi() coroutine. The
    // continuation is empty because editUpi() shows its own message after a save.
    upiEmpty_ = missingDetails(
        QStringLiteral("collectUpiEmpty"), trKey(QStringLiteral("Add your UPI ID first")),
        trKey(QStringLiteral(
            "Your payment QR code is generated from your own UPI ID, so customers pay you directly with no fees.")),
        AppIcon("qr_code_2"), u"Add UPI ID",
        self.bind([](CollectBody& body) { QCoro::connect(editUpi(&body), &body, [] {}); }));
    upiStack_->addWidget(upiEmpty_);

    upiContent_ = new QWidget;
    auto* column = new QVBoxLayout(upiContent_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    auto* scan = new Tr(u"Scan QR to Pay", AppText::sectionTitle());
    scan->setAlignment(Qt::AlignHCenter);
    column->addWidget(scan);
    // Starts without data. refresh() gives it the payment link once the profile has a UPI ID, and
    // an empty string while the amount is refused.
    qr_ = new UpiQrView(QString(), kQrSize);
    qr_->setObjectName(QStringLiteral("collectQr"));
    column->addWidget(qr_, 0, Qt::AlignHCenter);
    // The stretches at both ends keep the ID and its pencil together in the middle of the card.
    auto* idRow = new QHBoxLayout;
    idRow->addStretch(1);
    upiLine_ = selectableLine(QStringLiteral("collectUpiLine"), AppText::bodyStrong());
    idRow->addWidget(upiLine_);
    editUpi_ = new AppIconButton(AppIcon("edit"), 28);
    editUpi_->setObjectName(QStringLiteral("collectEditUpi"));
    editUpi_->setTooltip(u"Edit UPI ID");
    editUpi_->setOnPressed(self.bind([](CollectBody& body) { QCoro::connect(editUpi(&body), &body, [] {}); }));
    idRow->addWidget(editUpi_);
    idRow->addStretch(1);
    column->addLayout(idRow);
    // Shown by refresh() only for an accepted amount above 0, so an empty field does not leave
    // "Amount: ₹0" under the code.
    amountLine_ = new QLabel;
    amountLine_->setObjectName(QStringLiteral("collectAmountLine"));
    amountLine_->setTextFormat(Qt::PlainText);
    amountLine_->setAlignment(Qt::AlignHCenter);
    applyTextStyle(amountLine_, AppText::body().withColor(AppColors::inkSoft));
    column->addWidget(amountLine_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::s8);
    buttons->addStretch(1);
    shareQr_ = new AppButton(u"Share QR", AppButtonVariant::secondary, AppButtonSize::md);
    shareQr_->setObjectName(QStringLiteral("collectShareQr"));
    shareQr_->setIcon(AppIcon("share"));
    // Sharing and copying both build the link again at the press and check the amount first, so
    // they do not depend on what the QR view last drew.
    shareQr_->setOnPressed(self.bind([](CollectBody& body) { body.shareQr(); }));
    buttons->addWidget(shareQr_);
    copyLink_ = new AppButton(u"Copy payment link", AppButtonVariant::primary, AppButtonSize::md);
    copyLink_->setObjectName(QStringLiteral("collectCopyLink"));
    copyLink_->setIcon(AppIcon("link"));
    copyLink_->setOnPressed(self.bind([](CollectBody& body) { body.copyLink(); }));
    buttons->addWidget(copyLink_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* note = new Tr(u"Scan with any UPI app on a phone. Desktop cannot open UPI apps.", AppText::caption());
    note->setAlignment(Qt::AlignHCenter);
    note->setWordWrap(true);
    column->addWidget(note);
    // refresh() selects the two faces by widget and not by index, so their order matters only for
    // the page shown at the start.
    upiStack_->addWidget(upiContent_);

    upiCard_ = new AppCard(holder);
    return upiCard_;
}

// Built like the UPI card: an empty state and the real content in one stack, with refresh()
// choosing by whether the profile has bank details.
QWidget* CollectBody::buildBankCard()
{
    const UiGuard<CollectBody> self(this);
    auto* holder = new QWidget;
    bankStack_ = new QStackedLayout(holder);

    bankEmpty_ = missingDetails(
        QStringLiteral("collectBankEmpty"), trKey(QStringLiteral("Add your bank details first")),
        trKey(QStringLiteral(
            "Your real account number and IFSC are shown here so customers can transfer directly to you.")),
        AppIcon("account_balance"), u"Add Bank Details",
        self.bind([](CollectBody& body) { QCoro::connect(editBank(&body), &body, [] {}); }));
    bankStack_->addWidget(bankEmpty_);

    // The content page carries its own pencil, since the add button is out of sight once this page
    // is in front. Both lead to editBank().
    bankContent_ = new QWidget;
    auto* column = new QVBoxLayout(bankContent_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s8);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new Tr(u"Transfer to this account", AppText::sectionTitle()), 1);
    editBank_ = new AppIconButton(AppIcon("edit"), 28);
    editBank_->setObjectName(QStringLiteral("collectEditBank"));
    editBank_->setTooltip(u"Edit bank details");
    editBank_->setOnPressed(self.bind([](CollectBody& body) { QCoro::connect(editBank(&body), &body, [] {}); }));
    titleRow->addWidget(editBank_);
    column->addLayout(titleRow);
    // The order of these labels is a contract with refresh(), which fills the rows by index: row 0
    // gets the holder, row 1 the account number, row 2 the IFSC and row 3 the bank name. Move or
    // add a label here and the list of values there must change the same way, or a number appears
    // under the wrong caption.
    for (const QString& label : {trKey(QStringLiteral("Account Holder")), trKey(QStringLiteral("Account Number")),
                                 trKey(QStringLiteral("IFSC Code")), trKey(QStringLiteral("Bank Name"))}) {
        auto* row = new DetailRow(UiText(label), UiText(), kBankLabelWidth);
        bankRows_.append(row);
        column->addWidget(row);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::s8);
    // Both buttons take the full width with the same stretch, so they divide the row between them.
    copyDetails_ = new AppButton(u"Copy details", AppButtonVariant::secondary, AppButtonSize::md);
    copyDetails_->setObjectName(QStringLiteral("collectCopyDetails"));
    copyDetails_->setIcon(AppIcon("content_copy"));
    copyDetails_->setFullWidth(true);
    copyDetails_->setOnPressed(self.bind([](CollectBody& body) { body.copyDetails(); }));
    buttons->addWidget(copyDetails_, 1);
    shareBank_ = new AppButton(u"Share Bank Details", AppButtonVariant::secondary, AppButtonSize::md);
    shareBank_->setObjectName(QStringLiteral("collectShareBank"));
    shareBank_->setIcon(AppIcon("share"));
    shareBank_->setFullWidth(true);
    shareBank_->setOnPressed(self.bind([](CollectBody& body) { body.shareBank(); }));
    buttons->addWidget(shareBank_, 1);
    column->addLayout(buttons);
    // The stack of cards is as tall as its tallest page; this stretch takes the spare height, so
    // the rows stay together at the top.
    column->addStretch(1);
    bankStack_->addWidget(bankContent_);

    bankCard_ = new AppCard(holder);
    return bankCard_;
}

// This card stands beside the tabs and not inside their stack, so it stays in view on both.
// refresh() changes its hint, its field and its button label to suit the open tab and the kind of
// party.
QWidget* CollectBody::buildConfirmCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    column->addWidget(new Tr(u"Once payment is received", AppText::sectionTitle()));
    confirmHint_ = new Tr(UiText(), AppText::caption());
    confirmHint_->setObjectName(QStringLiteral("collectConfirmHint"));
    confirmHint_->setWordWrap(true);
    column->addWidget(confirmHint_);

    // Both reference fields are in the column from the start and refresh() shows one of them: the
    // payer's UPI ID on the UPI tab, the UTR on the bank tab. Hiding a field keeps its text, and
    // mark() reads only the one that belongs to the open tab.
    payerUpi_ = new AppTextField;
    payerUpi_->setObjectName(QStringLiteral("collectPayerUpi"));
    payerUpi_->setPrefixIcon(AppIcon("account_balance_wallet"));
    utr_ = new AppTextField;
    utr_->setObjectName(QStringLiteral("collectUtr"));
    utr_->setPrefixIcon(AppIcon("receipt"));
    payerUpi_->setLabel(u"Customer's UPI ID");
    payerUpi_->setHint(u"name@bank (optional reference)");
    utr_->setLabel(u"UTR / transaction reference");
    utr_->setHint(u"Optional");
    column->addWidget(payerUpi_);
    column->addWidget(utr_);

    // No press handler is set here. refresh() gives the button one when the shop can be paid the
    // way the open tab shows, and takes it away otherwise.
    mark_ = new AppButton(u"Mark as Received", AppButtonVariant::primary, AppButtonSize::md);
    mark_->setObjectName(QStringLiteral("collectMark"));
    mark_->setIcon(AppIcon("check_circle"));
    mark_->setFullWidth(true);
    column->addWidget(mark_);
    column->addWidget(
        new InlineBanner(UiText(trKey(QStringLiteral(
                             "Confirm the transfer before recording it. This action saves the payment and updates your "
                             "ledger."))),
                         BadgeTone::info));

    // The divider, label and amount share one parent, so refresh() can hide them together while no
    // party is chosen.
    balanceBox_ = new QWidget;
    auto* balance = new QVBoxLayout(balanceBox_);
    balance->setContentsMargins(0, 0, 0, 0);
    balance->setSpacing(AppSpacing::s8);
    balance->addWidget(overlay_chrome::divider());
    balanceLabel_ = new Tr(UiText(), AppText::label());
    balanceLabel_->setObjectName(QStringLiteral("collectBalanceLabel"));
    balance->addWidget(balanceLabel_);
    // Holds the size of the balance without its sign; the label above it says who owes whom.
    balanceValue_ = new MoneyText(0, {.style = AppText::kpi(), .color = AppColors::ink});
    balanceValue_->setObjectName(QStringLiteral("collectBalance"));
    balance->addWidget(balanceValue_);
    column->addWidget(balanceBox_);
    return new AppCard(content);
}

}  // namespace payments
