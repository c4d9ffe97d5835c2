/*
 * Paints a ring behind two labels stacked in the middle of a fixed square. The labels are child
 * widgets that draw themselves; paintEvent() draws only the track and the arc, taking its fraction
 * from shownFraction(), and the setters for value and colour ask for a repaint when something
 * changed.
 */
#include "ui/gauge_ring.h"

#include "ui/fields/field_style.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kStroke = 0.09;  // of the painted width
constexpr qreal kCenterText = 0.26;  // font size, of the gauge's size

}  // namespace

GaugeRing::GaugeRing(double value, const UiText& centerText, const UiText& caption, int size, const QColor& color,
                     QWidget* parent)
    : QWidget(parent), value_(value), color_(color), center_(new Tr), caption_(new Tr(caption, AppText::caption()))
{
    setFixedSize(size, size);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    center_->setAlignment(Qt::AlignCenter);
    // Letter spacing −0.4 and line height 1.2, as the key figures.
    applyTextStyle(center_, TextStyle{size * kCenterText, 700, -0.4, 1.2, AppColors::ink});
    center_->setText(centerText);
    caption_->setAlignment(Qt::AlignCenter);
    column->addWidget(center_);
    column->addWidget(caption_);
    column->addStretch(1);
}

void GaugeRing::setValue(double value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
}

void GaugeRing::setCenterText(const UiText& text)
{
    center_->setText(text);
}

void GaugeRing::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

double GaugeRing::shownFraction() const
{
    // The finite test comes first because clamp would pass NaN through; infinity also counts as 0,
    // not as a full ring.
    return std::isfinite(value_) ? std::clamp(value_, 0.0, 1.0) : 0.0;
}

void GaugeRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = width() * kStroke;
    // A pen is centred on its path, so the ring moves in by half the stroke to stay inside the
    // widget: at width 100 the stroke is 9 and the inset 4.5.
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(AppColors::surfaceMuted, stroke));
    p.drawEllipse(ring);
    const double fraction = shownFraction();
    // Stops here since round caps would leave a dot even for an empty arc.
    if (fraction <= 0)
        return;
    QPen arc(color_, stroke);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    if (fraction >= 1) {
        p.drawEllipse(ring);
        return;
    }
    // Qt counts angles counter-clockwise from three o'clock in 1/16 degree.
    p.drawArc(ring, 90 * 16, -int(std::round(fraction * 360 * 16)));
}
