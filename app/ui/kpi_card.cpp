/*
 * Lays out a key figure as one column handed to AppCard: a row of icon tile, label and arrow, then
 * the value, then the caption. GlyphBox draws both the tile and the arrow. The setters forward to
 * these child widgets, so the accent is read back from the tile and the card stores no colour of
 * its own.
 */
#include "ui/kpi_card.h"

#include "ui/icons/app_icon.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A fixed square that paints an icon over an optional rounded fill. A fill with zero alpha skips
// the rectangle, which is how the arrow is drawn bare.
class GlyphBox final : public QWidget {
public:
    GlyphBox(AppIcon icon, int side, int glyph, QColor color, QColor fill, qreal radius, QWidget* parent = nullptr)
        : QWidget(parent), icon_(icon), glyph_(glyph), color_(color), fill_(fill), radius_(radius)
    {
        setFixedSize(side, side);
    }

    QColor color() const { return color_; }
    void setColors(const QColor& color, const QColor& fill)
    {
        color_ = color;
        fill_ = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (fill_.alpha() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill_);
            p.drawRoundedRect(QRectF(rect()), radius_, radius_);
        }
        icons::paint(p, QRectF(rect()), icon_, glyph_, color_);
    }

private:
    AppIcon icon_;
    int glyph_;
    QColor color_;
    QColor fill_;
    qreal radius_;
};

}  // namespace

KpiCard::KpiCard(const UiText& label, const UiText& value, AppIcon icon, const QColor& accent, QWidget* parent)
    : AppCard(nullptr, QMargins(18, 18, 18, 18), parent),
      label_(new Tr(label, AppText::label().withColor(AppColors::muted))),
      value_(new Tr(value, AppText::kpi())),
      caption_(new Tr(UiText::asIs(QStringLiteral(" ")), AppText::caption())),
      arrow_(new GlyphBox(AppIcon("north_east"), 14, 14, AppColors::faint, Qt::transparent, 0))
{
    QColor tile = accent;
    tile.setAlphaF(0.10);
    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    glyph_ = new GlyphBox(icon, 28, 16, accent, tile, AppRadius::brSm);
    row->addWidget(glyph_);
    label_->setElideMode(Qt::ElideRight);
    row->addWidget(label_, 1);
    row->addWidget(arrow_);
    // An explicit hide survives the card being shown, so the arrow stays away until setOnTapped
    // shows it.
    arrow_->hide();
    // The tile, label and arrow have no parent until this call, which makes column their parent.
    v->addLayout(row);
    v->addSpacing(14);
    value_->setElideMode(Qt::ElideRight);
    v->addWidget(value_);
    v->addSpacing(6);
    caption_->setElideMode(Qt::ElideRight);
    v->addWidget(caption_);
    setChild(column);
}

void KpiCard::setValue(const UiText& value)
{
    value_->setText(value);
}

void KpiCard::setCaption(const UiText& caption)
{
    // A blank line keeps the card as tall as one with a caption.
    caption_->setText(caption.isEmpty() ? UiText::asIs(QStringLiteral(" ")) : caption);
}

void KpiCard::setAccent(const QColor& accent)
{
    QColor tile = accent;
    tile.setAlphaF(0.10);
    // glyph_ is held as a plain QWidget because GlyphBox is local to this file. The cast holds as
    // long as the constructor stores a GlyphBox there.
    static_cast<GlyphBox*>(glyph_)->setColors(accent, tile);
}

QColor KpiCard::accent() const
{
    return static_cast<GlyphBox*>(glyph_)->color();
}

void KpiCard::setOnTapped(std::function<void()> onTap)
{
    // Tested before the move below, which leaves onTap in an unspecified state. An empty function
    // hides the arrow again.
    arrow_->setVisible(static_cast<bool>(onTap));
    setOnTap(std::move(onTap));
}

bool KpiCard::showsArrow() const
{
    // isHidden tells the arrow's own setting, so the answer is right even before the card is on
    // screen, when isVisible would be false.
    return !arrow_->isHidden();
}
