/*
 * Draws grouped bars from the geometry that layoutBarChart computes, and builds the legend beside
 * them. setData records the heights on screen, swaps in the new data and restarts the tween;
 * paintEvent then asks shownGeometry for bars part-way between the recorded and the target
 * heights. Pointer moves run a second path: the column found under the pointer starts a one-shot
 * timer, and its timeout shows that column's tooltip. Geometry is recomputed on each use, so a new
 * width needs no invalidation.
 */
#include "ui/bar_chart.h"

#include "ui/flow_layout.h"
#include "ui/kit_tr.h"
#include "ui/plain_text.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

BarChart::BarChart(QWidget* parent) : QWidget(parent), tween_(this)
{
    // Without tracking, Qt delivers move events only while a button is held, and hovering would
    // never start the tooltip timer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(data_.height));
    tooltipTimer_.setSingleShot(true);
    tooltipTimer_.setInterval(tooltipDelay);
    connect(&tooltipTimer_, &QTimer::timeout, this, [this] { showTooltip(); });
    kit::onLanguageChanged(this, [this] { update(); });
}

void BarChart::setData(BarChartData data)
{
    if (data == data_)
        return;
    // Each bar eases from the height it shows now; a bar that did not exist starts settled.
    QHash<Slot, qreal> shown;
    // This must run before from_, data_ and the tween change, because shownGeometry reads all
    // three. A bar caught half-way from 100 to 200 is recorded at 150, so the next ease continues
    // from there without a jump.
    for (const auto& bar : shownGeometry().bars)
        shown.insert({bar.group, bar.series}, bar.rect.height());
    from_ = std::move(shown);
    data_ = std::move(data);
    setFixedHeight(int(std::ceil(data_.height)));
    // The index referred to the old groups. With -1, the next pointer move counts as entering a
    // column and starts the delay afresh.
    hoverColumn_ = -1;
    tooltipTimer_.stop();
    tween_.restart();
}

QFont BarChart::labelFont() const
{
    return AppText::caption().withSize(chart::labelFontSize).font();
}

BarChartGeometry BarChart::shownGeometry() const
{
    BarChartGeometry g = layoutBarChart(data_, width(), QFontMetricsF(labelFont()).height());
    const qreal t = tween_.progress();
    if (t >= 1)
        return g;
    for (auto& bar : g.bars) {
        const qreal target = bar.rect.height();
        // A slot missing from from_ falls back to its target, so it does not move. One recorded at
        // 40 with a target of 100 is 70 high at progress 0.5.
        const qreal h = ChartTween::between(from_.value({bar.group, bar.series}, target), target, t);
        // setTop leaves the bottom edge where it is, so the bar grows or shrinks from the plot's
        // base line.
        bar.rect.setTop(bar.rect.bottom() - h);
    }
    return g;
}

QSize BarChart::sizeHint() const
{
    return QSize(480, int(std::ceil(data_.height)));
}

QSize BarChart::minimumSizeHint() const
{
    return QSize(int(chart::axisColumn) + 40, int(std::ceil(data_.height)));
}

void BarChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const BarChartGeometry g = shownGeometry();
    const QFont font = labelFont();
    p.setFont(font);

    // Antialiasing is off for the grid so that the 1 px lines stay crisp at fractional positions;
    // the bars turn it on for their corners.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(AppColors::border, 1));
    for (const auto& line : g.grid) {
        // The bottom line sits inside the plot area.
        const qreal y = std::min(line.y, g.plotHeight - 1);
        p.drawLine(QLineF(chart::axisColumn, y, width(), y));
    }
    p.setPen(AppColors::muted);
    for (const auto& line : g.grid) {
        if (!line.label.isEmpty())
            p.drawText(line.labelRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                       line.label);
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    for (const auto& bar : g.bars) {
        if (bar.rect.height() <= 0 || bar.rect.width() <= 0)
            continue;
        // Rounded top corners, square bottom: round a taller box and cut it at the plot's edge.
        const qreal r = std::min({chart::barRadius, bar.rect.width() / 2});
        // Saving and restoring per bar keeps the clip and the opacity away from the column labels
        // drawn afterwards.
        p.save();
        p.setClipRect(bar.rect);
        p.setOpacity(bar.opacity);
        p.setBrush(bar.color);
        p.drawRoundedRect(bar.rect.adjusted(0, 0, 0, r), r, r);
        p.restore();
    }

    p.setPen(AppColors::muted);
    for (const auto& column : g.columns) {
        if (!column.label.isEmpty())
            p.drawText(column.labelRect, Qt::AlignCenter | Qt::TextSingleLine, column.label.shown());
    }
}

void BarChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    int column = -1;
    // The text height only places grid labels, which hit testing ignores, so 0 will do and no font
    // has to be measured.
    const BarChartGeometry g = layoutBarChart(data_, width(), 0);
    for (int i = 0; i < g.columns.size(); ++i) {
        // QRectF::contains includes the edges, so a point on the border of two columns belongs to
        // the left one, which is tested first.
        if (g.columns[i].rect.contains(at)) {
            column = i;
            break;
        }
    }
    // Stored before the early return, so the tooltip opens at the latest position. Moves within
    // one column do not restart the timer; the delay counts from entering it.
    hoverPos_ = at.toPoint();
    if (column == hoverColumn_)
        return;
    hoverColumn_ = column;
    QToolTip::hideText();
    tooltipTimer_.stop();
    if (column >= 0 && !g.columns[column].tooltip.isEmpty())
        tooltipTimer_.start();
}

void BarChart::leaveEvent(QEvent* event)
{
    hoverColumn_ = -1;
    tooltipTimer_.stop();
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

bool BarChart::event(QEvent* event)
{
    // Tooltips come from our own timer, not Qt's slower one.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::event(event);
}

void BarChart::showTooltip()
{
    const BarChartGeometry g = layoutBarChart(data_, width(), 0);
    if (hoverColumn_ < 0 || hoverColumn_ >= g.columns.size())
        return;
    const auto& column = g.columns[hoverColumn_];
    // The column's rectangle, in this widget's coordinates, makes Qt hide the tooltip once the
    // pointer leaves that column.
    QToolTip::showText(mapToGlobal(hoverPos_), kit::plainToolTip(column.tooltip), this, column.rect.toRect());
}

namespace {

// The left margin of 16 (10 for the square, 6 for the gap) keeps the name clear of the square,
// which paintEvent centres vertically.
class LegendEntry final : public QWidget {
public:
    LegendEntry(const ChartSeries& series, QWidget* parent) : QWidget(parent), color_(series.color)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kSquare + kGap, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(new Tr(series.label, AppText::label().withColor(AppColors::inkSoft), this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawRoundedRect(QRectF(0, (height() - kSquare) / 2.0, kSquare, kSquare), 3, 3);
    }

private:
    static constexpr int kSquare = 10;
    static constexpr int kGap = 6;
    QColor color_;
};

}  // namespace

// The series are read once and not kept, so a changed list needs a new legend.
ChartLegend::ChartLegend(const QList<ChartSeries>& series, QWidget* parent) : QWidget(parent)
{
    auto* flow = new FlowLayout(16, 6, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ChartSeries& s : series)
        flow->addWidget(new LegendEntry(s, this));
}
