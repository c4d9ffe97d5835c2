#pragma once

#include "ui/bordered_box.h"
#include "ui/interactive.h"
#include "ui/tokens/app_colors.h"

#include <QPainter>

#include <optional>

// How a pressable part that paints itself shows its states: a fill at rest, hovered and pressed,
// a 1 px border (another one while hovered), corner radius. The pointer changes the fill; the
// keyboard focus is always the kit's outline on top, so every such part shows its focus alike.
struct StateLook {
    QColor rest = AppColors::transparent;
    QColor hover = AppColors::hover;
    std::optional<QColor> press;  // none: as hovered
    QColor border = AppColors::transparent;
    std::optional<QColor> hoverBorder;  // none: as at rest
    qreal radius = 0;
};

// A part whose look the pointer does not change: only the focus outline.
inline StateLook focusOnlyLook(qreal radius)
{
    return StateLook{.hover = AppColors::transparent, .radius = radius};
}

// Paints `look` in `rect` for the states `part` reports now (all off while it is disabled).
// Leaves the painter antialiased.
inline void paintStateLook(QPainter& painter, const Interactive& part, const QRect& rect, const StateLook& look)
{
    QColor fill = look.rest;
    if (part.pressed())
        fill = look.press.value_or(look.hover);
    else if (part.hovered())
        fill = look.hover;
    const QColor border = part.hovered() && look.hoverBorder ? *look.hoverBorder : look.border;
    painter.setRenderHint(QPainter::Antialiasing);
    if (border.alpha() > 0) {
        paintBorderedBox(painter, rect, fill, border, look.radius);
    } else if (fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect), look.radius, look.radius);
    }
    if (part.focused())
        paintFocusOutline(painter, rect, look.radius);
}
