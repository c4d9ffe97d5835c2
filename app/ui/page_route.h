#pragma once

#include "ui/overlay_outcome.h"
#include "ui/overlay_route.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class OverlayLayer;

// A full page over everything the window shows, fading in and out: a form that needs the whole
// window (the invoice editor). Routes opened later (pickers, dialogs, confirmations) lie above
// it, toasts and the window chrome stay on top. There is nothing to click away and Esc does
// nothing: the page closes itself (closeOverlay). A page with a top bar makes it the window's
// drag area and keeps the caption buttons' room free itself; the shell knows both.
class PageRoute : public OverlayRoute {
    Q_OBJECT
public:
    PageRoute(OverlayLayer* layer, QWidget* page);

    QWidget* page() const { return page_; }

protected:
    void layoutContent(qreal progress) override;
    QRect contentRect() const override { return rect(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* page_;
    QGraphicsOpacityEffect* fade_ = nullptr;
};

// Opens `page` as a full page over the window of `context`; the page belongs to the route from
// now on. The outcome is null (and the page deleted) when `context` is in no window.
std::shared_ptr<OverlayOutcome> openPageRoute(QWidget* context, QWidget* page);

// Completes with the value the page was closed with; none when it closed without one.
template <typename T>
QCoro::Task<std::optional<T>> showPage(QWidget* context, QWidget* page)
{
    auto outcome = openPageRoute(context, page);
    if (!outcome)
        co_return std::nullopt;
    co_return overlayValue<T>(co_await waitFor(outcome));
}
