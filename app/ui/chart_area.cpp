/*
 * Keeps a bar chart and an empty state in one layout and shows one of them at a time. Both get
 * every visibility change together in setData, so they never share the space.
 */
#include "ui/chart_area.h"

#include "ui/bar_chart.h"
#include "ui/empty_state.h"

#include <QVBoxLayout>

ChartArea::ChartArea(const UiText& emptyTitle, AppIcon emptyIcon, QWidget* parent)
    : QWidget(parent), chart_(new BarChart), empty_(new EmptyState(emptyTitle, emptyIcon))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    empty_->setCompact(true);
    stack->addWidget(chart_);
    stack->addWidget(empty_);
    empty_->hide();
}

void ChartArea::setData(BarChartData data, bool empty)
{
    chart_->setData(std::move(data));
    chart_->setVisible(!empty);
    empty_->setVisible(empty);
}
