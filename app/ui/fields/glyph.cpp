/*
 * Paints one icon in a given size and colour, and repaints when the icon or colour changes.
 */
#include "ui/fields/glyph.h"

#include <QPainter>
#include <QtMath>

Glyph::Glyph(AppIcon icon, qreal pixelSize, QColor color, QWidget* parent)
    : QWidget(parent), icon_(icon), size_(pixelSize), color_(color)
{
    icons::ensureLoaded();
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(sizeHint());
}

void Glyph::setIcon(AppIcon icon)
{
    icon_ = icon;
    update();
}

void Glyph::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QSize Glyph::sizeHint() const
{
    // Rounded up so a fractional size still fits: 13.5 gives a box of 14 by 14.
    const int side = qCeil(size_);
    return {side, side};
}

void Glyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    icons::paint(painter, QRectF(rect()), icon_, size_, color_);
}
