/*
 * Shows one payment as a receipt in a side sheet and offers to share it. showPaymentReceipt
 * prepares the title and the sheet's buttons, then waits for the sheet; the body fills a
 * ReceiptLayout with banner, record rows, total, share card and footnote. Both share buttons end
 * in the same share helper. The wording turns mainly on two string tests, completed and received.
 * The body works on its own copy of the payment taken when it is built.
 */
#include "features/transactions/payment_receipt_sheet.h"

#include "api/api_paths.h"
#include "core/detached_task.h"
#include "features/common/receipt_layout.h"
#include "features/transactions/transactions.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/detail_row.h"
#include "ui/fields/glyph.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace transactions {
namespace {

constexpr qreal kLabelWidth = 130;

// The match is exact, case included. Any other status counts as not done and switches the title,
// the banner, the badge tone and the total's label.
bool completed(const DemoPayment& payment)
{
    return payment.status == QLatin1String("Completed");
}

// Any direction other than exactly "Received" takes the "paid" wording in the banner, the share
// text and the total's label.
bool received(const DemoPayment& payment)
{
    return payment.direction == QLatin1String("Received");
}

void share(QWidget* context, const std::shared_ptr<DemoStore>& store, const DemoPayment& payment)
{
    // The dialog is a task, and the press handlers that lead here are plain callbacks that cannot
    // await it, so it is run detached.
    runDetached(showShareReceiptDialog(context, QStringLiteral("Receipt_") + payment.id,
                                       recordPath(QStringLiteral("/payments"), payment.id, QStringLiteral("pdf")),
                                       UiText(u"Payment confirmation"), paymentShareText(*store, payment)),
                QStringLiteral("share payment receipt"));
}

}  // namespace

// A time of 00:00 is taken to mean that only a date is known, so just the date is shown. Seconds
// are not looked at: 00:00:30 also gives the date alone, while 00:01 gives date and time.
QString receiptDateTime(const QDateTime& when)
{
    const QTime time = when.time();
    if (time.hour() == 0 && time.minute() == 0)
        return formatDate(when.date());
    return formatDate(when.date()) + QStringLiteral(", ") + fmtTime(when);
}

QString paymentReceiptNumber(const QString& id)
{
    return QStringLiteral("PAYMENT #") + shortReceiptId(id);
}

// Builds fixed English text, independent of the current language. A party the store no longer
// finds is called "Customer" in both directions, and the "Ref:" line appears only when there is a
// reference.
QString paymentShareText(const DemoStore& store, const DemoPayment& payment)
{
    const PartyPtr party = store.partyFor(payment.partyId);
    QString text = (received(payment) ? QStringLiteral("Payment received from ") : QStringLiteral("Payment paid to ")) +
        (party ? party->name : QStringLiteral("Customer")) + QStringLiteral(": ") + formatMoney(payment.amount);
    if (!payment.reference.isEmpty())
        text += QStringLiteral("\nRef: ") + payment.reference;
    return text;
}

// Returns a translation key, not translated text; showPaymentReceipt wraps it in a UiText for the
// sheet's title.
QString paymentReceiptTitle(const DemoPayment& payment)
{
    return completed(payment) ? trKey(QStringLiteral("Payment receipt"))
                              : trKey(QStringLiteral("Scheduled payment details"));
}

PaymentReceiptSheetBody::PaymentReceiptSheetBody(std::shared_ptr<DemoStore> store, DemoPayment payment, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), payment_(std::move(payment))
{
    setObjectName(QStringLiteral("paymentReceiptSheet"));
    // The parameter has been moved from by now, so everything below reads the member through this
    // reference.
    const DemoPayment& p = payment_;
    const PartyPtr party = store_->partyFor(p.partyId);
    const bool done = completed(p);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    receipt_ = new ReceiptLayout(ReceiptLook::banner);
    column->addWidget(receipt_);

    // 1. The banner.
    receipt_->setHeaderColors(done ? AppColors::success : AppColors::muted, AppColors::white);
    receipt_->headerIcon()->setIcon(done ? AppIcon("check") : AppIcon("hourglass_empty"));
    Tr* headline = receipt_->headline();
    // A sentence with the status in it: the label makes it again in the new language.
    headline->setText(done ? UiText(u"Payment successful") : UiText(u"Payment %1").arg(p.status));
    receipt_->amount()->setValue(p.amount);
    QLabel* partyLine = receipt_->partyLine();
    // The line joins a translated pattern with a name, so it is composed in a callback. It
    // captures the party and a plain flag rather than `this` or `p`, and so does not depend on the
    // sheet's members.
    retranslate(partyLine, [partyLine, party, isReceived = received(p)] {
        const QString name = party ? party->name : trText(QStringLiteral("Removed party"));
        partyLine->setText(
            (isReceived ? trText(QStringLiteral("Received from %1")) : trText(QStringLiteral("Paid to %1"))).arg(name));
    });

    // 2. The record.
    receipt_->setNumber(paymentReceiptNumber(p.id));
    QWidget* rows = receipt_->rowsBox();
    // Reference and notes get a row only when filled in; otherwise rowValue() has no entry for
    // them.
    if (!p.reference.isEmpty())
        addRow(rows, trKey(QStringLiteral("Reference no.")), UiText::asIs(p.reference));
    addRow(rows, trKey(QStringLiteral("Date & time")), UiText::asIs(receiptDateTime(p.date)));
    // The mode goes through UiText as a caption, unlike the reference, notes and id, which are
    // shown as they are.
    addRow(rows, trKey(QStringLiteral("Payment method")), UiText(p.mode));
    // Without a party the label falls back to "Customer" and the value to a dash.
    addRow(rows,
           party && party->kind == PartyKind::supplier ? trKey(QStringLiteral("Supplier"))
                                                       : trKey(QStringLiteral("Customer")),
           UiText::asIs(party ? party->name : QStringLiteral("—")));
    // "Paid" here is the shop's money out, said apart from a bill's status "Paid".
    addRow(rows, trKey(QStringLiteral("Direction")),
           UiText(p.direction == QLatin1String("Paid") ? QStringLiteral("Paid [money out]") : p.direction));
    {
        auto* row = new QHBoxLayout;
        auto* label = new Tr(u"Status", AppText::body().withColor(AppColors::muted));
        label->setFixedWidth(int(kLabelWidth));
        row->addWidget(label);
        status_ = new StatusBadge(UiText(p.status.toUpper()), done ? BadgeTone::success : BadgeTone::warning);
        status_->setObjectName(QStringLiteral("paymentReceiptStatus"));
        status_->setDot(true);
        row->addWidget(status_);
        row->addStretch(1);
        receipt_->rows()->addLayout(row);
        // This row is built by hand around a badge, so only its label is recorded. It has no entry
        // in values_, and rowValue("Status") returns nothing.
        rowLabels_.append(QStringLiteral("Status"));
    }
    if (!p.notes.isEmpty())
        addRow(rows, trKey(QStringLiteral("Notes")), UiText::asIs(p.notes));
    addRow(rows, trKey(QStringLiteral("Local record ID")), UiText::asIs(p.id));
    // The status is tested before the direction: a payment that is not completed reads "Planned
    // amount" whether it comes in or goes out.
    receipt_->totalLabel()->setText(!done             ? UiText(u"Planned amount")
                                        : received(p) ? UiText(u"Total received")
                                                      : UiText(u"Total paid [money out]"));
    receipt_->total()->setValue(p.amount);

    // 3. Sharing.
    auto* shareBox = new QWidget;
    auto* shareColumn = new QVBoxLayout(shareBox);
    shareColumn->setContentsMargins(0, 0, 0, 0);
    shareColumn->setSpacing(AppSpacing::s12);
    shareColumn->addWidget(new Tr(u"Share receipt", AppText::bodyStrong()));
    share_ = new AppButton(u"Share or download", AppButtonVariant::secondary, AppButtonSize::md);
    share_->setObjectName(QStringLiteral("paymentReceiptShareOrDownload"));
    share_->setIcon(AppIcon("share"));
    share_->setFullWidth(true);
    // The handler gets the body from the guard instead of capturing `this`.
    share_->setOnPressed(UiGuard<PaymentReceiptSheetBody>(this).bind(
        [](PaymentReceiptSheetBody& body) { share(&body, body.store_, body.payment_); }));
    shareColumn->addWidget(share_);
    receipt_->addCard(shareBox);

    receipt_->setFootnote(trKey(QStringLiteral(
        "Account record only. This receipt is not proof of transfer or an online payment confirmation.")));
}

// Needs receipt_ to exist already. The untranslated label is also the key in values_, so lookups
// work the same in each language, and labels must stay unique because a second insert would
// replace the first. rowLabels_ keeps the order in which rows were added.
void PaymentReceiptSheetBody::addRow(QWidget* box, const QString& label, const UiText& value)
{
    auto* row = new DetailRow(UiText(label), value, kLabelWidth, box);
    receipt_->rows()->addWidget(row);
    rowLabels_.append(label);
    values_.insert(label, row->valueWidget());
}

// Gives the text as currently displayed, not the stored payment field.
std::optional<QString> PaymentReceiptSheetBody::rowValue(const QString& label) const
{
    const auto it = values_.constFind(label);
    if (it == values_.constEnd())
        return std::nullopt;
    return it.value()->text();
}

}  // namespace transactions

QCoro::Task<> showPaymentReceipt(QWidget* context, std::shared_ptr<DemoStore> store, DemoPayment payment)
{
    // The body uses the store as soon as it is constructed, so without one no sheet is opened.
    if (!store)
        co_return;
    using transactions::PaymentReceiptSheetBody;
    const UiText title(transactions::paymentReceiptTitle(payment));
    // A QPointer turns null when its widget is destroyed, so pressing the sheet's share button
    // after the opener has gone does nothing.
    const QPointer<QWidget> opener(context);
    SideSheetOptions options;
    options.subtitle = UiText(u"Account record");
    // The closures hold their own store pointer and payment copy, so they do not rely on this
    // coroutine's variables.
    options.actionsBuilder = [store, payment, opener](QWidget* sheet) {
        auto* shareButton = new AppButton(u"Share receipt", AppButtonVariant::secondary, AppButtonSize::md);
        shareButton->setObjectName(QStringLiteral("paymentReceiptShare"));
        shareButton->setIcon(AppIcon("share"));
        shareButton->setOnPressed([store, payment, opener] {
            if (opener)
                transactions::share(opener, store, payment);
        });
        auto* done = new AppButton(u"Done", AppButtonVariant::primary, AppButtonSize::md);
        done->setObjectName(QStringLiteral("paymentReceiptDone"));
        // Closes without a result; the bool asked of showSideSheet below is not read.
        done->setOnPressed([sheet = QPointer<QWidget>(sheet)] {
            if (sheet)
                closeOverlay(sheet);
        });
        return QList<QWidget*>{shareButton, done};
    };
    auto body = [store, payment](QWidget*) -> QWidget* { return new PaymentReceiptSheetBody(store, payment); };
    co_await showSideSheet<bool>(context, std::move(body), title, AppSizes::sheet520, std::move(options));
}
