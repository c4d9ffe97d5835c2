/*
 * Stacks a filter bar, a divider and a list in one column inside a clipped AppCard.
 */
#include "ui/list_card.h"

#include "ui/app_card.h"
#include "ui/filter_bar.h"
#include "ui/overlay_chrome.h"
#include "ui/tokens/app_spacing.h"

#include <QVBoxLayout>

QWidget* filteredListCard(FilterBar* filterBar, QWidget* list)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* filters = new QWidget;
    auto* filtersRow = new QVBoxLayout(filters);
    filtersRow->setContentsMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12);
    filtersRow->addWidget(filterBar);
    column->addWidget(filters);
    column->addWidget(overlay_chrome::divider());
    column->addWidget(list);
    // With no margins on the card, the divider and list reach its edges; the filter bar gets its
    // padding from its own wrapper.
    auto* card = new AppCard(box, QMargins());
    card->setClip(true);
    return card;
}
