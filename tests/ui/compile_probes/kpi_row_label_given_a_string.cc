#include "ui/kpi_row.h"

// Must not compile: a figure's label is a text by type, never a bare QString the card looks up.
KpiRow::Card probe(const QString& categoryName)
{
    KpiRow::Card card{categoryName, AppIcon("report"), QColor()};
    return card;
}
