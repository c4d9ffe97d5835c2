/*
 * Declares a caption button that paints itself and the row that holds three of them. The row gives
 * each button its action as a callback, so a button needs no knowledge of the window manager.
 */
#pragma once

#include "ui/icons/app_icon.h"
#include "ui/interactive.h"

#include <QTimer>

#include <functional>
#include <memory>

namespace platform {
class WindowManager;
}

namespace chrome_detail {

// One caption button: an icon in a 46 by 38 box, its tooltip after the pointer rests 600 ms.
class CaptionButton final : public Interactive {
    Q_OBJECT
public:
    // These constants hide QWidget's width() and height() inside this class, so code here takes
    // its size from rect() instead.
    static constexpr int width = 46;
    static constexpr int height = 38;

    CaptionButton(AppIcon icon, QString tooltip, std::function<void()> onPressed, bool isClose, qreal iconSize,
                  QWidget* parent = nullptr);

    void setLook(AppIcon icon, QString tooltip, qreal iconSize);
    // The untranslated text; toolTip() holds the translated one.
    QString tooltipText() const { return tooltip_; }
    AppIcon icon() const { return icon_; }
    QColor fillColor() const;
    QColor glyphColor() const;

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshTooltip();

    AppIcon icon_;
    QString tooltip_;
    bool isClose_;
    qreal iconSize_;
    QTimer tooltipDelay_;
};

// Minimise, maximise or restore, close; follows the window's maximised state.
class WindowControls final : public QWidget {
    Q_OBJECT
public:
    explicit WindowControls(QWidget* parent = nullptr);

    bool maximized() const { return maximized_; }
    CaptionButton* minimizeButton() const { return minimize_; }
    CaptionButton* maximizeButton() const { return maximize_; }
    CaptionButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setMaximized(bool on);

    // Shared ownership keeps the manager alive for the buttons' callbacks.
    std::shared_ptr<platform::WindowManager> manager_;
    bool subscribed_ = false;
    // Stays false until the first show, when the window's real state is read.
    bool maximized_ = false;
    // The buttons are children of this row, and Qt deletes them with it.
    CaptionButton* minimize_;
    CaptionButton* maximize_;
    CaptionButton* close_;
};

}  // namespace chrome_detail
