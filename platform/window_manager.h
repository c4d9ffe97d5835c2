#pragma once

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

enum class TitleBarStyle { normal, hidden };

// What the application asks of its main window once the window is ready.
struct WindowOptions {
    TitleBarStyle titleBarStyle = TitleBarStyle::normal;
    bool windowButtonVisibility = true;  // only where the system draws buttons in a hidden title bar
    std::optional<QSize> size;
    std::optional<QPoint> position;  // wins over `center`
    bool center = false;  // on the available area of the window's screen
    std::optional<QSize> minimumSize;
    std::optional<QColor> backgroundColor;
    std::optional<QString> title;
};

// The frameless main window's manager: size, limits, position, caption actions and maximise events.
class WindowManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WindowManager() override = default;

    virtual QCoro::Task<> ensureInitialized() = 0;
    // Brings the window into its normal state, applies `options` and completes when they hold.
    virtual QCoro::Task<> waitUntilReadyToShow(WindowOptions options) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    // Moves the window with the pointer until the button is released (call on a press and move).
    virtual void startDragging() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMaximized() const = 0;
    virtual void minimize() = 0;
    virtual void close() = 0;
    // The window's frame in logical pixels (empty when there is no window).
    virtual QRect bounds() const = 0;

signals:
    void maximized();
    void unmaximized();
};

WindowManager& windowManager();
std::shared_ptr<WindowManager> windowManagerHandle();
// Installs the window manager; with none installed, a QtWindowManager without a window (its
// actions do nothing) answers.
void setWindowManager(std::shared_ptr<WindowManager> manager);

}  // namespace platform
