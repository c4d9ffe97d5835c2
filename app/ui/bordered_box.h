#pragma once

#include "ui/tokens/app_colors.h"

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

// The kit's focus outline for a control whose own look gives none: 2 px of the brand colour
// drawn inside `rect`, corners rounded by `radius`. Leaves the painter antialiased with that pen
// and no brush.
inline void paintFocusOutline(QPainter& painter, const QRect& rect, qreal radius)
{
    constexpr qreal width = 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::brand, width));
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2;
    painter.drawRoundedRect(QRectF(rect).adjusted(half, half, -half, -half), radius - half, radius - half);
}
