/*
 * Computes the chart's geometry without keeping state. The largest value is rounded up to an axis
 * top, which scales both the grid labels and the bars; the width left of the axis column is then
 * split evenly into columns, and each column into one share per series. y grows downwards, so bars
 * are placed by subtracting their height from the plot's bottom.
 */
#include "ui/chart_layout.h"

#include "ui/compact_money.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

double valueOf(const BarGroup& group, int series)
{
    // A group with fewer values than series draws the missing ones as 0.
    if (series >= group.values.size())
        return 0;
    const double v = group.values[series];
    return std::isfinite(v) ? v : 0;
}

}  // namespace

namespace chart {

double niceMax(double x)
{
    // Written as !(x > 0) so that NaN, which fails every comparison, is caught as well.
    if (!(x > 0) || !std::isfinite(x))
        return 0;
    const int e = int(std::floor(std::log10(x)));
    double p = 1;
    if (e >= 0) {
        // An exact integer power, not pow()'s nearest guess.
        for (int i = 0; i < e; ++i)
            p *= 10;
    } else {
        p = std::pow(10.0, e);
    }
    const double m = x / p;
    // For 120, e is 2, p is 100 and m is 1.2, so the factor 2 gives 200. For 700, m is 7 and the
    // factor 10 gives 1,000.
    const double factor = m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10;
    return factor * p;
}

}  // namespace chart

qreal barHeight(double value, double axisMax, qreal plotHeight)
{
    if (!(value > 0) || !std::isfinite(value) || !(axisMax > 0))
        return 0;
    // On a plot 198 high with an axis top of 200, a value of 120 is 118.8 high, while a value of 1
    // would be 0.99 and is raised to 2.
    const qreal h = std::clamp(value / axisMax, 0.0, 1.0) * plotHeight;
    return std::max(h, chart::minBarHeight);
}

BarChartGeometry layoutBarChart(const BarChartData& data, qreal width, qreal labelTextHeight)
{
    BarChartGeometry g;
    g.plotHeight = std::max<qreal>(0, data.height - chart::labelStrip);
    const qreal plot = g.plotHeight;

    double dataMax = 0;
    for (const BarGroup& group : data.groups)
        for (int s = 0; s < data.series.size(); ++s)
            dataMax = std::max(dataMax, valueOf(group, s));
    g.axisMax = chart::niceMax(dataMax);

    for (int i = 0; i < chart::gridLines; ++i) {
        BarChartGeometry::GridLine line;
        line.y = plot - plot * i / (chart::gridLines - 1);
        // With no positive value the axis top is 0, and only the bottom line is labelled;
        // otherwise all the lines would repeat the same zero.
        if (g.axisMax > 0 || i == 0)
            line.label = compactMoney(g.axisMax * i / (chart::gridLines - 1));
        // Centred on its line but kept inside the plot: with text 14 high on a plot of 198, the
        // top label starts at 0 rather than -7. The inner max keeps the upper bound from falling
        // below 0, which std::clamp requires.
        const qreal top = std::clamp(line.y - labelTextHeight / 2, 0.0, std::max<qreal>(0, plot - labelTextHeight));
        line.labelRect = QRectF(0, top, chart::axisLabelEnd, labelTextHeight);
        g.grid.append(line);
    }

    const int n = int(data.groups.size());
    if (n == 0)
        return g;
    // A labelEvery of 0 would make the modulo below divide by zero, so anything under 1 counts as
    // 1.
    const int every = std::max(1, data.labelEvery);
    const qreal columnWidth = std::max<qreal>(0, width - chart::axisColumn) / n;
    g.columnMargin = n <= chart::roomyGroups ? 4 : 1;
    const int seriesCount = int(data.series.size());
    const qreal inner = std::max<qreal>(0, columnWidth - 2 * g.columnMargin);
    const qreal share = seriesCount > 0 ? inner / seriesCount : 0;
    const qreal shareMargin = seriesCount >= 2 ? 1 : 0;
    // At width 480 with 7 groups, a column is 60 wide and 52 inside its margins; two series get 26
    // each and draw bars of 24. A single series would get 52 and is capped at 34, centred in its
    // share.
    const qreal barWidth = std::clamp(share - 2 * shareMargin, 0.0, chart::maxBarWidth);

    for (int gi = 0; gi < n; ++gi) {
        const BarGroup& group = data.groups[gi];
        const qreal x = chart::axisColumn + gi * columnWidth;
        BarChartGeometry::Column column;
        column.rect = QRectF(x, 0, columnWidth, data.height);
        column.labelRect = QRectF(x, plot, columnWidth, chart::labelStrip);
        column.label = gi % every == 0 ? group.label : UiText();
        column.tooltip = group.tooltip;
        g.columns.append(column);

        const bool faded = data.highlightLast && gi != n - 1;
        for (int s = 0; s < seriesCount; ++s) {
            const qreal h = barHeight(valueOf(group, s), g.axisMax, plot);
            BarChartGeometry::Bar bar;
            bar.group = gi;
            bar.series = s;
            const qreal left = x + g.columnMargin + s * share + (share - barWidth) / 2;
            bar.rect = QRectF(left, plot - h, barWidth, h);
            bar.color = data.series[s].color;
            bar.opacity = faded ? chart::fadedOpacity : 1;
            g.bars.append(bar);
        }
    }
    return g;
}
