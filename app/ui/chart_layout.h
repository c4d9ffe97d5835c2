#pragma once

#include "i18n/ui_text.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

// The data and the geometry of the kit's grouped bar chart. The geometry is a pure function of
// the data, the width and the height of one line of label text, so it can be checked without
// pixels; BarChart only paints what it returns.

// One value slot of every group: its name in the legend and its colour.
struct ChartSeries {
    UiText label;
    QColor color;

    bool operator==(const ChartSeries&) const = default;
};

// One group of bars, drawn in series order, with the text under it and the tooltip of its column
// (may hold line breaks). The text is a UiText: a weekday is one of the program's texts, a day's
// number is data (UiText::asIs).
struct BarGroup {
    UiText label;
    QList<double> values;
    QString tooltip;

    bool operator==(const BarGroup&) const = default;
};

struct BarChartData {
    QList<BarGroup> groups;  // left to right
    QList<ChartSeries> series;
    qreal height = 220;
    bool highlightLast = false;  // only the last group in full colour
    int labelEvery = 1;  // a label under every n-th group, from the first

    bool operator==(const BarChartData&) const = default;
};

namespace chart {

// Fixed measures of the chart, in logical pixels.
inline constexpr qreal labelStrip = 22;  // under the plot area
inline constexpr qreal axisColumn = 60;  // left of the first group
inline constexpr qreal axisLabelEnd = 52;  // grid labels end here
inline constexpr qreal maxBarWidth = 34;
inline constexpr qreal minBarHeight = 2;  // a positive value stays visible
inline constexpr qreal barRadius = 4;
inline constexpr qreal fadedOpacity = 0.35;
inline constexpr int gridLines = 5;
inline constexpr int roomyGroups = 20;  // up to this many groups keep the wider margins
inline constexpr qreal labelFontSize = 10.5;

// The rounded axis top: 1, 2, 5 or 10 times the power of ten at or below x; 0 for x ≤ 0.
// 7 → 10, 120 → 200, 1,001 → 2,000, 2,000.5 → 5,000, 0.3 → 0.5; a power of ten stays itself.
double niceMax(double x);

}  // namespace chart

struct BarChartGeometry {
    struct GridLine {
        qreal y = 0;  // the line, from x = axisColumn to the right edge
        QString label;  // empty: no label on this line
        QRectF labelRect;  // right-aligned text ends at its right edge
    };
    struct Column {
        QRectF rect;  // the whole column, plot and label strip: the tooltip's area
        QRectF labelRect;
        UiText label;  // empty where the group is not labelled
        QString tooltip;
    };
    struct Bar {
        int group = 0;
        int series = 0;
        QRectF rect;  // standing on the plot's bottom edge; 0 high draws nothing
        QColor color;
        qreal opacity = 1;
    };

    double axisMax = 0;
    qreal plotHeight = 0;
    qreal columnMargin = 0;  // horizontal, each side of a column
    QList<GridLine> grid;  // bottom line first
    QList<Column> columns;
    QList<Bar> bars;  // one per group and series, group by group
};

// Lays the chart out over `width`. `labelTextHeight` is the height of one grid label's text.
// Missing values count as 0, values of 0 or below (and values that are not finite) draw nothing
// and never raise the axis.
BarChartGeometry layoutBarChart(const BarChartData& data, qreal width, qreal labelTextHeight);

// The height of a value's bar over a plot of `plotHeight` and the axis top `axisMax`.
qreal barHeight(double value, double axisMax, qreal plotHeight);
