#include "features/dashboard/dashboard_rows.h"

// Must not compile: an entry point's subtitle is a text by type, never a bare QString the row looks up.
void probe(dashboard::ActionRow& row, const QString& monthName)
{
    row.setSubtitle(monthName);
}
