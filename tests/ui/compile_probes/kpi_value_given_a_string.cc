#include "ui/kpi_card.h"

// Must not compile: a figure is data by type (UiText::asIs(formatMoney(total))), never a bare
// QString that the card might look up in the tables.
KpiCard* probe(const QString& total)
{
    return new KpiCard(u"Receivable", total, AppIcon("payments"), QColor());
}
