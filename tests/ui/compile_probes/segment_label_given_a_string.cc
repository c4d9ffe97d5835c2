#include "ui/segmented_tabs.h"

// Must not compile: a segment's label is a text or data by type, never a bare QString the tab looks up.
SegmentOption<int> probe(const QString& categoryName)
{
    SegmentOption<int> option{1, categoryName};
    return option;
}
