#include "ui/table/app_table_base.h"

// Must not compile: a table's empty title is a text or data by type, never a bare QString.
void probe(AppTableBase& table, const QString& search)
{
    table.setEmptyTitle(search);
}
