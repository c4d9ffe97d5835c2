#pragma once

#include <QVariantAnimation>

#include <chrono>

class QWidget;

namespace chart {

// Bar heights and bar fills ease to new values over this time.
inline constexpr std::chrono::milliseconds motion{300};

// Off: charts jump to new values (tests switch it off once for the whole binary).
void setAnimationsEnabled(bool enabled);
bool animationsEnabled();

}  // namespace chart

// The progress, 0 to 1, of a chart easing from its old values to its new ones; repaints its
// widget at every step. Settled (1) while nothing runs.
class ChartTween {
public:
    explicit ChartTween(QWidget* widget);

    // Starts easing again from 0, unless animations are off or the widget is not shown.
    void restart();
    qreal progress() const;
    bool running() const { return animation_.state() == QAbstractAnimation::Running; }

    static qreal between(qreal from, qreal to, qreal progress) { return from + (to - from) * progress; }

private:
    QWidget* widget_;
    QVariantAnimation animation_;
};
