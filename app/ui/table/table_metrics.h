#pragma once

#include "ui/table/app_table_base.h"

#include <QRect>

// The measures the header and the rows share, so headings line up with their cells.
namespace table_metrics {

inline constexpr int sideInset = 16;  // header and rows, left (2 of it the focus bar) and right
inline constexpr int cellInset = 6;
inline constexpr int actionSide = 28;
inline constexpr int actionPitch = 30;
inline constexpr int headerPadY = 9;
inline constexpr int sortIcon = 13;

// The cell box of a section, without the table's side insets.
inline QRect innerBox(const AppTableBase* table, int section, const QRect& rect)
{
    QRect r = rect;
    if (section == 0)
        r.setLeft(r.left() + sideInset);
    const int last = table->columnCount() - 1 + (table->hasRowActions() ? 1 : 0);
    if (section == last)
        r.setRight(r.right() - sideInset);
    return r;
}

}  // namespace table_metrics
