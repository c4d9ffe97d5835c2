/*
 * Eases a colour from what is on screen to a new target, repainting the widget on the way.
 * setTarget chooses between a jump and an animation, each animation step asks the widget to
 * update, and painting code reads current(). One counter shared by all instances follows the
 * running animations.
 */
#include "ui/animated_color.h"

#include <QWidget>

namespace {
int easingNow = 0;  // the window's thread only
}  // namespace

AnimatedColor::AnimatedColor(QWidget* widget, std::chrono::milliseconds duration) : widget_(widget)
{
    animation_.setDuration(int(duration.count()));
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(&animation_, &QVariantAnimation::valueChanged, widget, [widget] { widget->update(); });
    QObject::connect(&animation_, &QAbstractAnimation::stateChanged, &animation_,
                     [](QAbstractAnimation::State now, QAbstractAnimation::State before) {
                         if (now == QAbstractAnimation::Running)
                             ++easingNow;
                         else if (before == QAbstractAnimation::Running)
                             --easingNow;
                     });
}

AnimatedColor::~AnimatedColor()
{
    // Stopping a running animation emits stateChanged, which lowers easingNow for this colour.
    animation_.stop();
}

int AnimatedColor::easing()
{
    return easingNow;
}

void AnimatedColor::setTarget(const QColor& target)
{
    if (!initialised_ || !widget_->isVisible()) {
        snapTo(target);
        return;
    }
    if (target == target_)
        return;
    // Read before target_ changes and the animation stops: in mid-ease this is the blended colour,
    // so the new ease carries on from it without a jump.
    const QColor from = current();
    target_ = target;
    animation_.stop();
    // Interpolate in premultiplied terms so "transparent" does not flash black.
    QColor start = from.alpha() == 0 ? QColor(target.red(), target.green(), target.blue(), 0) : from;
    QColor end = target.alpha() == 0 ? QColor(from.red(), from.green(), from.blue(), 0) : target;
    animation_.setStartValue(start);
    animation_.setEndValue(end);
    animation_.start();
}

void AnimatedColor::snapTo(const QColor& target)
{
    animation_.stop();
    target_ = target;
    initialised_ = true;
    widget_->update();
}

QColor AnimatedColor::current() const
{
    if (animation_.state() == QAbstractAnimation::Running)
        return animation_.currentValue().value<QColor>();
    return target_;
}
