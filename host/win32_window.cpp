#include "win32_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace host {

// The top-level widget: hands every event to its window object first.
class Win32Window::Frame final : public QWidget {
public:
    explicit Frame(Win32Window* owner) : owner_(owner) {}
    Win32Window* owner_;

protected:
    bool event(QEvent* event) override
    {
        if (owner_ && owner_->handleMessage(event))
            return true;
        return QWidget::event(event);
    }
};

Win32Window::Win32Window() = default;

Win32Window::~Win32Window()
{
    destroyWindow();
}

bool Win32Window::createWindow(const QString& title, QPoint origin, QSize size)
{
    destroyWindow();
    auto* frame = new Frame(this);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->setWindowTitle(title);
    frame->setGeometry(QRect(origin, size));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    window_ = frame;
    return onCreated();
}

bool Win32Window::showWindow()
{
    if (!window_)
        return false;
    const bool was = window_->isVisible();
    window_->show();
    return was;
}

void Win32Window::destroyWindow()
{
    onDestroying();
    if (window_) {
        static_cast<Frame*>(window_.data())->owner_ = nullptr;
        delete window_.data();
    }
    window_ = nullptr;
}

void Win32Window::embedContentView(QWidget* content)
{
    if (!window_ || !content)
        return;
    content_ = content;
    window_->layout()->addWidget(content);
    content->setFocus();
}

QRect Win32Window::clientArea() const
{
    return window_ ? window_->rect() : QRect();
}

bool Win32Window::handleMessage(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        if (quitWhenClosed_)
            QCoreApplication::exit(0);
        return false;
    case QEvent::WindowActivate:
        // Qt gives the focus back to the widget that had it when the window was left, or to the
        // one the activating click chose, in the content or in an overlay the application keeps
        // above it in this window; the content takes it only when nothing in the window holds
        // it (the first activation).
        if (content_ && window_) {
            QWidget* focused = window_->focusWidget();
            if (!focused || focused == window_)
                content_->setFocus();
        }
        return false;
    default: return false;
    }
}

}  // namespace host
