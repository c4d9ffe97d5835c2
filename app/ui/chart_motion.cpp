/*
 * Drives a chart's easing with a 0 to 1 animation whose steps repaint the widget, behind one
 * process-wide switch. The switch is read only in restart, so an ease already running finishes.
 */
#include "ui/chart_motion.h"

#include <QWidget>

namespace {
bool g_animations = true;
}

namespace chart {

void setAnimationsEnabled(bool enabled)
{
    g_animations = enabled;
}

bool animationsEnabled()
{
    return g_animations;
}

}  // namespace chart

ChartTween::ChartTween(QWidget* widget) : widget_(widget)
{
    animation_.setDuration(int(chart::motion.count()));
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(&animation_, &QVariantAnimation::valueChanged, widget, [widget] { widget->update(); });
}

void ChartTween::restart()
{
    animation_.stop();
    if (chart::animationsEnabled() && widget_->isVisible())
        animation_.start();
    // Needed when no animation starts, since no step would then request the repaint.
    widget_->update();
}

qreal ChartTween::progress() const
{
    return running() ? animation_.currentValue().toReal() : 1.0;
}
