/*
 * Drives one top-level widget and gives it resizable edges when it is frameless. The manager
 * filters events of two objects: the widget, for state and native handle changes, and its QWindow,
 * for the mouse. A press on an edge or a call to startDragging() first asks the window system to
 * take over; if it declines, selfResize_ or selfMove_ records the starting point and later mouse
 * moves in handleMouse() apply the distance from it. Whatever may create or replace the native
 * window must be followed by watch(), or mouse events are no longer seen.
 */
#include "platform/system/qt_window_manager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {
namespace {

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    // SizeFDiagCursor slopes from top left to bottom right, so these two corners share it.
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    // An empty set would also end up as the vertical cursor; handleMouse() asks only when an edge
    // was hit.
    return (left || right) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// The frame after dragging `edges` by `delta`, never below `minimum`; the opposite edges stay put.
QRect resized(QRect start, Qt::Edges edges, QPoint delta, QSize minimum)
{
    QRect r = start;
    // QRect::right() is left + width - 1, hence the + 1. With left 100, right 499 and a minimum
    // width of 300, the left edge stops at 499 + 1 - 300 = 200, and columns 200 to 499 are exactly
    // 300 wide.
    if (edges & Qt::LeftEdge)
        r.setLeft(std::min(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        r.setRight(std::max(start.right() + delta.x(), start.left() - 1 + minimum.width()));
    if (edges & Qt::TopEdge)
        r.setTop(std::min(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        r.setBottom(std::max(start.bottom() + delta.y(), start.top() - 1 + minimum.height()));
    return r;
}

}  // namespace

QtWindowManager::QtWindowManager(QWidget* window, QObject* parent) : WindowManager(parent)
{
    setWindow(window);
}

QtWindowManager::~QtWindowManager()
{
    // Override cursors form one stack for the whole application, so a cursor pushed here has to be
    // popped or it would outlive the manager.
    if (edgeCursor_)
        QGuiApplication::restoreOverrideCursor();
}

void QtWindowManager::setWindow(QWidget* window)
{
    if (window_)
        window_->removeEventFilter(this);
    if (handle_)
        handle_->removeEventFilter(this);
    window_ = window;
    // Cleared so that watch() installs the filter again even when the same window is set twice;
    // otherwise it would see an unchanged handle and return early.
    handle_ = nullptr;
    if (!window_)
        return;
    window_->installEventFilter(this);
    wasMaximized_ = window_->isMaximized();
    frameless_ = window_->windowFlags().testFlag(Qt::FramelessWindowHint);
    watch(window_->windowHandle());
}

void QtWindowManager::watch(QWindow* handle)
{
    // A widget may have no native window until it is shown, and may get a new one later, so this
    // is called repeatedly and must not install anything twice.
    if (handle == handle_)
        return;
    if (handle_)
        handle_->removeEventFilter(this);
    handle_ = handle;
    if (handle_)
        handle_->installEventFilter(this);
}

QCoro::Task<> QtWindowManager::ensureInitialized()
{
    co_return;
}

QCoro::Task<> QtWindowManager::waitUntilReadyToShow(WindowOptions options)
{
    if (!window_)
        co_return;
    // Clears just these three bits and keeps the others, before size and position are applied to
    // the normal window.
    window_->setWindowState(window_->windowState() &
                            ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    applyOptions(options);
    co_return;
}

void QtWindowManager::applyOptions(const WindowOptions& options)
{
    // Read before the flags change, because afterwards the window would count as hidden and not be
    // shown again.
    const bool wasVisible = window_->isVisible();
    if (options.titleBarStyle == TitleBarStyle::hidden && !frameless_) {
        // Changing the flags hides a shown window; it is shown again below.
        window_->setWindowFlag(Qt::FramelessWindowHint, true);
        frameless_ = true;
    }
    if (options.title)
        window_->setWindowTitle(*options.title);
    if (options.backgroundColor) {
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, *options.backgroundColor);
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
    }
    if (options.minimumSize)
        window_->setMinimumSize(*options.minimumSize);
    // The minimum is set first so that it limits this size: 800 x 600 with a minimum of 1000 x 500
    // becomes 1000 x 600.
    if (options.size)
        window_->resize(options.size->expandedTo(window_->minimumSize()));
    if (options.position) {
        window_->move(*options.position);
    } else if (options.center) {
        const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // Uses the size after the resize above. A 1000 x 600 window in a 1920 x 1040 area at
            // 0,0 goes to 460,220.
            const QRect area = screen->availableGeometry();
            const QSize size = window_->size();
            window_->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
        }
    }
    if (wasVisible && !window_->isVisible())
        window_->show();
    watch(window_->windowHandle());
}

void QtWindowManager::show()
{
    if (!window_)
        return;
    // Drops only the minimized bit, so a window that was maximized before comes back maximized.
    if (window_->isMinimized())
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    watch(window_->windowHandle());
}

void QtWindowManager::focus()
{
    if (!window_)
        return;
    window_->raise();
    window_->activateWindow();
}

void QtWindowManager::startDragging()
{
    if (!window_ || isMaximized())
        return;
    watch(window_->windowHandle());
    if (handle_ && handle_->startSystemMove())
        return;
    // The system declined, so mouse moves carry the window. The last position seen by
    // handleMouse() serves as the start, or the cursor's if no mouse event has come yet.
    selfMove_ = SelfMove{lastGlobal_.value_or(QCursor::pos()), window_->pos()};
}

void QtWindowManager::maximize()
{
    if (window_)
        window_->showMaximized();
}

void QtWindowManager::unmaximize()
{
    if (window_ && window_->isMaximized())
        window_->showNormal();
}

bool QtWindowManager::isMaximized() const
{
    return window_ && window_->isMaximized();
}

void QtWindowManager::minimize()
{
    if (window_)
        window_->showMinimized();
}

void QtWindowManager::close()
{
    if (window_)
        window_->close();
}

QRect QtWindowManager::bounds() const
{
    return window_ ? window_->frameGeometry() : QRect();
}

Qt::Edges QtWindowManager::edgesAt(QPoint pos) const
{
    Qt::Edges edges;
    if (!window_ || !frameless_ || window_->isMaximized() || window_->isFullScreen())
        return edges;
    const QSize size = window_->size();
    // For a width of 800, x from 0 to 4 is the left band and 795 to 799 the right one. A point in
    // two bands, such as x 797 and y 2, yields both edges and so a corner.
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= size.width() || pos.y() >= size.height())
        return edges;
    if (pos.x() < resizeBorder)
        edges |= Qt::LeftEdge;
    if (pos.x() >= size.width() - resizeBorder)
        edges |= Qt::RightEdge;
    if (pos.y() < resizeBorder)
        edges |= Qt::TopEdge;
    if (pos.y() >= size.height() - resizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

bool QtWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::WindowStateChange: {
            // This event also comes for minimizing and full screen, so the signals are sent only
            // when the maximized state really differs from the last one.
            const bool now = window_->isMaximized();
            if (now != wasMaximized_) {
                wasMaximized_ = now;
                if (now)
                    emit maximized();
                else
                    emit unmaximized();
            }
            break;
        }
        case QEvent::Show:
        case QEvent::WinIdChange: watch(window_->windowHandle()); break;
        default: break;
        }
        return false;
    }
    // The native window gets mouse input before the child widgets do, so the edge band works even
    // where a child covers it.
    if (watched == handle_)
        return handleMouse(event);
    return false;
}

bool QtWindowManager::handleMouse(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: break;
    case QEvent::Leave:
        // While the window resizes itself the pointer may run outside it, and the resize cursor
        // has to stay.
        if (edgeCursor_ && !selfResize_) {
            QGuiApplication::restoreOverrideCursor();
            edgeCursor_ = false;
        }
        return false;
    default: return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    const QPoint local = mouse->position().toPoint();
    lastGlobal_ = global;

    if (event->type() == QEvent::MouseButtonRelease) {
        selfMove_.reset();
        // The press that began a resize was withheld from the widgets, so its release is too. The
        // release after a move is passed on.
        if (selfResize_) {
            selfResize_.reset();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseMove) {
        if (selfResize_) {
            // Works from the starting geometry and the whole distance, not step by step, so after
            // hitting the minimum the edge meets the pointer again on the way back.
            window_->setGeometry(resized(selfResize_->startGeometry, selfResize_->edges,
                                         global - selfResize_->pressGlobal, window_->minimumSize()));
            return true;
        }
        if (selfMove_) {
            // The release may have gone elsewhere; a move without the left button ends the drag.
            if (!(mouse->buttons() & Qt::LeftButton)) {
                selfMove_.reset();
                return false;
            }
            window_->move(selfMove_->startPos + (global - selfMove_->pressGlobal));
            return false;
        }
        // The cursor hints at resizing only while no button is held. At most one override is
        // pushed, then changed in place and popped once, which keeps the stack balanced.
        const Qt::Edges edges = mouse->buttons() == Qt::NoButton ? edgesAt(local) : Qt::Edges();
        if (edges && !edgeCursor_) {
            QGuiApplication::setOverrideCursor(cursorFor(edges));
            edgeCursor_ = true;
        } else if (edges && edgeCursor_) {
            QGuiApplication::changeOverrideCursor(cursorFor(edges));
        } else if (!edges && edgeCursor_) {
            QGuiApplication::restoreOverrideCursor();
            edgeCursor_ = false;
        }
        return false;
    }
    // A press on the band along the frame resizes instead of reaching the widget below.
    if (mouse->button() != Qt::LeftButton)
        return false;
    const Qt::Edges edges = edgesAt(local);
    if (!edges)
        return false;
    // When the system takes the resize, no state is kept here. The press is consumed either way.
    if (!(handle_ && handle_->startSystemResize(edges)))
        selfResize_ = SelfResize{edges, global, window_->geometry()};
    return true;
}

}  // namespace platform
