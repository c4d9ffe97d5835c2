/*
 * Keeps a window's overlays stacked above its page and the keyboard focus inside the topmost open
 * route, and resumes the caller waiting on an outcome. The layer is a direct child of its window
 * and filters that window's events: a resize refits the routes, and an added child schedules a
 * restack. Focus changes schedule a focus check while a route is open. Both jobs wait for the
 * event loop, and a pending flag folds repeated requests into one.
 */
#include "ui/overlay_layer.h"

#include "core/stall_watch.h"
#include "ui/focus_rule.h"
#include "ui/overlay_outcome.h"
#include "ui/overlay_route.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

// The first call wins; later ones leave value_ untouched. The value is stored before the waiter is
// queued, so the resumed caller finds it, and the exchange empties waiter_ so that it is resumed
// at most once.
void OverlayOutcome::complete(std::any value)
{
    if (done_)
        return;
    done_ = true;
    value_ = std::move(value);
    if (auto waiter = std::exchange(waiter_, {})) {
        // Queued on the application object: it outlives every window, and the caller's
        // continuation must not run inside the close that completed it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

OverlayLayer::OverlayLayer(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
    focus_rule::trackInput();
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (hasOpenRoute())
            scheduleFocusCheck();
    });
}

// Accepts any widget and resolves it to its top-level window. Repeated calls return the existing
// layer, so a window does not collect several event filters.
OverlayLayer* OverlayLayer::install(QWidget* window)
{
    if (!window)
        return nullptr;
    window = window->window();
    if (auto* existing = window->findChild<OverlayLayer*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new OverlayLayer(window);
}

OverlayLayer* OverlayLayer::of(const QWidget* context)
{
    if (!context)
        return nullptr;
    // Looks at direct children only, so the layer of a child window is not mistaken for this
    // one's. Gives null when none was installed.
    return context->window()->findChild<OverlayLayer*>(QString(), Qt::FindDirectChildrenOnly);
}

// Keeps the order of adding, so the last element is the topmost. Routes that are closing are left
// out here, though restack still raises them.
QList<OverlayRoute*> OverlayLayer::openRoutes() const
{
    QList<OverlayRoute*> open;
    for (const auto& route : routes_) {
        if (route && !route->isClosing())
            open.append(route);
    }
    return open;
}

void OverlayLayer::addRoute(OverlayRoute* route)
{
    routes_.removeAll(nullptr);
    routes_.append(route);
    // Sized at once, because the event filter only handles later resizes.
    route->setGeometry(window_->rect());
    restack();
}

void OverlayLayer::removeRoute(OverlayRoute* route)
{
    routes_.removeIf([route](const QPointer<OverlayRoute>& r) { return r.isNull() || r.data() == route; });
}

void OverlayLayer::addTopEntry(QWidget* entry)
{
    topEntries_.removeAll(nullptr);
    if (!topEntries_.contains(entry))
        topEntries_.append(entry);
    restack();
}

void OverlayLayer::addChrome(QWidget* chrome)
{
    chrome_.removeAll(nullptr);
    if (!chrome_.contains(chrome))
        chrome_.append(chrome);
    restack();
}

// Matches the registered widgets themselves, not their descendants, and does not search the
// chrome.
bool OverlayLayer::contains(const QWidget* entry) const
{
    if (!entry)
        return false;
    for (const auto& e : topEntries_) {
        if (e == entry)
            return true;
    }
    for (const auto& r : routes_) {
        if (r == entry)
            return true;
    }
    return false;
}

// Each raise puts a widget above its siblings, so the group raised last ends up on top: routes,
// then top entries, then chrome. Within a group the latest added wins.
void OverlayLayer::restack()
{
    restackPending_ = false;
    for (const auto& route : routes_) {
        if (route)
            route->raise();
    }
    for (const auto& entry : topEntries_) {
        if (entry)
            entry->raise();
    }
    for (const auto& chrome : chrome_) {
        if (chrome)
            chrome->raise();
    }
}

void OverlayLayer::scheduleRestack()
{
    if (restackPending_)
        return;
    restackPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct restack may have run in the meantime and cleared the flag; then there is
        // nothing left to do.
        if (restackPending_)
            restack();
    });
}

void OverlayLayer::scheduleFocusCheck()
{
    if (focusCheckPending_)
        return;
    focusCheckPending_ = true;
    // Later: a focused control that is being deleted or hidden hands the focus on first.
    QTimer::singleShot(0, this, [this] {
        focusCheckPending_ = false;
        checkFocus();
    });
}

void OverlayLayer::checkFocus()
{
    const QList<OverlayRoute*> open = openRoutes();
    if (open.isEmpty() || !window_->isActiveWindow())
        return;
    OverlayRoute* top = open.last();
    QWidget* focus = QApplication::focusWidget();
    // Focus may stay in the top route or in another window. With no focus at all, the check goes
    // on and enters the route.
    if (focus && (focus == top || top->isAncestorOf(focus) || focus->window() != window_))
        return;
    for (const auto& entry : topEntries_) {
        if (focus && entry && entry->isAncestorOf(focus))
            return;
    }
    focus_rule::enter(top);
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Resize:
            for (const auto& route : routes_) {
                if (route)
                    route->setGeometry(window_->rect());
            }
            emit windowResized(window_->rect());
            break;
        case QEvent::ChildAdded:
            // A widget the page adds later must not end up above the overlays.
            scheduleRestack();
            break;
        case QEvent::UpdateRequest: {
            // The window's repaint, marked for the stall watch: an overlay's entrance repaints
            // what lies under it as well.
            static bool repainting = false;
            // A repaint arriving during a marked one takes the ordinary path. The flag is static,
            // so it is shared by the layers of all windows.
            if (repainting)
                break;
            repainting = true;
            {
                const stall_watch::Scope watched("window repaint");
                // Called through QObject, where event is public; QWidget makes it protected.
                // Calling it directly also bypasses this filter.
                static_cast<QObject*>(window_)->event(event);
            }
            repainting = false;
            // The window has already handled the event above, so Qt must not deliver it a second
            // time.
            return true;
        }
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}
