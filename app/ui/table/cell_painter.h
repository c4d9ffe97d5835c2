#pragma once

#include "ui/table/table_cell.h"

#include <QRect>

class QPainter;
class QWidget;
class TablePictures;

// How the table measures and draws one cell; the view and the row heights share it, so a row is
// always as high as what it draws.
namespace table_cells {

// The height a cell's content needs, without the row's padding.
int contentHeight(const TableCell& cell);
// The height the tallest cell of a column's shape needs.
int contentHeight(const TableCellShape& shape);

struct PaintContext {
    TablePictures* pictures = nullptr;
    // The widget whose style draws the checkbox.
    const QWidget* widget = nullptr;
    bool checkHovered = false;
};

void paint(QPainter& p, const QRect& box, Qt::Alignment align, const TableCell& cell, const PaintContext& context);

// A cell's whole text, one line for each of its lines and pills, when the box cuts any of them
// with an ellipsis; empty when everything fits (or the cell paints itself).
QString cutText(const QRect& box, const TableCell& cell);

// Where a cell's checkbox takes clicks (empty without one).
QRect checkRect(const QRect& box, Qt::Alignment align, const TableCell& cell);

}  // namespace table_cells
