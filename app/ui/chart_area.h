#pragma once

#include "i18n/ui_text.h"
#include "ui/chart_layout.h"
#include "ui/icons/app_icon.h"

#include <QWidget>

class BarChart;
class EmptyState;

// A panel's chart: the bar chart, or the compact empty state in its place while there is nothing
// to draw.
class ChartArea : public QWidget {
    Q_OBJECT
public:
    ChartArea(const UiText& emptyTitle, AppIcon emptyIcon, QWidget* parent = nullptr);

    // `empty`: show the empty state (the chart still takes the data, so it eases from it later).
    void setData(BarChartData data, bool empty);

    BarChart* chart() const { return chart_; }
    EmptyState* emptyState() const { return empty_; }

private:
    BarChart* chart_;
    EmptyState* empty_;
};
