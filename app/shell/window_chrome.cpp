/*
 * Gives the main window its own frame. initWindowChrome prepares the hidden window and turns the
 * custom frame on, windowChromeBuilder wraps the content, and showWindowWithContent paints it once
 * and shows the window. The flag is read when a widget is wrapped or made a drag handle, so it
 * must be on before the interface is built; changing it later leaves existing widgets as they are.
 * Drags and double-clicks reach the window manager through a DragFilter.
 */
#include "shell/window_chrome.h"

#include "platform/screen_info.h"
#include "platform/window_manager.h"
#include "shell/window_chrome_controls.h"
#include "ui/overlay_layer.h"
#include "ui/tokens/app_colors.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

bool customChrome = false;

// Presses that no control of the area took, moved past the drag distance, drag the window.
class DragFilter final : public QObject {
public:
    // Being a child of the area it watches, the filter is deleted with it, so area_ needs no null
    // check.
    explicit DragFilter(QWidget* area) : QObject(area), area_(area) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != area_)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                pressGlobal_ = mouse->globalPosition().toPoint();
                pressed_ = true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The Manhattan length adds both axes: with a drag distance of 10, a move of 6 right
            // and 4 down starts the drag, 6 and 3 does not.
            if (pressed_ && (mouse->buttons() & Qt::LeftButton) &&
                (mouse->globalPosition().toPoint() - pressGlobal_).manhattanLength() >=
                    QApplication::startDragDistance()) {
                // Cleared first, so further moves of the same press do not start the drag again.
                pressed_ = false;
                platform::windowManager().startDragging();
            }
            break;
        }
        case QEvent::MouseButtonRelease: pressed_ = false; break;
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                pressed_ = false;
                toggleMaximize();
                // Qt sends the second press of a double-click as this event; taking it here keeps
                // it from the area's own handlers.
                return true;
            }
            break;
        default: break;
        }
        return false;
    }

private:
    QWidget* area_;
    QPoint pressGlobal_;
    bool pressed_ = false;
};

// The child filling the window, with the drag strip and the caption buttons kept in the window's
// chrome tier, above the page and every overlay.
class ChromeFrame final : public QWidget {
public:
    explicit ChromeFrame(QWidget* child)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(child);
        strip_ = windowDragArea(new QWidget(this));
        strip_->setObjectName(QStringLiteral("windowDragStrip"));
        controls_ = new chrome_detail::WindowControls(this);
        controls_->setObjectName(QStringLiteral("windowControls"));
        attach();
    }

    // The pointers are null if the window deleted the pieces first; the deletes then do nothing.
    ~ChromeFrame() override
    {
        // They may live in the window rather than here.
        delete strip_.data();
        delete controls_.data();
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        // A new parent can mean another window, and so another layer to move the pieces to.
        case QEvent::ParentChange:
        case QEvent::Show: attach(); break;
        case QEvent::Resize: place(); break;
        default: break;
        }
        return QWidget::event(event);
    }

private:
    void attach()
    {
        OverlayLayer* layer = OverlayLayer::install(this);
        // Stopping at the layer already in use also keeps the resize connection below from being
        // made twice.
        if (!layer || layer == layer_)
            return;
        if (layer_)
            disconnect(layer_, nullptr, this, nullptr);
        layer_ = layer;
        for (QWidget* piece : {strip_.data(), static_cast<QWidget*>(controls_.data())}) {
            if (piece->parentWidget() != layer->window())
                piece->setParent(layer->window());
            // Needed after setParent, which hides the widget it moves.
            piece->show();
            layer->addChrome(piece);
        }
        layer->setCaptionInset(kWindowControlsInset);
        connect(layer, &OverlayLayer::windowResized, this, [this] { place(); });
        place();
    }

    void place()
    {
        // The geometry is in the coordinates of the pieces' parent: the layer's window, or this
        // frame while it has no layer.
        QWidget* host = layer_ ? layer_->window() : this;
        const int width = host->width();
        // In a window 1280 pixels wide the strip covers 0 to 1140 and the buttons, 138 wide, start
        // at 1142. Below 140 pixels the strip's width stays 0.
        strip_->setGeometry(0, 0, std::max(0, width - kWindowControlsInset), kDragStripHeight);
        const QSize controls = controls_->sizeHint();
        controls_->setGeometry(width - controls.width(), 0, controls.width(), controls.height());
    }

    QPointer<QWidget> strip_;
    QPointer<chrome_detail::WindowControls> controls_;
    QPointer<OverlayLayer> layer_;
};

}  // namespace

bool useCustomChrome()
{
    return customChrome;
}

void setUseCustomChrome(bool on)
{
    customChrome = on;
}

QSize minimumWindowSize(const QRect& available)
{
    return available.isEmpty() ? kMinimumWindowSize : kMinimumWindowSize.boundedTo(available.size());
}

QRect firstWindowFrame(const QRect& available)
{
    if (available.isEmpty())
        return QRect(QPoint(), kFirstWindowSize);
    // Both sizes are already cut to the area, so the larger of them still fits: an area of 1024 by
    // 600 gives exactly 1024 by 600, with no offset.
    const QSize size = kFirstWindowSize.boundedTo(available.size()).expandedTo(minimumWindowSize(available));
    const QPoint offset((available.width() - size.width()) / 2, (available.height() - size.height()) / 2);
    // The area's corner is added because a screen need not start at 0, 0; a second one may begin
    // at x 1920.
    return QRect(available.topLeft() + QPoint(std::max(0, offset.x()), std::max(0, offset.y())), size);
}

QCoro::Task<> initWindowChrome()
{
    // Held as a shared pointer in the coroutine, so the manager lives through both awaits.
    const std::shared_ptr<platform::WindowManager> manager = platform::windowManagerHandle();
    co_await manager->ensureInitialized();
    setUseCustomChrome(true);

    platform::WindowOptions options;
    options.titleBarStyle = platform::TitleBarStyle::hidden;
    options.windowButtonVisibility = true;
    options.backgroundColor = AppColors::white;
    options.title = QStringLiteral("Mintora");
    const QRect bounds = manager->bounds();
    const platform::Display display = platform::screenInfo().displayNearest(bounds.center());
    options.minimumSize = minimumWindowSize(display.availableGeometry);
    if (display.availableGeometry.isEmpty()) {
        options.size = kFirstWindowSize;
        options.center = true;
    } else {
        const QRect frame = firstWindowFrame(display.availableGeometry);
        options.size = frame.size();
        options.position = frame.topLeft();
    }
    co_await manager->waitUntilReadyToShow(options);
}

void showWindowWithContent(QWidget* content)
{
    if (content && !content->isVisible()) {
        // The first frame, drawn off screen while the window is hidden: laid out at the size
        // the window shows with, so what appears is the content, painted. Every widget paints,
        // so its fonts, texts and images are ready, into a single pixel: a frame of the window's
        // size would be thrown away, and its fresh memory cost more than the painting.
        if (QLayout* layout = content->window()->layout())
            layout->activate();
        QImage frame(1, 1, QImage::Format_ARGB32_Premultiplied);
        content->render(&frame);
    }
    platform::WindowManager& manager = platform::windowManager();
    manager.show();
    manager.focus();
}

QWidget* windowChromeBuilder(QWidget* child)
{
    // An empty widget stands in for null, so the result is never null.
    if (!child)
        child = new QWidget;
    if (!useCustomChrome())
        return child;
    return new ChromeFrame(child);
}

QWidget* windowDragArea(QWidget* child)
{
    if (!child || !useCustomChrome())
        return child;
    // Each call adds another filter, so call this once per widget; two filters would each start a
    // drag.
    child->installEventFilter(new DragFilter(child));
    return child;
}

int windowControlsInset()
{
    return useCustomChrome() ? kWindowControlsInset : 0;
}

void toggleMaximize()
{
    platform::WindowManager& manager = platform::windowManager();
    // Asks the manager for the state at each call instead of keeping a copy, so the double-click
    // and the caption button cannot disagree.
    if (manager.isMaximized())
        manager.unmaximize();
    else
        manager.maximize();
}
