// The texts of a table as assistive technology reads them: each cell by what it shows, each
// heading by its label and, while the rows are sorted by it, the order.
#include "i18n/i18n.h"
#include "ui/accessibility.h"
#include "ui/kit_tr.h"
#include "ui/table/app_table_base.h"
#include "ui/table/table_view.h"

#include <QAccessible>
#include <QAccessibleTableInterface>

namespace {

const AppTableBase* tableOf(const TableModel* model)
{
    return qobject_cast<const AppTableBase*>(model->QObject::parent());
}

QString cellText(const AppTableBase& table, int displayRow, int column)
{
    if (column >= table.columnCount()) {
        // The row's actions, by their tooltips.
        QStringList actions;
        for (int a = 0; a < table.actionSpecs().size(); ++a) {
            if (table.actionOfferedAt(a, displayRow))
                actions << table.actionSpecs()[a].tooltip.shown();
        }
        return actions.join(QStringLiteral(", "));
    }
    const TableCell cell = table.cellFor(table.displayOrder()[displayRow], column);
    if (cell.paint && !cell.spoken.isEmpty())
        return cell.spoken.shown();
    QStringList lines;
    for (const CellText& line : {cell.text, cell.secondary, cell.tertiary}) {
        if (const QString shown = line.shown(); !shown.trimmed().isEmpty())
            lines << shown;
    }
    if (cell.badgeBelow && !cell.badgeBelow->label.isEmpty())
        lines << cell.badgeBelow->label.shown();
    // A cell that shows no text (a tick box, a picture) reads as its column.
    if (lines.isEmpty() && (cell.check || cell.picture || cell.icon))
        return table.columnSpec(column).label.shown();
    return lines.join(QStringLiteral(", "));
}

}  // namespace

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    const AppTableBase* table = tableOf(this);
    if (!table || !index.isValid() || index.row() >= table->displayOrder().size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return cellText(*table, index.row(), index.column());
    default: return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const AppTableBase* table = tableOf(this);
    if (!table || orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section >= table->columnCount())
        return trText(QStringLiteral("Actions"));
    const UiText& heading = table->columnSpec(section).label;
    if (table->sortColumn() != section)
        return heading.shown();
    const UiText sorted(table->sortAscending() ? QStringLiteral("%1, sorted ascending")
                                               : QStringLiteral("%1, sorted descending"));
    return sorted.arg(heading).shown();
}

void TableView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Named by what holds it (its panel, sheet or page), in the current language.
    if (!property("namedByTitle").toBool() && accessibleName().isEmpty()) {
        setProperty("namedByTitle", true);
        kit::onLanguageChanged(this, [this] { setAccessibleName(accessibility::titleAround(this)); });
    }
    if (property("namedByTitle").toBool())
        setAccessibleName(accessibility::titleAround(this));
}

void TableView::announceHeading(int section)
{
    if (!hasFocus() || !model())
        return;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    if (!table)
        return;
    QAccessibleInterface* focused = nullptr;
    if (section >= 0) {
        // The headings come first among the table's children, one per column.
        focused = view->child(section);
    } else if (currentIndex().isValid()) {
        focused = table->cellAt(currentIndex().row(), currentIndex().column());
    }
    if (!focused)
        return;
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}
