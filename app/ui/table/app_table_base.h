#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"
#include "ui/table/table_cell.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <utility>

class AppButton;
class QScrollArea;
class EmptyState;
class TablePictures;
class TableView;
class TableModel;

// The data table by position: the typed AppTable<T> supplies cells, sort keys and actions.
// Model/view: rows cost what the visible rows cost. The table is as tall as its rows (the page
// scrolls, not the table) and scrolls sideways below its minimum width; rows too many for any
// page to carry (past half the window system's largest widget) are scrolled by the table itself
// below its heading, in about the page's visible height. Each row is as high as
// its tallest cell, measured once when the rows change and kept by the row through every
// re-sort; when every column gives its shape, all rows take the height of the tallest shape and
// no cell is built to measure them.
class AppTableBase : public QWidget {
    Q_OBJECT
public:
    struct ColumnSpec {
        UiText label;
        int flex = 1;
        std::optional<qreal> width;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        bool sortable = false;
        std::optional<TableCellShape> shape;
        bool heightKeyed = false;  // heightKeyFor tells its rows' heights apart
    };
    struct ActionSpec {
        AppIcon icon;
        UiText tooltip;
        bool danger = false;
    };

    explicit AppTableBase(QWidget* parent = nullptr);
    ~AppTableBase() override;

    void setDense(bool dense);
    void setBordered(bool bordered);
    bool isBordered() const { return bordered_; }
    // A list of rows that explain themselves (a panel's) shows no headings.
    void setHeaderShown(bool shown);
    void setEmptyTitle(const UiText& title);
    void setEmptyMessage(const UiText& message);
    void setEmptyIcon(AppIcon icon);
    // The table takes the button over.
    void setEmptyAction(AppButton* action);
    // The first sort; used only before the table is first shown.
    void setInitialSort(std::optional<int> column, bool ascending);
    // Drops the heading sort the user chose: the rows return to the owner's order.
    void clearSort();
    // The owner gives its rows in that column's order, ties in the order a sort must keep: sorted
    // by that heading that way, the rows stay as given and no key is read.
    void setRowsComeSorted(int column, bool ascending);

    // Minimum width W = A + 32 + fixed columns (width + 12) + flexible columns (flex × 46).
    int minimumTableWidth() const;
    // Actions width A: 30 per action + 8 when row actions are given, else 0.
    int actionsWidth() const;
    bool scrollsSideways() const;
    // The height of the row at a display position (padding included), and of all rows.
    int rowHeight(int displayRow) const;
    int rowsHeight() const { return rowsHeight_; }
    // Whether the columns' shapes fix one height for every row.
    bool uniformRowHeight() const { return uniform_; }
    // Whether the table scrolls its own rows, its heading kept above them, as no page could hold
    // all of them.
    bool scrollsOwnRows() const { return ownScroll_; }
    // The tallest the rows may be while the page scrolls them.
    static constexpr int kMostPageCarries = QWIDGETSIZE_MAX / 2;

    std::optional<int> sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return ascending_; }
    // Rows in display order, as positions in the owner's list.
    const QList<int>& displayOrder() const { return order_; }

    TableView* view() const { return view_; }
    EmptyState* emptyState() const { return empty_; }
    TablePictures* pictures() const { return pictures_; }
    // Where, in the view's viewport, a row's action sits (for tests and tooltips).
    QRect actionRect(int displayRow, int action) const;
    // Where, in the view's viewport, a cell's checkbox takes clicks (empty without one).
    QRect checkRect(int displayRow, int column) const;
    QRect headingRect(int column) const;

    // Presses a heading as a click would.
    void pressHeading(int column);
    // Runs a row's action by display position, as its button or menu entry does.
    void pressAction(int action, int displayRow);
    // Counts every change of the rows, so a menu opened on an older row can tell.
    quint64 rowsGeneration() const { return rowsGeneration_; }

    // Column geometry for the delegate and header.
    int columnCount() const { return int(columns_.size()); }
    const ColumnSpec& columnSpec(int column) const { return columns_[column]; }
    const QList<ActionSpec>& actionSpecs() const { return actions_; }
    bool hasRowActions() const { return hasActions_; }
    bool rowsPressable() const { return rowsPressable_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // For the view: what the owner supplied, by position in the owner's list.
    virtual TableCell cellFor(int row, int column) const = 0;
    virtual void rowPressed(int row) = 0;
    virtual void actionPressed(int action, int row) = 0;
    // Whether the row (by position in the owner's list) offers the action.
    virtual bool actionOffered(int, int) const { return true; }
    // The same by display position.
    bool actionOfferedAt(int action, int displayRow) const;

protected:
    void setColumnSpecs(QList<ColumnSpec> columns);
    void setActionSpecs(std::optional<QList<ActionSpec>> actions);
    void setRowsPressable(bool pressable);
    // The owner's rows changed (count and content): re-sort and refresh in place.
    void rowsChanged(int count);
    virtual QVariant sortKeyFor(int row, int column) const = 0;
    // Of a height-keyed column: rows of one key are equally high in it.
    virtual int heightKeyFor(int row, int column) const = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void measureRows();
    int leastContent() const;
    void resort();
    void applyRowHeights();
    void relayout();
    void updateMask();
    int padding() const;
    // The view's height while it scrolls its own rows: what the page shows less what stands
    // below the table, so that at the page's end the heading is at the top.
    int ownScrollHeight(int heading, int sidewaysBar);

    QList<ColumnSpec> columns_;
    QList<ActionSpec> actions_;
    bool hasActions_ = false;
    bool rowsPressable_ = false;
    bool dense_ = false;
    bool bordered_ = false;
    int rowCount_ = 0;
    quint64 rowsGeneration_ = 0;
    QList<int> order_;
    // Content heights (without padding) of the columns without a shape, by position in the
    // owner's list; empty when every column has a shape.
    QList<int> contentHeights_;
    int leastContent_ = 0;
    bool uniform_ = true;
    int rowsHeight_ = 0;
    std::optional<int> sortColumn_;
    bool ascending_ = true;
    std::optional<std::pair<int, bool>> rowsComeSorted_;  // column, ascending
    bool shown_ = false;
    bool ownScroll_ = false;
    QPointer<QScrollArea> page_;  // the page whose height the own scroll follows
    TableModel* model_;
    TablePictures* pictures_;
    TableView* view_;
    EmptyState* empty_;
};
