/*
 * Paints a rounded badge in the colours of its tone, with an icon or a dot before the label.
 * Measuring and painting share badgeFont(), leadWidth() and the insets, so a badge given its size
 * hint has room for its whole label. With less room the label is elided and its full text becomes
 * the tooltip.
 */
#include "ui/status_badge.h"

#include "ui/kit_tr.h"
#include "ui/plain_text.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int kInsetX = 8;
constexpr int kInsetY = 3;
constexpr qreal kIcon = 12;
constexpr qreal kDot = 6;

QFont badgeFont()
{
    return AppText::caption().withWeight(600).withSize(11.5).font();
}

}  // namespace

StatusBadge::StatusBadge(const UiText& label, BadgeTone tone, QWidget* parent)
    : QWidget(parent), label_(label), tone_(tone)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    kit::onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

void StatusBadge::setLabel(const UiText& label)
{
    label_ = label;
    refresh();
}

// The tone changes colours only, so a repaint is enough; the other setters can also change the
// size.
void StatusBadge::setTone(BadgeTone tone)
{
    tone_ = tone;
    update();
}

void StatusBadge::setIcon(std::optional<AppIcon> icon)
{
    icon_ = icon;
    updateGeometry();
    update();
}

void StatusBadge::setDot(bool dot)
{
    dot_ = dot;
    updateGeometry();
    update();
}

void StatusBadge::refresh()
{
    shown_ = label_.shown();
    updateGeometry();
    update();
}

// The mark and the gap after it: 12 + 4 = 16 for an icon, 6 + 6 = 12 for a dot. An icon wins over
// a dot, as it does in paintEvent().
qreal StatusBadge::leadWidth() const
{
    if (icon_)
        return kIcon + 4;
    if (dot_)
        return kDot + 6;
    return 0;
}

// With a dot and a label 40.3 wide: 16 + 12 + 40.3 = 68.3, rounded up to 69. The height is 6 +
// 15.525, rounded up to 22.
QSize StatusBadge::sizeHint() const
{
    const QFontMetricsF fm(badgeFont());
    const qreal lineHeight = 11.5 * 1.35;
    return QSize(int(std::ceil(2 * kInsetX + leadWidth() + fm.horizontalAdvance(shown_))),
                 int(std::ceil(2 * kInsetY + qMax(lineHeight, icon_ ? kIcon : 0))));
}

// Leaves the label out, so a layout may squeeze the badge down to its insets and mark.
QSize StatusBadge::minimumSizeHint() const
{
    return QSize(int(2 * kInsetX + leadWidth()), sizeHint().height());
}

void StatusBadge::paintEvent(QPaintEvent*)
{
    const BadgeToneColors colors = badgeToneColors(tone_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.fill);
    const QRectF box(rect());
    const qreal radius = qMin(AppRadius::pill, box.height() / 2);
    p.drawRoundedRect(box, radius, radius);

    qreal x = kInsetX;
    const qreal cy = box.height() / 2;
    if (icon_) {
        icons::paint(p, QRectF(x, cy - kIcon / 2, kIcon, kIcon), *icon_, kIcon, colors.foreground);
    } else if (dot_) {
        p.setBrush(colors.foreground);
        p.drawEllipse(QRectF(x, cy - kDot / 2, kDot, kDot));
    }
    x += leadWidth();
    const QFont font = badgeFont();
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(colors.foreground);
    // The room is what lies between the mark and the right inset, held at 0 when the badge is
    // narrower than both.
    const QString text = fm.elidedText(shown_, Qt::ElideRight, qMax<qreal>(0, width() - kInsetX - x));
    kit::tipWhenCut(this, shown_, text != shown_);
    p.drawText(QRectF(x, 0, width() - kInsetX - x + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               text);
}
