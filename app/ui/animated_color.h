#pragma once

#include <QColor>
#include <QVariantAnimation>

#include <chrono>

class QWidget;

// A colour that eases to each new target over a short time, repainting its widget as it goes.
// `target()` is the settled value; `current()` is what to paint now.
class AnimatedColor {
public:
    AnimatedColor(QWidget* widget, std::chrono::milliseconds duration);
    ~AnimatedColor();
    AnimatedColor(const AnimatedColor&) = delete;
    AnimatedColor& operator=(const AnimatedColor&) = delete;

    void setTarget(const QColor& target);
    // Jumps to the target without easing (first paint, hidden widgets).
    void snapTo(const QColor& target);
    QColor target() const { return target_; }
    QColor current() const;

    // How many colours are easing now, in all widgets: a test waits for none before it compares
    // what the kit draws.
    static int easing();

private:
    QWidget* widget_;
    QVariantAnimation animation_;
    QColor target_;
    bool initialised_ = false;
};
