/*
 * Shows a table's rows and turns mouse, keyboard and menu input into row presses, checkbox toggles
 * and actions. Rows are counted here by their place on screen, and displayOrder gives the index
 * that cellFor and rowPressed take. A mouse press just remembers its target, and the release runs
 * it if it is still the same one. The keyboard is either on a heading (focusedHeading_ of 0 or
 * more) or on the current row (-1). The delegate reads hover and focus from the view and draws in
 * the rectangles the view tests clicks against, so the two have to change together.
 */
#include "ui/table/table_view.h"

#include "ui/dropdown_menu.h"
#include "ui/focus_rule.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/plain_text.h"
#include "ui/table/app_table_base.h"
#include "ui/table/cell_painter.h"
#include "ui/table/table_metrics.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

using namespace table_metrics;

namespace {

constexpr int kMenuWidth = 220;
constexpr int kFocusBar = 2;

}  // namespace

TableView::TableView(AppTableBase* table) : table_(table)
{
    setHorizontalHeader(new TableHeader(table));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab is not to step from cell to cell; focusNextPrevChild decides where it goes.
    setTabKeyNavigation(false);
    // Though hidden, the bar still holds the scroll position, which the hover update below and
    // ownScrollTakes rely on.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setAutoScroll(false);
    setWordWrap(false);
    // Stays so until updateFocusPolicy finds a row or a heading to stop on.
    setFocusPolicy(Qt::NoFocus);
    setItemDelegate(new TableDelegate(table, this));
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, AppColors::surface);
    viewport()->setPalette(pal);
    // Rows scrolled under a still pointer are hovered as if it had moved.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!viewport()->underMouse())
            return;
        const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
        const QModelIndex index = indexAt(pos);
        setHover(index.isValid() ? index.row() : -1, actionAt(pos).second, checkAt(pos));
    });
}

bool TableView::rowsReachable() const
{
    // Inert rows without actions take no keyboard focus.
    return table_->rowsPressable() || (table_->hasRowActions() && !table_->actionSpecs().isEmpty());
}

// Also takes -1 (no focused heading) and the section of the row actions, and answers false for
// both.
bool TableView::headingSortable(int section) const
{
    return section >= 0 && section < table_->columnCount() && table_->columnSpec(section).sortable;
}

// Returns the start when nothing sortable lies that way, so an arrow key stays put at the end.
// With headings 0 and 3 sortable, a step right from 0 gives 3, and from 3 gives 3 again; a start
// of -1 comes back as -1 when no heading sorts.
int TableView::nextSortable(int from, int step) const
{
    for (int s = from + step; s >= 0 && s < table_->columnCount(); s += step)
        if (headingSortable(s))
            return s;
    return from;
}

int TableView::firstHeading() const
{
    // The sorted heading, else the first sortable one; -1 without any.
    const std::optional<int> sorted = table_->sortColumn();
    return sorted && headingSortable(*sorted) ? *sorted : nextSortable(-1, +1);
}

void TableView::updateFocusPolicy()
{
    // An empty list whose headings do not sort has nothing to show the focus on: no stop.
    const bool rows = rowsReachable() && model() && model()->rowCount() > 0;
    setFocusPolicy(rows || firstHeading() >= 0 ? Qt::TabFocus : Qt::NoFocus);
    // A column that no longer sorts, or is gone, cannot keep the keyboard; it falls back to the
    // rows.
    if (!headingSortable(focusedHeading_))
        focusedHeading_ = -1;
}

// Moves the keyboard to a heading, or to the rows with -1. The ring is drawn in the header and the
// focus bar in the rows, and both depend on this value, so both are repainted.
void TableView::focusHeading(int section)
{
    focusedHeading_ = section;
    horizontalHeader()->viewport()->update();
    viewport()->update();
    announceHeading(section);
}

// The bar shows for the current row while the view has the focus through the keyboard and no
// heading holds it; a mouse press clears keyboardFocus_ and hides it.
bool TableView::showsFocusBar(int row) const
{
    return rowsReachable() && focusedHeading_ < 0 && keyboardFocus_ && hasFocus() && currentIndex().isValid() &&
        currentIndex().row() == row;
}

// The box that painting, checkbox hits and cut-text tips share. The last pixel row is left to the
// divider between rows.
QRect TableView::cellBox(const QModelIndex& index) const
{
    return innerBox(table_, index.column(), visualRect(index)).adjusted(cellInset, 0, -cellInset, -1);
}

// Buttons are packed against the right inset. In a cell from 0 to 99 with two actions, right is 83
// and left 24, so the buttons start at 26 and 56 and the second ends at 83. The extra 1 centres
// them in an even height: in 40 pixels the centre is 19 and the button runs from 6 to 33, with 6
// free above and below.
QRect TableView::actionRectIn(const QRect& cell, int action) const
{
    const int n = int(table_->actionSpecs().size());
    const int right = cell.right() - sideInset;
    const int left = right + 1 - n * actionPitch;
    const int x = left + action * actionPitch + (actionPitch - actionSide);
    return QRect(x, cell.center().y() - actionSide / 2 + (cell.height() % 2 ? 0 : 1), actionSide, actionSide);
}

// Gives the row and action under the point, or -1 for both. An action not offered on the row keeps
// its empty place, so the other buttons do not shift, and a point there hits no action.
std::pair<int, int> TableView::actionAt(const QPoint& point) const
{
    if (!table_->hasRowActions() || table_->actionSpecs().isEmpty())
        return {-1, -1};
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.column() != table_->columnCount())
        return {-1, -1};
    const QRect cell = visualRect(index);
    for (int a = 0; a < table_->actionSpecs().size(); ++a)
        if (actionRectIn(cell, a).contains(point) && table_->actionOfferedAt(a, index.row()))
            return {index.row(), a};
    return {-1, -1};
}

// Gives the row and column of an enabled checkbox under the point. The cell is built anew for each
// question, so the answer follows the table's present state.
std::pair<int, int> TableView::checkAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.column() >= table_->columnCount() || index.row() >= table_->displayOrder().size())
        return {-1, -1};
    const TableCell cell = table_->cellFor(table_->displayOrder()[index.row()], index.column());
    if (!cell.check || !cell.check->enabled)
        return {-1, -1};
    const QRect box = table_cells::checkRect(cellBox(index), table_->columnSpec(index.column()).alignment, cell);
    return box.contains(point) ? std::pair{index.row(), index.column()} : std::pair{-1, -1};
}

// Accepts -1, the value for no hovered row, and then does nothing. Otherwise it repaints the span
// from the first to the last column, the actions included.
void TableView::updateRow(int row)
{
    const int columns = model() ? model()->columnCount() : 0;
    if (row >= 0 && columns > 0)
        viewport()->update(QRect(visualRect(model()->index(row, 0)).topLeft(),
                                 visualRect(model()->index(row, columns - 1)).bottomRight()));
}

void TableView::setHover(int row, int action, std::pair<int, int> check)
{
    if (row == hoveredRow_ && action == hoveredAction_ && check == hoveredCheck_)
        return;
    const int oldRow = hoveredRow_;
    hoveredRow_ = row;
    hoveredAction_ = action;
    hoveredCheck_ = check;
    // The old row is repainted even when the row stays the same, because the hovered action or
    // checkbox in it may have changed.
    updateRow(oldRow);
    if (row != oldRow)
        updateRow(row);
    updateCursor();
}

void TableView::updateCursor()
{
    // The hand marks what a click would act on; an inert row, a disabled checkbox or an action not
    // offered does not bring it by itself.
    const bool hand = hoveredAction_ >= 0 || hoveredCheck_.first >= 0 || (hoveredRow_ >= 0 && table_->rowsPressable());
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TableView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    setHover(index.isValid() ? index.row() : -1, actionAt(pos).second, checkAt(pos));
}

void TableView::leaveEvent(QEvent* event)
{
    setHover(-1, -1, {-1, -1});
    QTableView::leaveEvent(event);
}

void TableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    pressedAction_ = actionAt(pos);
    // A point counts as one target at most: the action first, then the checkbox, then the row.
    pressedCheck_ = pressedAction_.first < 0 ? checkAt(pos) : std::pair{-1, -1};
    const QModelIndex index = indexAt(pos);
    // A press on a checkbox, or on a disabled one's place, is never the row's.
    const bool onCheck = index.isValid() && index.column() < table_->columnCount() &&
        table_->checkRect(index.row(), index.column()).contains(pos);
    // checkAt leaves out disabled boxes, so onCheck is what keeps a click on one from opening the
    // row.
    pressedRow_ = pressedAction_.first < 0 && !onCheck && index.isValid() && table_->rowsPressable() ? index.row() : -1;
    // Using the mouse puts the keyboard's focus bar away until a key or Tab brings it back.
    if (keyboardFocus_) {
        keyboardFocus_ = false;
        viewport()->update();
    }
}

void TableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // Copied and cleared before anything runs, so a handler that shows a dialog or changes the
    // rows leaves no old press behind.
    const auto pressedAction = pressedAction_;
    const auto pressedCheck = pressedCheck_;
    const int pressedRow = pressedRow_;
    pressedAction_ = {-1, -1};
    pressedCheck_ = {-1, -1};
    pressedRow_ = -1;
    const auto& order = table_->displayOrder();
    if (pressedAction.first >= 0) {
        // Both the row and the action have to match; releasing on the same button of another row
        // does nothing.
        if (actionAt(pos) == pressedAction)
            runAction(pressedAction.second, pressedAction.first);
        return;
    }
    if (pressedCheck.first >= 0) {
        if (checkAt(pos) == pressedCheck) {
            // Built again at release, so the new state is the opposite of the one the cell has
            // now. The local copy also keeps onToggle alive while it runs, should the handler
            // replace the rows.
            const TableCell cell = table_->cellFor(order[pressedCheck.first], pressedCheck.second);
            if (cell.check && cell.check->onToggle)
                cell.check->onToggle(!cell.check->ticked);
        }
        return;
    }
    const QModelIndex index = indexAt(pos);
    // Any column of the pressed row will do. The size is checked because the rows may have become
    // fewer since the press.
    if (pressedRow >= 0 && index.isValid() && index.row() == pressedRow && pressedRow < order.size())
        runRow(pressedRow);
}

void TableView::markRow(int row)
{
    // The keyboard goes on from the row the user acted on, and what it opens gives the focus
    // back to it (a click leaves the focus where it was).
    if (currentIndex().row() != row)
        setCurrentIndex(model()->index(row, 0));
    focus_rule::markOpener(this);
}

void TableView::runRow(int row)
{
    const focus_rule::UserPress press;
    markRow(row);
    // rowPressed takes the index from displayOrder, while pressAction in runAction takes the place
    // on screen; mixing them up would act on another record once the rows are sorted.
    table_->rowPressed(table_->displayOrder()[row]);
}

void TableView::runAction(int action, int row)
{
    const focus_rule::UserPress press;
    markRow(row);
    table_->pressAction(action, row);
}

void TableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press of a quick pair. Handled as a press, it
    // lets the second release run its target too.
    mousePressEvent(event);
}

// Toggles the first checkbox found in the row, from left to right. The result tells whether the
// row has one, not whether it changed: on false, Space goes on to press the row.
bool TableView::toggleCheck(int row)
{
    const auto& order = table_->displayOrder();
    if (row < 0 || row >= order.size())
        return false;
    for (int c = 0; c < table_->columnCount(); ++c) {
        const TableCell cell = table_->cellFor(order[row], c);
        if (!cell.check)
            continue;
        if (cell.check->enabled && cell.check->onToggle)
            cell.check->onToggle(!cell.check->ticked);
        return true;  // a disabled box still keeps Space from running the row
    }
    return false;
}

// The nearest scroll area around the table, if there is one; it is the page that scrolls when the
// table does not scroll its own rows.
QScrollArea* TableView::page() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget())
            return area;
    return nullptr;
}

int TableView::rowsPerPage(int row) const
{
    const QScrollArea* area = page();
    const int shown = table_->scrollsOwnRows() || !area ? viewport()->height() : area->viewport()->height();
    // One row less than fits, so a row stays in sight across the jump: 400 pixels with rows of 48
    // hold 8, and the step is 7. The inner limit prevents a division by zero, the outer one a step
    // of 0.
    return qMax(1, shown / qMax(1, table_->rowHeight(row)) - 1);
}

void TableView::moveTo(int row)
{
    keyboardFocus_ = true;
    setCurrentIndex(model()->index(row, 0));
    viewport()->update();
    if (table_->scrollsOwnRows())
        scrollTo(model()->index(row, 0));
    // The page around the table shows the row, and the heading with it when the table scrolls
    // its own rows.
    QScrollArea* area = page();
    if (!area)
        return;
    // Read after the table's own scrolling, which moves the row; an earlier rectangle would send
    // the page to the wrong place.
    const QRect rect = visualRect(model()->index(row, 0));
    const QPoint top = viewport()->mapTo(area->widget(), QPoint(0, rect.top()));
    const int margin = rect.height();
    // Aims at the row's middle with half a row plus a whole one as margin. For a row of 48 that is
    // 24 + 48 = 72 each way, so a neighbour shows above and below.
    area->ensureVisible(top.x(), top.y() + rect.height() / 2, 0, rect.height() / 2 + margin);
    // Comes last, so when the page cannot show both the row and the table's top, the top with its
    // headings wins.
    if (table_->scrollsOwnRows())
        area->ensureVisible(0, mapTo(area->widget(), QPoint(0, 0)).y(), 0, 0);
}

void TableView::headingKey(QKeyEvent* event)
{
    // The keypad's own modifier is let through, so its arrows and Enter work; any real modifier
    // leaves the key to the parent.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left: focusHeading(nextSortable(focusedHeading_, -1)); break;
    case Qt::Key_Right: focusHeading(nextSortable(focusedHeading_, +1)); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: table_->pressHeading(focusedHeading_); break;
    // Goes where Tab goes: to the rows, or on to the next widget when there are no rows to reach.
    case Qt::Key_Down:
        if (!focusNextPrevChild(true))
            event->ignore();
        return;
    default: event->ignore(); return;
    }
    event->accept();
}

bool TableView::focusNextPrevChild(bool next)
{
    // Tab moves from the headings to the rows and Backtab back, before leaving the table.
    if (hasFocus()) {
        const int rows = model() ? model()->rowCount() : 0;
        if (next && focusedHeading_ >= 0 && rowsReachable() && rows > 0) {
            focusHeading(-1);
            // Returns to the row the keyboard was on before, or to the first.
            moveTo(currentIndex().isValid() ? currentIndex().row() : 0);
            return true;
        }
        if (!next && focusedHeading_ < 0 && firstHeading() >= 0) {
            focusHeading(firstHeading());
            return true;
        }
    }
    return QTableView::focusNextPrevChild(next);
}

void TableView::keyPressEvent(QKeyEvent* event)
{
    // A key meant for a sheet that just closed does not open a row.
    if (focus_rule::heldKey(this, event)) {
        event->accept();
        return;
    }
    if (focusedHeading_ >= 0) {
        headingKey(event);
        return;
    }
    const int rows = model() ? model()->rowCount() : 0;
    if (!rowsReachable() || rows == 0) {
        event->ignore();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    // Tested before other modifiers are turned away, because Shift+F10 carries one.
    const bool menuKey = (event->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
    if (menuKey) {
        openActionMenu(row);
        event->accept();
        return;
    }
    if (mods != Qt::NoModifier) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (table_->rowsPressable())
            runRow(row);
        // Taken even when the rows cannot be pressed, so Enter does not pass to a parent from a
        // table that has just row actions.
        event->accept();
        return;
    case Qt::Key_Space:
        if (!toggleCheck(row) && table_->rowsPressable())
            runRow(row);
        event->accept();
        return;
    // Moves stop at the first and last row and do not wrap: with 10 rows, a page of 7 from row 8
    // ends at 9.
    case Qt::Key_Down: row = qMin(rows - 1, row + 1); break;
    case Qt::Key_Up: row = qMax(0, row - 1); break;
    case Qt::Key_PageDown: row = qMin(rows - 1, row + rowsPerPage(row)); break;
    case Qt::Key_PageUp: row = qMax(0, row - rowsPerPage(row)); break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = rows - 1; break;
    default: event->ignore(); return;
    }
    moveTo(row);
    event->accept();
}

void TableView::contextMenuEvent(QContextMenuEvent* event)
{
    // By mouse the menu belongs to the row under the pointer; from the keyboard the pointer's
    // place means nothing, so the current row is used.
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex index = indexAt(event->pos());
        if (!index.isValid()) {
            event->ignore();
            return;
        }
        openActionMenu(index.row());
    } else if (currentIndex().isValid()) {
        openActionMenu(currentIndex().row());
    }
    event->accept();
}

void TableView::openActionMenu(int row)
{
    // menuOpen_ stays set while a menu waits for its choice, so a second request in that time is
    // dropped.
    if (menuOpen_ || !table_->hasRowActions() || table_->actionSpecs().isEmpty() || row < 0 ||
        row >= table_->displayOrder().size())
        return;
    QCoro::connect(runActionMenu(row), this, [] {});
}

QCoro::Task<> TableView::runActionMenu(int row)
{
    OverlayLayer* layer = OverlayLayer::install(window());
    if (!layer)
        co_return;
    // The view may be destroyed while the menu is open. After the wait this pointer has to be
    // checked before any member is touched.
    QPointer<TableView> self(this);
    QStringList labels;
    QList<int> offered;  // the action of each menu entry
    // Entries are numbered without gaps, actions are not: if action 1 of three is not offered,
    // offered holds 0 and 2, and choosing entry 1 runs action 2.
    for (int a = 0; a < table_->actionSpecs().size(); ++a) {
        if (table_->actionOfferedAt(a, row)) {
            labels << table_->actionSpecs()[a].tooltip.shown();
            offered.append(a);
        }
    }
    if (labels.isEmpty())
        co_return;
    // Under the row, at its right end where the action buttons sit.
    const QRect rowRect =
        visualRect(model()->index(row, 0)).united(visualRect(model()->index(row, model()->columnCount() - 1)));
    // With a row whose last pixel is 799 and a menu of 220, the anchor starts at 800 - 220 - 16 =
    // 564 and ends at 783, in line with the last button.
    const int width = qMin(kMenuWidth, rowRect.width());
    const QRect anchor(viewport()->mapTo(window(), QPoint(rowRect.right() + 1 - width - sideInset, rowRect.top())),
                       QSize(width, rowRect.height()));
    const quint64 generation = table_->rowsGeneration();
    // Set before the wait, so focusOutEvent keeps the row's focus bar while the menu has the
    // focus.
    menuOpen_ = true;
    keyboardFocus_ = true;
    setCurrentIndex(model()->index(row, 0));
    updateRow(row);
    const std::any result = co_await waitFor(openChoiceMenu(layer, anchor, labels, std::nullopt));
    if (!self)
        co_return;
    menuOpen_ = false;
    // focusInEvent leaves the keyboard state alone for this reason, so the focus returns to the
    // row and not to a heading.
    setFocus(Qt::OtherFocusReason);
    keyboardFocus_ = true;
    updateRow(row);
    const std::optional<int> chosen = overlayValue<int>(result);
    // Rows handed over while the menu was open may put another record at this place.
    if (!chosen || *chosen < 0 || *chosen >= offered.size() || table_->rowsGeneration() != generation)
        co_return;
    runAction(offered[*chosen], row);
}

void TableView::focusInEvent(QFocusEvent* event)
{
    const auto reason = event->reason();
    // Tab comes in at the headings, Backtab at the rows (each when there are any).
    const bool rows = rowsReachable() && model() && model()->rowCount() > 0;
    // firstHeading gives -1 when nothing sorts, which puts the keyboard on the rows.
    if (reason == Qt::TabFocusReason)
        focusHeading(firstHeading());
    else if (reason == Qt::BacktabFocusReason)
        focusHeading(rows ? -1 : firstHeading());
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
        keyboardFocus_ = true;
        // Gives the focus bar a row to show on the first time the keyboard arrives.
        if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
            setCurrentIndex(model()->index(0, 0));
    } else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
               reason != Qt::OtherFocusReason) {
        // Reached by a click, for one. A return from another window, a popup or a menu skips this,
        // so the bar is as it was before.
        keyboardFocus_ = false;
    }
    QTableView::focusInEvent(event);
    viewport()->update();
}

void TableView::focusOutEvent(QFocusEvent* event)
{
    // Keeps the state when the focus is lost for a while and will come back, as on a switch of
    // windows.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason && !menuOpen_)
        keyboardFocus_ = false;
    QTableView::focusOutEvent(event);
    viewport()->update();
    // The heading's ring lives in the header, which the update above does not reach.
    horizontalHeader()->viewport()->update();
}

bool TableView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // An action's tooltip goes before cut text. The rectangle given with each tip closes it
        // once the pointer leaves that button or cell.
        const auto [row, action] = actionAt(help->pos());
        if (action >= 0) {
            const QString tip = table_->actionSpecs()[action].tooltip.shown();
            QToolTip::showText(help->globalPos(), kit::plainToolTip(tip), viewport(),
                               actionRectIn(visualRect(model()->index(row, table_->columnCount())), action));
        } else if (const QString whole = cutTextAt(help->pos()); !whole.isEmpty()) {
            // A cell cut with an ellipsis shows its whole text.
            QToolTip::showText(help->globalPos(), kit::plainToolTip(whole), viewport(),
                               visualRect(indexAt(help->pos())));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QTableView::viewportEvent(event);
}

// Measures in the same box the delegate paints in. Empty outside the cells, over the row actions
// and for text that fits.
QString TableView::cutTextAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    const QList<int>& order = table_->displayOrder();
    if (!index.isValid() || index.column() >= table_->columnCount() || index.row() >= order.size())
        return {};
    return table_cells::cutText(cellBox(index), table_->cellFor(order[index.row()], index.column()));
}

void TableView::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    // A mostly sideways turn goes to the base class; a mostly vertical one stays here just while
    // the table's own rows can take it.
    if (qAbs(dy) > qAbs(event->angleDelta().x()) && !ownScrollTakes(dy)) {
        event->ignore();  // the page scrolls
        return;
    }
    QTableView::wheelEvent(event);
}

// Decides between the rows and the page. Upwards (dy above 0) the rows move until they reach their
// top, then the page does.
bool TableView::ownScrollTakes(int dy) const
{
    if (!table_->scrollsOwnRows() || dy == 0)
        return false;
    const QScrollBar* own = verticalScrollBar();
    if (dy > 0)
        return own->value() > own->minimum();
    if (own->value() >= own->maximum())
        return false;
    // Down, the page first brings the heading to its top (or its own end), then the rows move.
    const QScrollArea* area = page();
    if (!area)
        return true;
    // With the table's top 120 pixels below the page's, the page scrolls; at 0 or above, or with
    // the page at its end, the rows do.
    const QScrollBar* pageBar = area->verticalScrollBar();
    return pageBar->value() >= pageBar->maximum() || mapTo(area->viewport(), QPoint(0, 0)).y() <= 0;
}

// ---- delegate ----

TableDelegate::TableDelegate(AppTableBase* table, TableView* view)
    : QStyledItemDelegate(view), table_(table), view_(view)
{}

QSize TableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The width is 0 because the sections are fixed and take no width from a cell; just the height
    // matters.
    return QSize(0, table_->rowHeight(index.row()));
}

void TableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const int section = index.column();
    const QRect rect = option.rect;
    const bool rowHovered = table_->rowsPressable() && view_->hoveredRow() == row;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(rect, rowHovered ? AppColors::hover : AppColors::surface);
    const int rows = index.model()->rowCount();
    // The last row has no divider below it.
    if (row < rows - 1)
        p->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), AppColors::border);
    if (section == 0 && view_->showsFocusBar(row)) {
        // Inside a bordered frame, whose 1-pixel border lies over the rows' first pixel: the bar
        // starts after it, so both of its pixels show.
        const int left = rect.left() + (table_->isBordered() ? 1 : 0);
        p->fillRect(QRect(left, rect.top(), kFocusBar, rect.height()), AppColors::brand);
    }

    const QList<int>& order = table_->displayOrder();
    // The model may count more rows than the order holds; such a row gets its ground and nothing
    // else.
    if (row >= order.size()) {
        p->restore();
        return;
    }
    if (section == table_->columnCount()) {
        // Row actions, as icon buttons of 28.
        const auto& actions = table_->actionSpecs();
        for (int a = 0; a < actions.size(); ++a) {
            if (!table_->actionOfferedAt(a, row))
                continue;
            const QRect box = view_->actionRectIn(rect, a);
            const bool hovered = view_->hoveredRow() == row && view_->hoveredAction() == a;
            if (hovered) {
                p->setPen(Qt::NoPen);
                // A shade darker than the hover ground, so the button stands out on a hovered row.
                p->setBrush(AppColors::hover.darker(102));
                p->drawRoundedRect(QRectF(box), AppRadius::br, AppRadius::br);
            }
            QColor color = AppColors::faint;
            if (actions[a].danger)
                color = AppColors::danger;
            else if (rowHovered)
                color = AppColors::inkSoft;
            // The icon is 0.55 of the button's side, 15.4 pixels in 28. A dangerous action keeps
            // its colour whether the row is hovered or not.
            icons::paint(*p, QRectF(box), actions[a].icon, 0.55 * actionSide, color);
        }
        p->restore();
        return;
    }
    table_cells::PaintContext context;
    context.pictures = table_->pictures();
    context.widget = view_;
    context.checkHovered = view_->hoveredCheck() == std::pair{row, section};
    // Drawn in cellBox, not in the option's rectangle, so the checkbox lies where checkAt looks
    // for it.
    table_cells::paint(*p, view_->cellBox(index), table_->columnSpec(section).alignment,
                       table_->cellFor(order[row], section), context);
    p->restore();
}
