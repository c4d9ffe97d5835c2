#include "ui/page_route.h"

#include "ui/accessibility.h"
#include "ui/overlay_layer.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"

#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>

namespace {

// A page as assistive technology reads it: a modal dialog named as its page names itself, holding
// the page alone. The barrier every route keeps (it leaves the window beneath out of what is read)
// is no part of it: a page has nothing to click away, and its barrier pressed would close it
// unsaved.
class PageRouteAccessible final : public QAccessibleWidget {
public:
    explicit PageRouteAccessible(PageRoute* route) : QAccessibleWidget(route, QAccessible::Dialog) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            QAccessibleInterface* page = child(0);
            return page ? page->text(QAccessible::Name) : QString();
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(static_cast<PageRoute*>(widget())->page()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == static_cast<PageRoute*>(widget())->page() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* page = child(0);
        return page && page->rect().contains(x, y) ? page : nullptr;
    }
};

QAccessibleInterface* makePageRouteAccessible(QWidget* route)
{
    return new PageRouteAccessible(static_cast<PageRoute*>(route));
}

}  // namespace

// The barrier is kept for what it leaves out of the window's reading; it is never read itself.
PageRoute::PageRoute(OverlayLayer* layer, QWidget* page)
    : OverlayRoute(layer,
                   Look{AppColors::transparent, QStringLiteral("Page"), AppDurations::dialog, QEasingCurve::OutQuad}),
      page_(page)
{
    static const bool readable = [] {
        accessibility::registerMaker("PageRoute", makePageRouteAccessible);
        return true;
    }();
    Q_UNUSED(readable);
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
