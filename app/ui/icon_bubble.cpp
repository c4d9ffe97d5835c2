/*
 * Draws a tinted circle with an icon centred on it, in a widget fixed to the circle's size.
 */
#include "ui/icon_bubble.h"

#include <QPainter>

#include <cmath>

IconBubble::IconBubble(AppIcon icon, QColor color, qreal size, QWidget* parent)
    : QWidget(parent), icon_(icon), color_(color), size_(size)
{
    setFixedSize(sizeHint());
}

QSize IconBubble::sizeHint() const
{
    // Rounded up so a fractional circle is not cut: 22.5 gets a 23 pixel widget.
    const int side = int(std::ceil(size_));
    return QSize(side, side);
}

void IconBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_;
    fill.setAlphaF(0.12 * color_.alphaF());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF circle(0, 0, size_, size_);
    painter.drawEllipse(circle);
    icons::paint(painter, circle, icon_, size_ / 2, color_);
}
