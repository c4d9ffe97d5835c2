/*
 * Builds three parts of a document's detail view: the status banner, the card naming the bill an
 * estimate became, and the payment history. Each takes its values from the document in its
 * constructor and keeps no link to it, so a changed document needs new widgets. The banner's
 * wording, tone and icon come from statusBanner, and the totals from BillingBill. The banner and
 * the card paint their own box behind their child widgets.
 */
#include "features/billing/detail_parts.h"

#include "features/billing/detail_rules.h"
#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "state/billing_bill.h"
#include "ui/bordered_box.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/overlay_chrome.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace billing {
namespace {

constexpr int kBannerIcon = 20;
constexpr int kRowIcon = 18;
constexpr qreal kBorderOpacity = 0.3;

// Plain text is forced because notes, methods and document numbers pass through here: a note such
// as "<b>" appears as typed instead of being read as markup. The label has no parent until a
// layout takes it in.
QLabel* plainLabel(const QString& text, const TextStyle& style, const char* name = nullptr)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    applyTextStyle(label, style);
    if (name)
        label->setObjectName(QString::fromUtf8(name));
    return label;
}

// The label takes all spare width, which pushes the amounts to the right edge, so they line up
// from row to row.
QWidget* totalRow(const QString& label, Money amount, const QColor& color, const char* name)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new Tr(UiText(label), AppText::body()), 1);
    line->addWidget(plainLabel(formatMoney(amount), AppText::bodyStrong().withColor(color), name));
    return row;
}

// The received sum comes from BillingBill and not from adding up the listed payments. A bill can
// therefore have 400 received and an empty list; it then shows the "no individual payments
// recorded" line and still 400 as total collected. The totals follow in every case, also when
// nothing was paid.
QWidget* historyBody(const DemoBill& bill)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s10);
    const BillingBill rules(bill);
    const Money received = rules.received();
    if (bill.payments.isEmpty()) {
        column->addWidget(received > Money()
                              ? plainLabel(trText(QStringLiteral("%1 received (no individual payments recorded)."))
                                               .arg(formatMoney(received)),
                                           AppText::body(), "historyUnrecorded")
                              : plainLabel(trText(QStringLiteral("No payments recorded yet.")),
                                           AppText::body().withColor(AppColors::muted), "historyEmpty"));
    }
    for (const BillPayment& payment : bill.payments) {
        auto* row = new QHBoxLayout;
        row->setSpacing(AppSpacing::s10);
        row->addWidget(new Glyph(AppIcon("south_west"), kRowIcon, AppColors::success), 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(AppSpacing::s2);
        lines->addWidget(plainLabel(trText(QStringLiteral("%1 received")).arg(formatMoney(payment.amount)),
                                    AppText::bodyStrong(), "historyAmount"));
        // The note brings its own separator, so a payment without one ends after the method and
        // leaves no dangling dot.
        QString detail = formatDate(payment.date) + QStringLiteral("  ·  ") + payment.method;
        if (!payment.note.isEmpty())
            detail += QStringLiteral("  ·  ") + payment.note;
        lines->addWidget(plainLabel(detail, AppText::caption(), "historyDetail"));
        row->addLayout(lines, 1);
        column->addLayout(row);
    }
    column->addWidget(overlay_chrome::divider());
    column->addWidget(
        totalRow(trKey(QStringLiteral("Total collected")), received, AppColors::success, "historyCollected"));
    // Red is used only while something is owed; a balance of zero or below is green.
    const Money due = rules.balanceDue();
    column->addWidget(totalRow(trKey(QStringLiteral("Balance due")), due,
                               due > Money() ? AppColors::danger : AppColors::success, "historyDue"));
    return body;
}

}  // namespace

StatusBannerBox::StatusBannerBox(const DemoBill& document, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("detailBanner"));
    // Tone, icon and text arrive together from one call, and the colours are kept in fields
    // because painting happens later.
    const StatusBanner banner = statusBanner(document);
    const BadgeToneColors colors = badgeToneColors(banner.tone);
    fill_ = colors.fill;
    border_ = colors.foreground;
    // Only the border's copy of the colour becomes translucent; the icon and the text keep the
    // full foreground colour.
    border_.setAlphaF(kBorderOpacity);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12);
    row->setSpacing(AppSpacing::s10);
    row->addWidget(new Glyph(banner.icon, kBannerIcon, colors.foreground));
    text_ = plainLabel(banner.text.shown(), AppText::body().withWeight(600).withColor(colors.foreground),
                       "detailBannerText");
    row->addWidget(text_, 1);
    // This is the same display status that statusBanner starts from, so the badge cannot
    // contradict the text beside it.
    const QString shown = BillingBill(document).displayStatus();
    auto* badge = new StatusBadge(UiText(shown), banner.tone);
    badge->setObjectName(QStringLiteral("detailBannerBadge"));
    row->addWidget(badge);
}

QString StatusBannerBox::text() const
{
    return text_->text();
}

void StatusBannerBox::paintEvent(QPaintEvent*)
{
    // Qt paints a parent before its children, so the box ends up behind the icon, the text and the
    // badge.
    QPainter painter(this);
    paintBorderedBox(painter, rect(), fill_, border_, AppRadius::br);
}

// The number is shown as given, with no check for an empty one, so the caller decides whether the
// card belongs on the page.
ConvertedCard::ConvertedCard(const QString& billNumber, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("detailConverted"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12);
    row->setSpacing(AppSpacing::s8);
    row->addWidget(new Glyph(AppIcon("link"), kRowIcon, AppColors::brand));
    row->addWidget(new Tr(u"Converted to bill", AppText::body()));
    row->addSpacing(AppSpacing::s4);
    row->addWidget(plainLabel(billNumber, AppText::bodyStrong(), "detailConvertedNumber"), 1);
}

void ConvertedCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBorderedBox(painter, rect(), AppColors::surface, AppColors::border, AppRadius::br);
}

// The body is built as an argument of the base constructor, before this object exists, which is
// why historyBody is a free function that uses no member.
PaymentHistoryPanel::PaymentHistoryPanel(const DemoBill& bill, QWidget* parent)
    : AppPanel(u"Payment history", historyBody(bill), parent)
{
    setObjectName(QStringLiteral("detailPayments"));
    // Without payments there is no subtitle, so "0 payments" never appears. One payment gives "1
    // payment", three give "3 payments".
    if (!bill.payments.isEmpty())
        setSubtitle(UiText::counted(bill.payments.size(), QStringLiteral("%1 payment"), QStringLiteral("%1 payments")));
}

}  // namespace billing
