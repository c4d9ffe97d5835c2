/*
 * Builds one KpiCard per entry, all with equal stretch.
 */
#include "ui/kpi_row.h"

#include "ui/kpi_card.h"
#include "ui/tokens/app_spacing.h"

#include <QHBoxLayout>

KpiRow::KpiRow(const QList<Card>& cards, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s14);
    for (const Card& data : cards) {
        auto* card = new KpiCard(data.label, UiText(), data.icon, data.accent);
        row->addWidget(card, 1);
        // Appended in input order, so card(0) is the first entry; an index out of range gives
        // null.
        cards_.append(card);
    }
}
