/*
 * Lays out the key figure cards in equal columns and reports the height this takes. The column
 * count comes from the width through kpiColumns, which must give at least 1 for every width, 0
 * included, since it is divided by. Each resize places the cards again, and the parent layout is
 * asked for a new height only when the column count changes.
 */
#include "features/dashboard/kpi_grid.h"

#include "features/dashboard/dashboard_model.h"
#include "ui/kpi_card.h"
#include "ui/tokens/app_spacing.h"

#include <QEvent>

namespace dashboard {

namespace {
constexpr int kGap = AppSpacing::s14;
}

KpiGrid::KpiGrid(const QList<KpiCard*>& cards, QWidget* parent) : QWidget(parent), cards_(cards)
{
    // The grid becomes the cards' Qt parent, so it deletes them with itself and their positions
    // are relative to it.
    for (KpiCard* card : cards_)
        card->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int KpiGrid::columns() const
{
    return kpiColumns(width());
}

int KpiGrid::cardHeight() const
{
    // The tallest card sets the height for all of them, so the rows line up; without cards it is
    // 0.
    int height = 0;
    for (KpiCard* card : cards_)
        height = std::max(height, card->sizeHint().height());
    return height;
}

int KpiGrid::heightForWidth(int width) const
{
    const int n = kpiColumns(width);
    // Division rounded up: 5 cards in 2 columns give (5 + 1) / 2 = 3 rows.
    const int rows = (int(cards_.size()) + n - 1) / n;
    return rows * cardHeight() + std::max(0, rows - 1) * kGap;
}

QSize KpiGrid::sizeHint() const
{
    return {kKpiWide, heightForWidth(kKpiWide)};
}

QSize KpiGrid::minimumSizeHint() const
{
    return {0, heightForWidth(0)};
}

void KpiGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void KpiGrid::place()
{
    const int n = columns();
    const double cardWidth = (width() - kGap * (n - 1)) / double(n);
    const int height = cardHeight();
    for (int i = 0; i < cards_.size(); ++i) {
        const int column = i % n;
        const int row = i / n;
        // Both edges are cut to whole pixels from the exact width, so rounding does not add up
        // across a row. In 2 columns at width 501 a card is 243.5 wide: the first spans 0 to 243,
        // the second 257 to 501, ending on the grid's edge.
        const int left = int(column * (cardWidth + kGap));
        const int right = int((column + 1) * cardWidth + column * kGap);
        cards_[i]->setGeometry(left, row * (height + kGap), right - left, height);
    }
    // Asking only on a change keeps a plain resize from starting another layout round each time.
    if (n != placedColumns_) {
        placedColumns_ = n;
        updateGeometry();  // the number of rows changed
    }
}

}  // namespace dashboard
