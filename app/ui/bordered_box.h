#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

// The kit's boxes: a fill with a 1 px border drawn inside `rect` (on the half pixel, so it stays
// sharp), corners rounded by `radius`. Leaves the painter antialiased with that pen and brush.
inline void paintBorderedBox(QPainter& painter, const QRect& rect, const QBrush& fill, const QColor& border,
                             qreal radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
