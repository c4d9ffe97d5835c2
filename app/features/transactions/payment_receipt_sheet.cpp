#include "features/transactions/payment_receipt_sheet.h"

#include "api/api_paths.h"
#include "core/detached_task.h"
#include "features/transactions/transactions.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/detail_row.h"
#include "ui/fields/field_style.h"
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
constexpr int kCircle = 64;
constexpr int kCircleIcon = 32;

bool completed(const DemoPayment& payment)
{
    return payment.status == QLatin1String("Completed");
}

bool received(const DemoPayment& payment)
{
    return payment.direction == QLatin1String("Received");
}

// The banner's round tile: white at a fifth of its strength behind the icon.
class IconCircle final : public AppCard {
public:
    IconCircle(Glyph* icon) : AppCard(icon, QMargins())
    {
        QColor fill = AppColors::white;
        fill.setAlphaF(0.2);
        setColor(fill);
        setBorderColor(AppColors::transparent);
        setFixedSize(kCircle, kCircle);
        if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
            box->setAlignment(icon, Qt::AlignCenter);
    }
};

void share(QWidget* context, const std::shared_ptr<DemoStore>& store, const DemoPayment& payment)
{
    runDetached(showShareReceiptDialog(context, QStringLiteral("Receipt_") + payment.id,
                                       recordPath(QStringLiteral("/payments"), payment.id, QStringLiteral("pdf")),
                                       UiText(u"Payment confirmation"), paymentShareText(*store, payment)),
                QStringLiteral("share payment receipt"));
}

}  // namespace

QString receiptDateTime(const QDateTime& when)
{
    const QTime time = when.time();
    if (time.hour() == 0 && time.minute() == 0)
        return formatDate(when.date());
    return formatDate(when.date()) + QStringLiteral(", ") + fmtTime(when);
}

QString paymentReceiptNumber(const QString& id)
{
    return QStringLiteral("PAYMENT #") + (id.size() > 8 ? id.right(8) : id).toUpper();
}

QString paymentShareText(const DemoStore& store, const DemoPayment& payment)
{
    const PartyPtr party = store.partyFor(payment.partyId);
    QString text = (received(payment) ? QStringLiteral("Payment received from ") : QStringLiteral("Payment paid to "))
        + (party ? party->name : QStringLiteral("Customer")) + QStringLiteral(": ") + formatMoney(payment.amount);
    if (!payment.reference.isEmpty())
        text += QStringLiteral("\nRef: ") + payment.reference;
    return text;
}

QString paymentReceiptTitle(const DemoPayment& payment)
{
    return completed(payment) ? trKey(QStringLiteral("Payment receipt")) : trKey(QStringLiteral("Scheduled payment details"));
}

PaymentReceiptSheetBody::PaymentReceiptSheetBody(std::shared_ptr<DemoStore> store, DemoPayment payment, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), payment_(std::move(payment))
{
    setObjectName(QStringLiteral("paymentReceiptSheet"));
    const DemoPayment& p = payment_;
    const PartyPtr party = store_->partyFor(p.partyId);
    const bool done = completed(p);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    // 1. The banner.
    auto* bannerBox = new QWidget;
    auto* bannerColumn = new QVBoxLayout(bannerBox);
    bannerColumn->setContentsMargins(AppSpacing::s20, AppSpacing::s24, AppSpacing::s20, AppSpacing::s24);
    bannerColumn->setSpacing(AppSpacing::s8);
    icon_ = new Glyph(done ? AppIcon("check") : AppIcon("hourglass_empty"), kCircleIcon, AppColors::white);
    bannerColumn->addWidget(new IconCircle(icon_), 0, Qt::AlignHCenter);
    headline_ = new Tr(QString(), AppText::sectionTitle().withColor(AppColors::white));
    headline_->setObjectName(QStringLiteral("paymentReceiptHeadline"));
    headline_->setAlignment(Qt::AlignHCenter);
    if (done)
        headline_->setText(trKey(QStringLiteral("Payment successful")));
    else
        // A sentence with the status in it: made again in the new language.
        retranslate(headline_, [this, status = p.status] {
            headline_->setText(trText(QStringLiteral("Payment %1")).arg(status));
        });
    bannerColumn->addWidget(headline_);
    amount_ = wrappedTextLabel({}, AppText::display().withWeight(700).withColor(AppColors::white));
    amount_->setObjectName(QStringLiteral("paymentReceiptAmount"));
    amount_->setAlignment(Qt::AlignHCenter);
    amount_->setText(formatMoney(p.amount));
    bannerColumn->addWidget(amount_);
    partyLine_ = wrappedTextLabel({}, AppText::body().withColor(AppColors::white));
    partyLine_->setObjectName(QStringLiteral("paymentReceiptParty"));
    partyLine_->setAlignment(Qt::AlignHCenter);
    bannerColumn->addWidget(partyLine_);
    retranslate(partyLine_, [this, party, isReceived = received(p)] {
        const QString name = party ? party->name : trText(QStringLiteral("Removed party"));
        partyLine_->setText((isReceived ? trText(QStringLiteral("Received from %1")) : trText(QStringLiteral("Paid to %1")))
                                .arg(name));
    });
    banner_ = new AppCard(bannerBox);
    banner_->setObjectName(QStringLiteral("paymentReceiptBanner"));
    banner_->setColor(done ? AppColors::success : AppColors::muted);
    banner_->setBorderColor(done ? AppColors::success : AppColors::muted);
    column->addWidget(banner_);

    // 2. The record.
    auto* recordBox = new QWidget;
    auto* recordColumn = new QVBoxLayout(recordBox);
    recordColumn->setContentsMargins(0, 0, 0, 0);
    recordColumn->setSpacing(AppSpacing::s8);
    auto* stripBox = new QWidget;
    auto* strip = new QHBoxLayout(stripBox);
    strip->setContentsMargins(AppSpacing::s12, AppSpacing::s8, AppSpacing::s12, AppSpacing::s8);
    strip->setSpacing(AppSpacing::s8);
    strip->addWidget(new Glyph(AppIcon("receipt"), 18, AppColors::success));
    number_ = wrappedTextLabel({}, AppText::label().withWeight(600).withColor(AppColors::success));
    number_->setObjectName(QStringLiteral("paymentReceiptNumber"));
    number_->setText(paymentReceiptNumber(p.id));
    strip->addWidget(number_, 1);
    auto* stripCard = new AppCard(stripBox, QMargins());
    stripCard->setColor(AppColors::successSoft);
    stripCard->setBorderColor(AppColors::successSoft);
    recordColumn->addWidget(stripCard);

    auto* rows = new QWidget;
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(AppSpacing::s4);
    if (!p.reference.isEmpty())
        addRow(rows, trKey(QStringLiteral("Reference no.")), p.reference, true);
    addRow(rows, trKey(QStringLiteral("Date & time")), receiptDateTime(p.date), true);
    addRow(rows, trKey(QStringLiteral("Payment method")), p.mode, false);
    addRow(rows,
           party && party->kind == PartyKind::supplier ? trKey(QStringLiteral("Supplier")) : trKey(QStringLiteral("Customer")),
           party ? party->name : QStringLiteral("—"), true);
    addRow(rows, trKey(QStringLiteral("Direction")), p.direction, false);
    {
        auto* row = new QHBoxLayout;
        auto* label = new Tr(trKey(QStringLiteral("Status")), AppText::body().withColor(AppColors::muted));
        label->setFixedWidth(int(kLabelWidth));
        row->addWidget(label);
        status_ = new StatusBadge(UiText(p.status.toUpper()), done ? BadgeTone::success : BadgeTone::warning);
        status_->setObjectName(QStringLiteral("paymentReceiptStatus"));
        status_->setDot(true);
        row->addWidget(status_);
        row->addStretch(1);
        rowsColumn->addLayout(row);
        rowLabels_.append(QStringLiteral("Status"));
    }
    if (!p.notes.isEmpty())
        addRow(rows, trKey(QStringLiteral("Notes")), p.notes, true);
    addRow(rows, trKey(QStringLiteral("Local record ID")), p.id, true);
    recordColumn->addWidget(rows);

    auto* totalBox = new QWidget;
    auto* totalRow = new QHBoxLayout(totalBox);
    totalRow->setContentsMargins(AppSpacing::s12, AppSpacing::s10, AppSpacing::s12, AppSpacing::s10);
    totalLabel_ = new Tr(!done        ? trKey(QStringLiteral("Planned amount"))
                         : received(p) ? trKey(QStringLiteral("Total received"))
                                       : trKey(QStringLiteral("Total paid")),
                         AppText::bodyStrong());
    totalLabel_->setObjectName(QStringLiteral("paymentReceiptTotalLabel"));
    totalRow->addWidget(totalLabel_, 1);
    QLabel* total = wrappedTextLabel({}, AppText::sectionTitle().withColor(AppColors::success));
    total->setText(formatMoney(p.amount));
    totalRow->addWidget(total);
    auto* totalCard = new AppCard(totalBox, QMargins());
    totalCard->setColor(AppColors::successSoft);
    totalCard->setBorderColor(AppColors::success);
    recordColumn->addWidget(totalCard);
    column->addWidget(new AppCard(recordBox));

    // 3. Sharing.
    auto* shareBox = new QWidget;
    auto* shareColumn = new QVBoxLayout(shareBox);
    shareColumn->setContentsMargins(0, 0, 0, 0);
    shareColumn->setSpacing(AppSpacing::s12);
    shareColumn->addWidget(new Tr(trKey(QStringLiteral("Share receipt")), AppText::bodyStrong()));
    share_ = new AppButton(trKey(QStringLiteral("Share or download")), AppButtonVariant::secondary, AppButtonSize::md);
    share_->setObjectName(QStringLiteral("paymentReceiptShareOrDownload"));
    share_->setIcon(AppIcon("share"));
    share_->setFullWidth(true);
    share_->setOnPressed(UiGuard<PaymentReceiptSheetBody>(this).bind(
        [](PaymentReceiptSheetBody& body) { share(&body, body.store_, body.payment_); }));
    shareColumn->addWidget(share_);
    column->addWidget(new AppCard(shareBox));

    auto* footnote = new Tr(
        trKey(QStringLiteral("Account record only. This receipt is not proof of transfer or an online payment confirmation.")),
        AppText::caption());
    footnote->setWordWrap(true);
    column->addWidget(footnote);
}

void PaymentReceiptSheetBody::addRow(QWidget* box, const QString& label, const QString& value, bool data)
{
    auto* row = new DetailRow(label, value, data, kLabelWidth, box);
    box->layout()->addWidget(row);
    rowLabels_.append(label);
    values_.insert(label, row->valueWidget());
}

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
    if (!store)
        co_return;
    using transactions::PaymentReceiptSheetBody;
    const UiText title(transactions::paymentReceiptTitle(payment));
    const QPointer<QWidget> opener(context);
    SideSheetOptions options;
    options.subtitle = UiText(u"Account record");
    options.actionsBuilder = [store, payment, opener](QWidget* sheet) {
        auto* shareButton = new AppButton(trKey(QStringLiteral("Share receipt")), AppButtonVariant::secondary, AppButtonSize::md);
        shareButton->setObjectName(QStringLiteral("paymentReceiptShare"));
        shareButton->setIcon(AppIcon("share"));
        shareButton->setOnPressed([store, payment, opener] {
            if (opener)
                transactions::share(opener, store, payment);
        });
        auto* done = new AppButton(trKey(QStringLiteral("Done")), AppButtonVariant::primary, AppButtonSize::md);
        done->setObjectName(QStringLiteral("paymentReceiptDone"));
        done->setOnPressed([sheet = QPointer<QWidget>(sheet)] {
            if (sheet)
                closeOverlay(sheet);
        });
        return QList<QWidget*>{shareButton, done};
    };
    auto body = [store, payment](QWidget*) -> QWidget* { return new PaymentReceiptSheetBody(store, payment); };
    co_await showSideSheet<bool>(context, std::move(body), title, AppSizes::sheet520, std::move(options));
}
