#pragma once

#include "ui/chart_layout.h"
#include "ui/chart_motion.h"

#include <QHash>
#include <QPair>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <chrono>

// The kit's grouped vertical bar chart over a money grid, painted from layoutBarChart. Group
// labels are drawn in the current language; tooltips are shown as given, as plain text, after
// the pointer has rested on a column for `tooltipDelay`. A bar's height eases to a new value.
class BarChart : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds tooltipDelay{150};

    explicit BarChart(QWidget* parent = nullptr);

    // Equal data changes nothing and repaints nothing.
    void setData(BarChartData data);
    const BarChartData& data() const { return data_; }

    // The geometry at the current width, with the bar heights of the moment (mid-ease included).
    BarChartGeometry shownGeometry() const;
    // The column under the pointer, -1 for none.
    int hoveredColumn() const { return hoverColumn_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    using Slot = QPair<int, int>;  // group, series

    QFont labelFont() const;
    void showTooltip();

    BarChartData data_;
    QHash<Slot, qreal> from_;  // heights when the last ease started
    ChartTween tween_;
    QTimer tooltipTimer_;
    int hoverColumn_ = -1;
    QPoint hoverPos_;
};

// The chart's key: one entry per series, a square of its colour and its translated name,
// wrapping onto further lines.
class ChartLegend : public QWidget {
    Q_OBJECT
public:
    explicit ChartLegend(const QList<ChartSeries>& series, QWidget* parent = nullptr);
};
