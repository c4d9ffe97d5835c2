#include "ui/page_route.h"

#include "ui/overlay_layer.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>

PageRoute::PageRoute(OverlayLayer* layer, QWidget* page)
    : OverlayRoute(layer,
                   Look{AppColors::transparent, QStringLiteral("Page"), AppDurations::dialog, QEasingCurve::OutQuad}),
      page_(page)
{
    page_->setParent(this);
}

void PageRoute::layoutContent(qreal progress)
{
    page_->setGeometry(rect());
    if (progress < 1.0) {
        if (!fade_) {
            fade_ = new QGraphicsOpacityEffect(page_);
            page_->setGraphicsEffect(fade_);
        }
        fade_->setOpacity(qBound(0.0, progress, 1.0));
    } else if (fade_) {
        // Fully shown: drawn directly, without the effect's offscreen pass.
        page_->setGraphicsEffect(nullptr);
        fade_ = nullptr;
    }
}

void PageRoute::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close a page, and no key reaches the screen underneath.
    event->accept();
}

std::shared_ptr<OverlayOutcome> openPageRoute(QWidget* context, QWidget* page)
{
    OverlayLayer* layer = context ? OverlayLayer::install(context->window()) : nullptr;
    if (!layer) {
        delete page;
        return nullptr;
    }
    auto* route = new PageRoute(layer, page);
    route->open();
    return route->outcome();
}
