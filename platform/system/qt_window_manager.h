#pragma once

#include "platform/window_manager.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace platform {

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

}  // namespace platform
