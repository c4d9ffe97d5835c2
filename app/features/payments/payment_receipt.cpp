/*
 * Shows one stored payment as a receipt in a side sheet and shares it as text or as a PDF.
 * showPaymentReceiptDialog passes on the payment's id, not the record, and both the body and
 * shareReceipt look it up in the store when they run, so they use the data held at that moment.
 * The body creates its rows once; refresh() then refills and shows or hides them whenever the
 * store reports a change or the language is switched. The free functions above the class code
 * choose the wording from the status and direction.
 */
#include "features/payments/payment_receipt.h"

#include "api/api_paths.h"
#include "api/downloads.h"
#include "core/detached_task.h"
#include "features/common/receipt_layout.h"
#include "features/common/share_dialog.h"
#include "features/payments/payment_rules.h"
#include "features/payments/payments.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/payment_meta.h"
#include "state/payment_service.h"
#include "ui/app_button.h"
#include "ui/detail_row.h"
#include "ui/empty_state.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/inline_banner.h"
#include "ui/money_text.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>

namespace payments {
namespace {

constexpr qreal kLabelWidth = 130;

// Kept as the English key, because it serves two readers: receiptText uses it as it stands for the
// shared English text, and refresh() passes it through trText for the screen.
const QString kRemovedParty = trKey(QStringLiteral("Removed party"));

// A status outside the three named ones gets the error icon, so a new status needs a case here if
// it is not a failure.
AppIcon headerIconFor(const QString& status)
{
    if (status == QLatin1String("Completed"))
        return AppIcon("check_circle");
    if (status == QLatin1String("Scheduled"))
        return AppIcon("event");
    if (status == QLatin1String("Refunded"))
        return AppIcon("undo");
    return AppIcon("error_outline");
}

}  // namespace

// Any direction other than "Received" reads as paid. A ₹500 payment to Asha with reference 77
// gives "Payment paid to Asha: ₹500" and a second line "Ref: 77"; without a reference there is no
// second line.
QString receiptText(const DemoStore& store, const DemoPayment& payment)
{
    const PartyPtr party = store.partyFor(payment.partyId);
    QString text = (payment.direction == QLatin1String("Received") ? QStringLiteral("Payment received from ")
                                                                   : QStringLiteral("Payment paid to ")) +
        (party ? party->name : kRemovedParty) + QStringLiteral(": ₹") + plainAmount(payment.amount);
    if (!payment.reference.isEmpty())
        text += QStringLiteral("\nRef: ") + payment.reference;
    return text;
}

QString receiptShortId(const QString& id)
{
    return shortReceiptId(id);
}

QString receiptNumber(const QString& id)
{
    return QStringLiteral("PAYMENT #") + receiptShortId(id);
}

UiText receiptSheetTitle(const QString& status)
{
    return status == QLatin1String("Completed") ? UiText(u"Payment receipt") : UiText(u"Payment details");
}

// The other statuses are joined into one English phrase, such as "Payment Scheduled", and that
// whole phrase is the text handed to UiText.
UiText receiptHeadline(const QString& status)
{
    return status == QLatin1String("Completed") ? UiText(u"Payment Successful!")
                                                : UiText(QStringLiteral("Payment ") + status);
}

UiText receiptTotalLabel(const DemoPayment& payment)
{
    if (payment.status != QLatin1String("Completed"))
        return UiText(u"Planned amount");
    return payment.direction == QLatin1String("Received") ? UiText(u"Total Received") : UiText(u"Total Paid");
}

// The order here matters: the stack needs its layout first, addRow needs receipt_, and refresh()
// needs both pages and all the rows, so the two hooks that call it come last. The store is used
// without a test and must not be null.
PaymentReceiptBody::PaymentReceiptBody(std::shared_ptr<DemoStore> store, QString paymentId, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), id_(std::move(paymentId))
{
    setObjectName(QStringLiteral("paymentReceipt"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    notFound_ = new EmptyState(u"Payment not found.", AppIcon("receipt_long"));
    notFound_->setMessage(u"This record was deleted.");
    stack_->addWidget(notFound_);

    receipt_ = new ReceiptLayout(ReceiptLook::tone);
    // Labels change with the record (a bank reference, a supplier); values of users are data.
    for (const char* key : {"reference", "date", "method", "upi", "bank", "party", "direction", "status", "notes"})
        addRow(QString::fromLatin1(key));
    receipt_->setFootnote(trKey(QStringLiteral(
        "A recorded payment receipt reflects your ledger entry. Confirm the actual transfer with your bank.")));
    stack_->addWidget(receipt_);

    connect(store_.get(), &DemoStore::changed, this, &PaymentReceiptBody::refresh);
    // The party line is a sentence with the name in it.
    retranslate(this, [this] { refresh(); });
}

// Adds an empty row and files it under its key. The hash finds a row quickly but has no order of
// its own, so rowKeys_ keeps the order in which the rows stand on the receipt.
DetailRow* PaymentReceiptBody::addRow(const QString& key)
{
    auto* row = new DetailRow(UiText(), UiText(), kLabelWidth, receipt_->rowsBox());
    row->setObjectName(QStringLiteral("receiptRow-") + key);
    receipt_->rows()->addWidget(row);
    rowKeys_.append(key);
    rows_.insert(key, row);
    return row;
}

// The key must be one the constructor passed to addRow: for an unknown key the lookup gives a null
// row, which is used here without a test. A new row therefore needs its key in that list as well
// as a call in refresh().
void PaymentReceiptBody::showRow(const QString& key, const QString& label, const UiText& value, bool shown)
{
    DetailRow* row = rows_.value(key);
    row->labelWidget()->setText(UiText(label));
    row->setValue(value);
    row->setVisible(shown);
}

PaymentPtr PaymentReceiptBody::payment() const
{
    for (const PaymentPtr& payment : store_->payments()) {
        if (payment->id == id_)
            return payment;
    }
    return nullptr;
}

QStringList PaymentReceiptBody::shownRows() const
{
    QStringList labels;
    for (const QString& key : rowKeys_) {
        DetailRow* row = rows_.value(key);
        // isHidden() tells whether the row itself was hidden by showRow. isVisible() would also be
        // false while the sheet is not on screen, and the list would come out empty.
        if (!row->isHidden())
            labels.append(row->labelWidget()->english());
    }
    return labels;
}

// Compares with the English label, so the result is the same in each language. Some labels vary
// with the record: a bank transfer's reference is found as "UTR / Ref no.", that of other modes as
// "Reference No.".
DetailRow* PaymentReceiptBody::row(const QString& label) const
{
    for (const QString& key : rowKeys_) {
        DetailRow* row = rows_.value(key);
        if (!row->isHidden() && row->labelWidget()->english() == label)
            return row;
    }
    return nullptr;
}

// Redraws the whole receipt from the store. Each value is set again on every run, including the
// visibility of the optional rows, so nothing remains of the earlier state, for example after a
// note was emptied.
void PaymentReceiptBody::refresh()
{
    const PaymentPtr found = payment();
    // The receipt page keeps its old contents behind the message; should the payment be in the
    // store again at a later change, the code below fills it anew and brings it back to the front.
    if (!found) {
        stack_->setCurrentWidget(notFound_);
        return;
    }
    stack_->setCurrentWidget(receipt_);
    const DemoPayment& p = *found;
    const PartyPtr party = store_->partyFor(p.partyId);
    const PaymentMeta meta = PaymentService::hydratedMeta(p);
    // The header takes its colors from the same tone as the badge further down, so the two agree
    // for each status.
    const BadgeToneColors colors = InlineBanner::colorsFor(statusTone(p.status));
    const bool received = p.direction == QLatin1String("Received");
    const QString partyName = party ? party->name : trText(kRemovedParty);

    receipt_->setHeaderColors(colors.fill, colors.foreground);
    receipt_->headerIcon()->setIcon(headerIconFor(p.status));
    receipt_->headline()->setText(receiptHeadline(p.status));
    receipt_->amount()->setValue(p.amount);
    // The name is put in through %1 instead of being appended, so a translation can place it
    // anywhere in the sentence.
    receipt_->partyLine()->setText(
        (received ? trText(QStringLiteral("Received from %1")) : trText(QStringLiteral("Paid to %1"))).arg(partyName));

    receipt_->setNumber(trText(QStringLiteral("PAYMENT #%1")).arg(receiptShortId(p.id)));
    receipt_->badge()->setLabel(UiText(p.status));
    receipt_->badge()->setTone(statusTone(p.status));

    // With a stored time of payment the row shows day and time, joined by a comma; without one it
    // shows only the day of the record.
    const QString dateText =
        meta.paidAt ? fmtDay(*meta.paidAt) + QStringLiteral(", ") + fmtTime(*meta.paidAt) : fmtDay(p.date);
    showRow(QStringLiteral("reference"),
            p.mode == QLatin1String("Bank transfer") ? trKey(QStringLiteral("UTR / Ref no."))
                                                     : trKey(QStringLiteral("Reference No.")),
            UiText::asIs(p.reference), !p.reference.isEmpty());
    showRow(QStringLiteral("date"), trKey(QStringLiteral("Date & Time")), UiText(dateText), true);
    showRow(QStringLiteral("method"), trKey(QStringLiteral("Payment Method")), UiText(payModeLabel(p.mode)), true);
    showRow(QStringLiteral("upi"), trKey(QStringLiteral("UPI ID")), UiText::asIs(meta.upiId), !meta.upiId.isEmpty());
    showRow(QStringLiteral("bank"), trKey(QStringLiteral("Bank")), UiText::asIs(meta.bankName),
            !meta.bankName.isEmpty());
    // A party that is gone has no kind to read, so its row is labelled "Customer" and carries the
    // translated "Removed party". asIs is used because the value is a user's name or already
    // translated.
    showRow(QStringLiteral("party"),
            party && party->kind == PartyKind::supplier ? trKey(QStringLiteral("Supplier"))
                                                        : trKey(QStringLiteral("Customer")),
            UiText::asIs(partyName), true);
    // "Paid" here is the shop's money out, said apart from a bill's status "Paid".
    showRow(QStringLiteral("direction"), trKey(QStringLiteral("Direction")),
            UiText(p.direction == QLatin1String("Paid") ? QStringLiteral("Paid [money out]") : p.direction), true);
    showRow(QStringLiteral("status"), trKey(QStringLiteral("Status")), UiText(p.status), true);
    showRow(QStringLiteral("notes"), trKey(QStringLiteral("Notes")), UiText::asIs(p.notes), !p.notes.isEmpty());

    receipt_->totalLabel()->setText(receiptTotalLabel(p));
    receipt_->total()->setValue(p.amount);
}

}  // namespace payments

namespace {

// Shares the payment as it is stored now; nothing once it is gone or its opener closed.
void shareReceipt(QPointer<QWidget> opener, const std::shared_ptr<DemoStore>& store, const QString& id)
{
    PaymentPtr found;
    for (const PaymentPtr& payment : store->payments()) {
        if (payment->id == id)
            found = payment;
    }
    // The opener is tested as well as the payment, since the share dialog is opened on it and it
    // may have been destroyed while the receipt was up.
    if (!found || !opener)
        return;
    ShareRequest share{.title = UiText(u"Share receipt"),
                       .subtitle = UiText(u"Payment confirmation"),
                       .text = payments::receiptText(*store, *found),
                       .fileName = QStringLiteral("Receipt_") + id,
                       .hasPdf = true,
                       .onDownload = [id]() -> QCoro::Task<> {
                           // The id is captured by value because the download can start long after
                           // this function has returned.
                           co_await downloadApiFile(recordPath(QStringLiteral("/payments"), id, QStringLiteral("pdf")),
                                                    QStringLiteral("Receipt_") + id + QStringLiteral(".pdf"));
                       }};
    // The button's handler is a plain function that cannot await, so the dialog's task is run
    // detached, with a name to go with it.
    runDetached(showShareDialog(opener, std::move(share)), QStringLiteral("share receipt"));
}

}  // namespace

// Returns without opening anything when the store or the payment is null; PaymentReceiptBody
// relies on this for its store.
QCoro::Task<> showPaymentReceiptDialog(QWidget* context, std::shared_ptr<DemoStore> store, PaymentPtr payment)
{
    if (!store || !payment)
        co_return;
    const QString id = payment->id;
    const QPointer<QWidget> opener(context);
    SideSheetOptions options;
    options.subtitle = UiText(u"Payment recorded in your account");
    // These closures are used after the sheet is built, so they hold the store, the id and a
    // QPointer to the opener by value. The sheet is held by QPointer too, and "Done" does nothing
    // once it has been destroyed.
    options.actionsBuilder = [store, id, opener](QWidget* sheet) {
        auto* share = new AppButton(u"Share receipt", AppButtonVariant::secondary, AppButtonSize::md);
        share->setObjectName(QStringLiteral("receiptShare"));
        share->setIcon(AppIcon("share"));
        share->setOnPressed([store, id, opener] { shareReceipt(opener, store, id); });
        auto* done = new AppButton(u"Done", AppButtonVariant::primary, AppButtonSize::md);
        done->setObjectName(QStringLiteral("receiptDone"));
        done->setOnPressed([sheet = QPointer<QWidget>(sheet)] {
            if (sheet)
                closeOverlay(sheet);
        });
        return QList<QWidget*>{share, done};
    };
    auto body = [store, id](QWidget*) -> QWidget* { return new payments::PaymentReceiptBody(store, id); };
    // The title is worked out once, from the payment's status at opening; the body below it
    // follows the store.
    co_await showSideSheet<bool>(context, std::move(body), payments::receiptSheetTitle(payment->status),
                                 AppSizes::sheet520, std::move(options));
}
