#include "ui/table/app_table.h"

// Must not compile: a row action's tooltip is a text or data by type, never a bare QString.
AppRowAction<int> probe(const QString& hint)
{
    AppRowAction<int> action{AppIcon("edit"), hint};
    return action;
}
