/*
 * Fits one panel into an overlay that covers the window, fades it and paints its shadow. The base
 * route calls layoutContent() on opening, on each animation step and on a resize, and that sets
 * the rectangle from placement() on the panel. contentRect() and the shadow read the panel's
 * geometry back, so clicks and painting follow the last layout.
 */
#include "ui/overlay_panel.h"

#include "ui/overlay_layer.h"
#include "ui/tokens/app_durations.h"
#include "ui/tokens/app_elevation.h"

#include <QGraphicsOpacityEffect>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>

OverlayRoute::Look dialogLook(const QString& barrierLabel)
{
    return {AppScrim::barrier, barrierLabel, AppDurations::dialog, QEasingCurve::OutQuad};
}

OverlayRoute::Look menuLook()
{
    return {AppColors::transparent, QStringLiteral("Dismiss"), AppDurations::menu, QEasingCurve::OutQuad};
}

PanelRoute::PanelRoute(OverlayLayer* layer, Look look, Frame frame, QWidget* panel)
    : OverlayRoute(layer, std::move(look)), frame_(frame), panel_(panel)
{
    panel_->setParent(this);
    panel_->setAutoFillBackground(false);
}

void PanelRoute::anchorUnder(const QRect& anchor, int gap)
{
    anchor_ = anchor;
    anchorGap_ = gap;
    layoutContent(progress());
}

QRect PanelRoute::placement() const
{
    const QRect area = rect().adjusted(frame_.margin, frame_.margin, -frame_.margin, -frame_.margin);
    if (anchor_) {
        const int width = anchor_->width();
        const int wanted =
            std::min(panel_->hasHeightForWidth() ? panel_->heightForWidth(width) : panel_->sizeHint().height(),
                     frame_.maxHeight);
        // QRect::bottom() is the last row inside the anchor, hence the + 1: top 100, height 40 and
        // a gap of 4 give bottom() 139 and a panel that starts at 144.
        const int below = anchor_->bottom() + 1 + anchorGap_;
        const int roomBelow = qMax(0, rect().bottom() - frame_.margin - below);
        const int roomAbove = qMax(0, anchor_->top() - anchorGap_ - frame_.margin);
        // Under the anchor; above it only when the menu would not fit below and fits better there.
        if (roomBelow < wanted && roomAbove > roomBelow) {
            const int height = qMin(wanted, roomAbove);
            return QRect(anchor_->left(), anchor_->top() - anchorGap_ - height, width, height);
        }
        return QRect(anchor_->left(), below, width, qMin(wanted, roomBelow));
    }
    const int width = qMin(frame_.width, area.width());
    // Asked for the width already cut to the window, since wrapped content grows taller as it
    // narrows: a 420 frame with margin 32 in a 400 wide window gets 336.
    const int wanted = panel_->hasHeightForWidth() ? panel_->heightForWidth(width) : panel_->sizeHint().height();
    const int height = std::min({wanted, frame_.maxHeight, area.height()});
    return QRect(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width, height);
}

QRect PanelRoute::contentRect() const
{
    return panel_->geometry();
}

void PanelRoute::layoutContent(qreal progress)
{
    panel_->setGeometry(placement());
    if (progress < 1.0) {
        if (!fade_) {
            fade_ = new QGraphicsOpacityEffect(panel_);
            panel_->setGraphicsEffect(fade_);
        }
        fade_->setOpacity(qBound(0.0, progress, 1.0));
    } else if (fade_) {
        // Fully shown: drawn directly, without the effect's offscreen pass.
        panel_->setGraphicsEffect(nullptr);
        // The panel owned the effect and the call above deleted it; the null makes the exit fade
        // create a new one.
        fade_ = nullptr;
    }
    update();
}

void PanelRoute::paintUnderContent(QPainter& painter)
{
    if (frame_.elevation <= 0)
        return;
    const QRectF box = panel_->geometry();
    // The rectangles overlap, so the shadow deepens towards the panel: elevation 8 gives 4 steps
    // with factors 0.4, 0.3, 0.2 and 0.1. Elevation 1 gives no steps, so the loop never divides by
    // zero.
    const int steps = frame_.elevation / 2;
    for (int i = 1; i <= steps; ++i) {
        QColor shadow = AppElevation::shadow;
        shadow.setAlphaF(AppElevation::shadow.alphaF() * progress() * (1.0 - qreal(i) / (steps + 1)) / steps * 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        const qreal grow = i;
        // Each step also slides down by half its growth: step 4 reaches 2 pixels above the panel
        // and 6 below it.
        painter.drawRoundedRect(box.adjusted(-grow, -grow + i / 2.0, grow, grow + i / 2.0), frame_.radius + grow,
                                frame_.radius + grow);
    }
}
