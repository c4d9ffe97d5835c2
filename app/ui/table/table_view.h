#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <QCoroTask>

class AppTableBase;
class QScrollArea;

// The rows of an AppTable by display position; cells are read from the table when painted, and
// their texts (and the headings') when assistive technology reads them.
class TableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset(int rows, int columns)
    {
        beginResetModel();
        rows_ = rows;
        columns_ = columns;
        endResetModel();
    }

private:
    int rows_ = 0;
    int columns_ = 0;
};

// The header row: muted fill, upper-cased headings, sort arrows, a divider below; a ring around
// the heading the keyboard is on (the rows' view holds the keyboard for the whole table).
class TableHeader final : public QHeaderView {
    Q_OBJECT
public:
    explicit TableHeader(AppTableBase* table);
    static int heightFor();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QSize sizeHint() const override;

private:
    // The heading's text as drawn in `box`, cut with an ellipsis where it does not fit.
    QString headingShown(int section, const QRect& box) const;

    AppTableBase* table_;
    int hovered_ = -1;
    int pressed_ = -1;
};

// The rows: hover tint and focus bar, row actions at the right that never run the row's own
// action, checkboxes that toggle only their row. It holds the keyboard for the whole table, in
// two stops that Tab visits in reading order: the sortable headings (Left and Right move among
// them, Enter or Space sorts), then the rows when they can be pressed or have actions (Up, Down,
// PageUp, PageDown, Home and End move the current row and the page, or the table's own scroll,
// brings it into view; Enter runs it; Space ticks its checkbox or runs it; the menu key or
// Shift+F10, or a right click, opens its actions as a menu).
class TableView final : public QTableView {
    Q_OBJECT
public:
    explicit TableView(AppTableBase* table);

    int hoveredRow() const { return hoveredRow_; }
    int hoveredAction() const { return hoveredAction_; }
    std::pair<int, int> hoveredCheck() const { return hoveredCheck_; }
    bool showsFocusBar(int row) const;
    // The action under a viewport point: (row, action) or (-1, -1).
    std::pair<int, int> actionAt(const QPoint& point) const;
    // The enabled checkbox under a viewport point: (row, column) or (-1, -1).
    std::pair<int, int> checkAt(const QPoint& point) const;
    QRect actionRectIn(const QRect& rowActionsCell, int action) const;
    // The box a cell's content is drawn in, in viewport coordinates.
    QRect cellBox(const QModelIndex& index) const;
    // The whole text of the cell at `pos` when it is cut with an ellipsis, else empty.
    QString cutTextAt(const QPoint& pos) const;
    // Follows the table: focusable when it has a sortable heading, or rows that can be pressed
    // or have actions.
    void updateFocusPolicy();
    // The sortable heading the keyboard is on, or -1 (the rows have it, or nothing does).
    int focusedHeading() const { return hasFocus() ? focusedHeading_ : -1; }
    // Whether the row actions' menu is open.
    bool actionMenuOpen() const { return menuOpen_; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // Typing never moves the current row (the cells' texts are there for assistive technology).
    void keyboardSearch(const QString&) override {}
    void showEvent(QShowEvent* event) override;

private:
    // Tells assistive technology which heading the keyboard is on.
    void announceHeading(int section);
    // The page that scrolls the table, or null.
    QScrollArea* page() const;
    // How far PageUp and PageDown move from `row`: a screen of rows less one.
    int rowsPerPage(int row) const;
    // Whether a vertical wheel turn of `dy` scrolls the table's own rows rather than the page.
    bool ownScrollTakes(int dy) const;
    bool rowsReachable() const;
    bool headingSortable(int section) const;
    // The next sortable heading from `from` in `step` (+1, -1), or `from` when there is none.
    int nextSortable(int from, int step) const;
    int firstHeading() const;
    void focusHeading(int section);
    void headingKey(QKeyEvent* event);
    void setHover(int row, int action, std::pair<int, int> check);
    void updateCursor();
    void updateRow(int row);
    void moveTo(int row);
    // Runs the row, or one of its actions, as the row the keyboard is on and the opener of what
    // they open.
    void markRow(int row);
    void runRow(int row);
    void runAction(int action, int row);
    // Ticks the row's first enabled checkbox; false when it has none.
    bool toggleCheck(int row);
    void openActionMenu(int row);
    QCoro::Task<> runActionMenu(int row);

    AppTableBase* table_;
    int hoveredRow_ = -1;
    int hoveredAction_ = -1;
    std::pair<int, int> hoveredCheck_{-1, -1};
    int pressedRow_ = -1;
    std::pair<int, int> pressedAction_{-1, -1};
    std::pair<int, int> pressedCheck_{-1, -1};
    bool keyboardFocus_ = false;
    bool menuOpen_ = false;
    int focusedHeading_ = -1;
};

class TableDelegate final : public QStyledItemDelegate {
public:
    TableDelegate(AppTableBase* table, TableView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    AppTableBase* table_;
    TableView* view_;
};
