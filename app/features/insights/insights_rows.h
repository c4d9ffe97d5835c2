#pragma once

#include "features/insights/insights_model.h"
#include "ui/interactive.h"
#include "ui/table/app_table.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class ElidedText;
class EmptyState;
class HBar;

namespace insights {

// Opens a record by section slug and id (the workspace's search-result opener).
using OpenResult = std::function<void(const QString& kind, const QString& id)>;

// A row highlighted under the pointer that runs its action on a tap, Enter or Space.
class HoverRow : public Interactive {
    Q_OBJECT
public:
    explicit HoverRow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "Top defaulters": the first three active reports, largest due first, or the empty state.
class TopDefaulters : public QWidget {
    Q_OBJECT
public:
    explicit TopDefaulters(OpenResult onOpen, QWidget* parent = nullptr);
    ~TopDefaulters() override;
    void setDefaulters(const QList<DefaulterPtr>& ranked, const DemoStore& store);

    int shownRows() const;
    HoverRow* row(int index) const;
    EmptyState* emptyState() const { return empty_; }

private:
    struct Row;
    QList<Row*> rows_;
    QStringList ids_;
    EmptyState* empty_;
    OpenResult onOpen_;
};

// The first six parties as bars scaled to the first one's balance, or the empty state; a tap
// opens the party's ledger.
class Rankings : public QWidget {
    Q_OBJECT
public:
    Rankings(const QColor& color, OpenResult onOpen, QWidget* parent = nullptr);
    void setParties(const QList<PartyBalance>& parties);

    QList<HBar*> shownBars() const;
    HoverRow* row(int index) const { return rows_.value(index); }
    EmptyState* emptyState() const { return empty_; }

private:
    QList<HoverRow*> rows_;
    QList<HBar*> bars_;
    QStringList ids_;
    EmptyState* empty_;
    QColor color_;
    OpenResult onOpen_;
};

// The low-stock products, least stock first, as rows without headings: name over category, what is
// left against the alert level, the price. A table, not a widget per row: a catalogue may hold many.
AppTable<ProductPtr>* lowStockTable(OpenResult onOpen, QWidget* parent);

}  // namespace insights
