#include "ui/table/app_table.h"

// Must not compile: a column's heading is a text or data by type, never a bare QString.
AppColumn<int> probe(const QString& heading)
{
    AppColumn<int> column{heading};
    return column;
}
