#include "ui/chart_layout.h"

// Must not compile: a bar group's label is a text or data by type, never a bare QString.
BarGroup probe(const QString& monthName)
{
    BarGroup group{monthName, {1.0}, QString()};
    return group;
}
