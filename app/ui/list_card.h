#pragma once

class FilterBar;
class QWidget;

// The card of a list page: the filter bar (14 by 12 around it), a 1 px divider and the list,
// clipped to the card's rounded shape. The card takes both widgets over.
QWidget* filteredListCard(FilterBar* filterBar, QWidget* list);
