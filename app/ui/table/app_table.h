#pragma once

#include "ui/table/app_table_base.h"

#include <functional>
#include <optional>

// One column of an AppTable over rows of T.
template <typename T>
struct AppColumn {
    UiText label;
    std::function<TableCell(const T&)> cell;
    int flex = 1;
    std::optional<qreal> width;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Makes the column sortable; keys compare by QVariant's natural order.
    std::function<QVariant(const T&)> sortKey;
    // The most its cells hold; when every column gives it, all rows are equally high and no
    // cell is built to measure them (see TableCellShape).
    std::optional<TableCellShape> shape;
    // For a column without a shape: rows of the same key are equally high in it (a note or none
    // under the name), so one cell of each key is built to measure them all.
    std::function<int(const T&)> heightKey;
};

// An icon button at the right end of every row; pressing it never runs the row's own action.
template <typename T>
struct AppRowAction {
    AppIcon icon;
    UiText tooltip;  // also the action's entry in the row's menu
    std::function<void(const T&)> onTap;
    bool danger = false;
    // Rows that do not offer the action (its place stays empty); none: every row offers it.
    std::function<bool(const T&)> offeredFor{};
};

// The one table of the application: headings, rows with optional actions, sorting by headings with
// a sort key, the empty state under the header. It neither pages, filters nor selects: the owner
// hands it the rows to show and rebuilds it with setRows; the sort and the keyboard's row survive.
template <typename T>
class AppTable : public AppTableBase {
public:
    AppTable(QList<AppColumn<T>> columns, QList<T> rows, QWidget* parent = nullptr) : AppTableBase(parent)
    {
        setColumns(std::move(columns));
        setRows(std::move(rows));
    }

    void setColumns(QList<AppColumn<T>> columns)
    {
        columns_ = std::move(columns);
        QList<ColumnSpec> specs;
        for (const auto& c : columns_)
            specs.append({c.label, c.flex, c.width, c.alignment, static_cast<bool>(c.sortKey), c.shape,
                          static_cast<bool>(c.heightKey)});
        setColumnSpecs(std::move(specs));
    }

    // The rows in the order to show when unsorted; the table sorts its own copy.
    void setRows(QList<T> rows)
    {
        rows_ = std::move(rows);
        rowsChanged(int(rows_.size()));
    }
    const QList<T>& rows() const { return rows_; }

    void setOnRowTap(std::function<void(const T&)> onRowTap)
    {
        onRowTap_ = std::move(onRowTap);
        setRowsPressable(static_cast<bool>(onRowTap_));
    }

    // Given (even empty), the actions box is kept at the right of every row.
    void setRowActions(std::optional<QList<AppRowAction<T>>> actions)
    {
        actions_ = actions.value_or(QList<AppRowAction<T>>{});
        if (!actions) {
            setActionSpecs(std::nullopt);
            return;
        }
        QList<ActionSpec> specs;
        for (const auto& a : actions_)
            specs.append({a.icon, a.tooltip, a.danger});
        setActionSpecs(specs);
    }

    // The record shown at a display position.
    const T& rowAt(int displayRow) const { return rows_[displayOrder()[displayRow]]; }

    TableCell cellFor(int row, int column) const override
    {
        const auto& c = columns_[column];
        return c.cell ? c.cell(rows_[row]) : TableCell{};
    }
    void rowPressed(int row) override
    {
        if (onRowTap_ && row >= 0 && row < rows_.size()) {
            // Copies: the action may rebuild the table.
            auto tap = onRowTap_;
            const T record = rows_[row];
            tap(record);
        }
    }
    bool actionOffered(int action, int row) const override
    {
        if (action < 0 || action >= actions_.size() || row < 0 || row >= rows_.size())
            return false;
        const auto& offered = actions_[action].offeredFor;
        return !offered || offered(rows_[row]);
    }
    void actionPressed(int action, int row) override
    {
        if (actionOffered(action, row) && actions_[action].onTap) {
            auto tap = actions_[action].onTap;
            const T record = rows_[row];
            tap(record);
        }
    }

protected:
    QVariant sortKeyFor(int row, int column) const override
    {
        const auto& c = columns_[column];
        return c.sortKey ? c.sortKey(rows_[row]) : QVariant();
    }
    int heightKeyFor(int row, int column) const override
    {
        const auto& c = columns_[column];
        return c.heightKey ? c.heightKey(rows_[row]) : 0;
    }

private:
    QList<AppColumn<T>> columns_;
    QList<T> rows_;
    std::function<void(const T&)> onRowTap_;
    QList<AppRowAction<T>> actions_;
};
