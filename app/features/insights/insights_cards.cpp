/*
 * Builds three insights cards: profit margin, outstanding receivables and monthly growth. Each
 * constructor lays out its widgets once with neutral or zero values, and the setter then changes
 * only figures, texts, icons and colours in place. The cards fetch nothing; the figures, and the
 * growth texts, arrive ready from the caller. Small painted helpers, the dot and the icon tile,
 * are private to this code.
 */
#include "features/insights/insights_cards.h"

#include "i18n/i18n.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/gauge_ring.h"
#include "ui/money_text.h"
#include "ui/overlay_chrome.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace insights {

namespace {

constexpr int kGauge = 132;
constexpr int kDot = 8;
constexpr int kTile = 40;

// A filled circle that marks a line of the margin card. Its colour can change after construction,
// which the net profit line uses to follow the sign of the amount.
class Dot final : public QWidget {
public:
    explicit Dot(const QColor& color) : color_(color) { setFixedSize(kDot, kDot); }
    void setColor(const QColor& color)
    {
        color_ = color;
        // Storing the colour does not redraw anything by itself; update() schedules the paint that
        // shows it.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

// A rounded tile in the success tint with the icon in the success colour.
class IconTile final : public QWidget {
public:
    explicit IconTile(AppIcon icon) : icon_(icon) { setFixedSize(kTile, kTile); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::successSoft);
        p.drawRoundedRect(QRectF(rect()), AppRadius::br, AppRadius::br);
        // The icon is drawn at half the tile's side, 20 in a tile of 40, within the full tile
        // rectangle.
        icons::paint(p, QRectF(rect()), icon_, kTile / 2.0, AppColors::success);
    }

private:
    AppIcon icon_;
};

// Makes a label for text that comes in at run time. The plain format keeps QLabel from reading
// characters such as "<" as markup.
QLabel* plain(const TextStyle& style, bool wrap)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    applyTextStyle(label, style);
    return label;
}

// One line of the margin card: a dot, the label and the amount at the right; the bold form
// colours the amount and sets it larger.
QHBoxLayout* statLine(Dot* dot, const QString& label, MoneyText* amount, bool bold)
{
    // The row and its widgets have no parent yet; Qt gives them one when the row joins a layout
    // installed on a widget. The stretch of 1 on the label takes the spare width and pushes the
    // amount to the right edge.
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpacing::s8);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(new Tr(UiText(label), bold ? AppText::bodyStrong() : AppText::body()), 1);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(amount);
    return row;
}

}  // namespace

// All figures start at 0 until setFigures() is called. The members are created without a parent
// and are adopted as the layouts are put together.
MarginCard::MarginCard(QWidget* parent)
    : QWidget(parent),
      gauge_(new GaugeRing(0, UiText::asIs(marginText(0)), u"margin", kGauge, AppColors::success)),
      income_(new MoneyText(0, {.style = AppText::bodyStrong()})),
      expenses_(new MoneyText(0, {.style = AppText::bodyStrong()})),
      net_(new MoneyText(0, {.style = AppText::panelTitle(), .color = AppColors::brand})),
      netDot_(new Dot(AppColors::brand))
{
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s24);
    row->addWidget(gauge_, 0, Qt::AlignVCenter);
    auto* stats = new QVBoxLayout;
    stats->setSpacing(AppSpacing::s12);
    stats->addStretch(1);
    stats->addLayout(statLine(new Dot(AppColors::success), QStringLiteral("Collected"), income_, false));
    stats->addLayout(statLine(new Dot(AppColors::warning), QStringLiteral("Expenses"), expenses_, false));
    stats->addWidget(overlay_chrome::divider());
    // netDot_ is kept as a plain QWidget because Dot is local to this code and the class
    // declaration cannot name it. It is built as a Dot in the initialiser, so the cast back is
    // valid here and in setFigures().
    stats->addLayout(statLine(static_cast<Dot*>(netDot_), QStringLiteral("Net Profit"), net_, true));
    stats->addStretch(1);
    row->addLayout(stats, 1);
    setObjectName(QStringLiteral("insightsMargin"));
    panel_ = new AppPanel(u"Profit margin", body);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(panel_);
}

// Updates the whole card for one period. The margin drives the ring and the net amount drives its
// own line, so each takes its colour from its own sign; zero counts as positive in both.
void MarginCard::setFigures(Span span, double margin, double income, double expenses, double net)
{
    panel_->setSubtitle(UiText(u"%1, from collections vs. expenses").arg(spanLabel(span)));
    // The ring takes a fraction while the margin is in percent: 25 becomes 0.25. The text in the
    // centre is made from the percent value.
    gauge_->setValue(margin / 100);
    gauge_->setCenterText(UiText::asIs(marginText(margin)));
    gauge_->setColor(margin >= 0 ? AppColors::success : AppColors::danger);
    income_->setValue(income);
    expenses_->setValue(expenses);
    const QColor netColor = net >= 0 ? AppColors::brand : AppColors::danger;
    // The options are given whole, so the text style is repeated along with the new colour. The
    // dot below gets the same colour to keep the line uniform.
    net_->setOptions({.style = AppText::panelTitle(), .color = netColor});
    net_->setValue(net);
    static_cast<Dot*>(netDot_)->setColor(netColor);
}

// The base class is constructed before the body exists, so it starts with a null child and
// setChild() supplies the finished body at the end.
ReceivablesCard::ReceivablesCard(QWidget* parent)
    : AppCard(nullptr, QMargins(AppSpacing::s20, AppSpacing::s18, AppSpacing::s20, AppSpacing::s18), parent),
      amount_(new MoneyText(0, {.style = AppText::display(), .color = AppColors::success}))
{
    setObjectName(QStringLiteral("insightsReceivables"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s8);
    auto* head = new QHBoxLayout;
    head->setSpacing(AppSpacing::s12);
    head->addWidget(new IconTile(AppIcon("savings", IconStyle::outlined)));
    head->addWidget(new Tr(u"Outstanding receivables", AppText::sectionTitle()), 1);
    column->addLayout(head);
    column->addWidget(amount_);
    column->addWidget(new Tr(u"Total outstanding if all customers pay up", AppText::caption()));
    setChild(body);
}

void ReceivablesCard::setAmount(double receivable)
{
    amount_->setValue(receivable);
}

// Starts with the flat, muted icon and empty texts until setGrowth() fills them. The headline
// stays on one line while the text under it may wrap.
GrowthCard::GrowthCard(QWidget* parent)
    : AppCard(nullptr, QMargins(AppSpacing::s20, AppSpacing::s18, AppSpacing::s20, AppSpacing::s18), parent),
      icon_(new Glyph(AppIcon("trending_flat"), 22, AppColors::muted)),
      headline_(plain(AppText::panelTitle(), false)),
      line_(plain(AppText::caption(), true))
{
    setObjectName(QStringLiteral("insightsGrowth"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s8);
    column->addWidget(new Tr(u"Monthly growth", AppText::sectionTitle()));
    auto* head = new QHBoxLayout;
    head->setSpacing(AppSpacing::s8);
    head->addWidget(icon_);
    head->addWidget(headline_, 1);
    column->addLayout(head);
    column->addWidget(line_);
    setChild(body);
}

// The trend selects only the icon and its colour; both texts are shown as they come. Each case
// sets icon and colour together, so nothing is left over from an earlier trend.
void GrowthCard::setGrowth(const Growth& growth)
{
    switch (growth.trend) {
    case Growth::Trend::flat:
        icon_->setIcon(AppIcon("trending_flat"));
        icon_->setColor(AppColors::muted);
        break;
    case Growth::Trend::up:
        icon_->setIcon(AppIcon("trending_up"));
        icon_->setColor(AppColors::success);
        break;
    case Growth::Trend::down:
        icon_->setIcon(AppIcon("trending_down"));
        icon_->setColor(AppColors::danger);
        break;
    }
    headline_->setText(growth.headline);
    line_->setText(growth.line);
}

}  // namespace insights
