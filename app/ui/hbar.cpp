/*
 * Paints a line of text over a track whose fill eases from an earlier fraction to the current one.
 * setData() keeps the earlier fraction in from_ and restarts tween_; paintEvent() then mixes from_
 * with fillFraction() by the tween's progress. The size hints and trackRect() share lineHeight(),
 * so the space asked for matches what is drawn.
 */
#include "ui/hbar.h"

#include "ui/kit_tr.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kGap = 5;
constexpr qreal kTrack = 7;
// More than half the track's 7 pixels; Qt limits the radius to 3.5, which makes the ends half
// circles.
constexpr qreal kRadius = 4;
constexpr qreal kTextGap = 8;

qreal lineHeight()
{
    return QFontMetricsF(AppText::bodyStrong().font()).height();
}

}  // namespace

HBar::HBar(const UiText& label, double value, double max, const QString& valueText, const QColor& color,
           QWidget* parent)
    : QWidget(parent), label_(label), value_(value), max_(max), valueText_(valueText), color_(color), tween_(this)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both ends of the easing start equal, so a new bar has no earlier fill to move from.
    from_ = fillFraction();
    kit::onLanguageChanged(this, [this] { update(); });
}

void HBar::setData(const UiText& label, double value, double max, const QString& valueText)
{
    // Read before the fields change, since fillFraction() computes from them.
    const double before = fillFraction();
    const bool sameFill = value == value_ && max == max_;
    label_ = label;
    value_ = value;
    max_ = max;
    valueText_ = valueText;
    // A change of text alone repaints without restarting the easing.
    if (sameFill) {
        update();
        return;
    }
    from_ = before;
    tween_.restart();
}

double HBar::fillFraction() const
{
    // Written as a negation so that a NaN max is refused too. Otherwise 30 of 40 gives 0.75, and a
    // negative value 0.
    if (!(max_ > 0) || !std::isfinite(value_) || !std::isfinite(max_))
        return 0;
    return std::clamp(value_ / max_, 0.0, 1.0);
}

QRectF HBar::trackRect() const
{
    return QRectF(0, lineHeight() + kGap, width(), kTrack);
}

QSize HBar::sizeHint() const
{
    return QSize(240, int(std::ceil(lineHeight() + kGap + kTrack)));
}

QSize HBar::minimumSizeHint() const
{
    return QSize(80, sizeHint().height());
}

void HBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const TextStyle style = AppText::bodyStrong();
    const QFont font = style.font();
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(style.color);
    const qreal line = lineHeight();
    const qreal valueWidth = fm.horizontalAdvance(valueText_);
    p.drawText(QRectF(width() - valueWidth, 0, valueWidth, line), Qt::AlignRight | Qt::AlignVCenter, valueText_);
    // The value keeps its full width and the label gets the rest: 240 wide with a 60 wide value
    // leaves 172.
    const qreal labelWidth = std::max<qreal>(0, width() - valueWidth - kTextGap);
    p.drawText(QRectF(0, 0, labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(label_.shown(), Qt::ElideRight, labelWidth));

    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    QPainterPath shape;
    shape.addRoundedRect(track, kRadius, kRadius);
    p.fillPath(shape, AppColors::surfaceMuted);
    const qreal fraction = ChartTween::between(from_, fillFraction(), tween_.progress());
    if (fraction <= 0)
        return;
    // The clip rounds the plain rectangle's outer ends to the track's shape.
    p.setClipPath(shape);
    p.fillRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()), color_);
}
