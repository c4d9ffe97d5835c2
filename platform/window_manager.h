#pragma once

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>

class QWidget;
class QWindow;

namespace platform {

enum class TitleBarStyle { normal, hidden };

// What the application asks of its main window once the window is ready.
struct WindowOptions {
    TitleBarStyle titleBarStyle = TitleBarStyle::normal;
    bool windowButtonVisibility = true;  // only where the system draws buttons in a hidden title bar
    std::optional<QSize> size;
    std::optional<QPoint> position;  // wins over `center`
    bool center = false;             // on the available area of the window's screen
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

// The real window manager over one top-level widget. Hides the title bar by going frameless, but
// keeps resizable edges of its own; where the window system refuses a system move or resize (no
// window manager, as under Xvfb) the window moves and resizes itself.
class QtWindowManager final : public WindowManager {
    Q_OBJECT
public:
    explicit QtWindowManager(QWidget* window = nullptr, QObject* parent = nullptr);
    ~QtWindowManager() override;

    void setWindow(QWidget* window);
    QWidget* window() const { return window_; }

    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> waitUntilReadyToShow(WindowOptions options) override;
    void show() override;
    void focus() override;
    void startDragging() override;
    void maximize() override;
    void unmaximize() override;
    bool isMaximized() const override;
    void minimize() override;
    void close() override;
    QRect bounds() const override;

    // Width of the band along the frame that resizes the window.
    static constexpr int resizeBorder = 5;
    // The edges under `pos` (window coordinates) that a press would resize; none when maximised.
    Qt::Edges edgesAt(QPoint pos) const;
    bool isSelfMoving() const { return selfMove_.has_value(); }
    bool isSelfResizing() const { return selfResize_.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWindow* handle);
    void applyOptions(const WindowOptions& options);
    bool handleMouse(QEvent* event);

    struct SelfMove {
        QPoint pressGlobal;
        QPoint startPos;
    };
    struct SelfResize {
        Qt::Edges edges;
        QPoint pressGlobal;
        QRect startGeometry;
    };

    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    bool frameless_ = false;
    bool wasMaximized_ = false;
    bool edgeCursor_ = false;
    std::optional<SelfMove> selfMove_;
    std::optional<SelfResize> selfResize_;
    std::optional<QPoint> lastGlobal_;
};

WindowManager& windowManager();
std::shared_ptr<WindowManager> windowManagerHandle();
// Installs the window manager; with none installed, a QtWindowManager without a window (its
// actions do nothing) answers.
void setWindowManager(std::shared_ptr<WindowManager> manager);

}  // namespace platform
