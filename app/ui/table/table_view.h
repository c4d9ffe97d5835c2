#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

class AppTableBase;

// The rows of an AppTable by display position; cells are read from the table when painted.
class TableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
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

// The header row: muted fill, upper-cased headings, sort arrows, a divider below.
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
    QSize sizeHint() const override;

private:
    AppTableBase* table_;
    int hovered_ = -1;
    int pressed_ = -1;
};

// The rows: hover tint and focus bar for pressable rows, row actions at the right that never
// run the row's own action, Enter and Space on the current row.
class TableView final : public QTableView {
    Q_OBJECT
public:
    explicit TableView(AppTableBase* table);

    int hoveredRow() const { return hoveredRow_; }
    int hoveredAction() const { return hoveredAction_; }
    bool showsFocusBar(int row) const;
    // The action under a viewport point: (row, action) or (-1, -1).
    std::pair<int, int> actionAt(const QPoint& point) const;
    QRect actionRectIn(const QRect& rowActionsCell, int action) const;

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

private:
    void setHover(int row, int action);
    void updateCursor();

    AppTableBase* table_;
    int hoveredRow_ = -1;
    int hoveredAction_ = -1;
    int pressedRow_ = -1;
    std::pair<int, int> pressedAction_{-1, -1};
    bool keyboardFocus_ = false;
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
