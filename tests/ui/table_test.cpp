/*
 * Checks a row table from two sides: state read from an AppTable that may never be shown, and real
 * mouse and key events sent to the view inside a shown Host. Most tests build the table from the
 * same columns and the four rows below, then compare the ids in shown order. The owner's list and
 * the shown order are kept apart, so sorting is read through positions while the list itself stays
 * as given. Rectangles for headings and actions come from the table, and are used once the host is
 * shown, so that clicks land where the view painted.
 */
#include "ui/app_button.h"
#include "support/shown_window.h"
#include "ui/empty_state.h"
#include "table_rows.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"
#include "ui/tokens/app_colors.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace table_test;

namespace {

// Two rows share the amount 50 (ids 1 and 3), which is what makes a stable sort visible. The given
// order, ids 1 to 4, matches neither the name order (2, 4, 1, 3) nor the amount order (4, 2, 1,
// 3), so a sort that did not run cannot pass for one that did.
QList<Row> rows()
{
    return {{"Meena", 50, 1}, {"Arjun", 20, 2}, {"Ravi", 50, 3}, {"Bela", 10, 4}};
}

QList<int> shownIds(const AppTable<Row>& table)
{
    // rows() is in the owner's order and serves here only for the count; rowAt(i) goes through the
    // sort, so the ids come out as the user sees them.
    QList<int> ids;
    for (int i = 0; i < table.rows().size(); ++i)
        ids << table.rowAt(i).id;
    return ids;
}

}  // namespace

TEST(AppTable, MinimumWidthDecidesSidewaysScrolling)
{
    AppTable<Row> table(columns(), rows());
    EXPECT_EQ(table.actionsWidth(), 0);
    // Both handlers are null, yet the actions take up width: the box is sized by the actions
    // given, not by what they run.
    table.setRowActions(
        QList<AppRowAction<Row>>{{AppIcon("edit"), u"Edit", nullptr}, {AppIcon("delete"), u"Delete", nullptr, true}});
    EXPECT_EQ(table.actionsWidth(), 68);
    // 68 + 32 + 3 × 46 + 46 + (96 + 12)
    EXPECT_EQ(table.minimumTableWidth(), 392);

    Host host(QSize(1000, 400));
    auto* shown = host.add(new AppTable<Row>(columns(), rows()));
    shown->setRowActions(
        QList<AppRowAction<Row>>{{AppIcon("edit"), u"Edit", nullptr}, {AppIcon("delete"), u"Delete", nullptr, true}});
    host.layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    host.show();
    // 391 is one pixel short of the minimum and must scroll; 392 fits exactly and must not. The
    // table's own answer and the real scroll bar's range are checked together so that they cannot
    // drift apart.
    for (int width : {391, 392, 600}) {
        shown->setFixedWidth(width);
        // The new width reaches the view through the event loop; reading the scroll bar before
        // this could see the previous width's range.
        QApplication::processEvents();
        EXPECT_EQ(shown->scrollsSideways(), width < 392) << width;
        EXPECT_EQ(shown->view()->horizontalScrollBar()->maximum() > 0, width < 392) << width;
        // The header's space over the actions is as wide as the actions box (plus the side inset).
        EXPECT_EQ(shown->view()->horizontalHeader()->sectionSize(3), 68 + 16);
    }
}

TEST(AppTable, HeadingsToggleTheSortAndKeysWithoutAColumnDoNothing)
{
    AppTable<Row> table(columns(), rows());
    // By name: Arjun (2), Bela (4), Meena (1), Ravi (3). Pressing the same heading afterwards
    // flips the direction, and a second press flips it back.
    table.setInitialSort(0, true);
    EXPECT_EQ(shownIds(table), (QList<int>{2, 4, 1, 3}));
    table.pressHeading(0);
    EXPECT_FALSE(table.sortAscending());
    EXPECT_EQ(shownIds(table), (QList<int>{3, 1, 4, 2}));
    table.pressHeading(0);
    EXPECT_EQ(shownIds(table), (QList<int>{2, 4, 1, 3}));
    // Another sortable heading sorts by it, ascending; equal amounts keep the given order.
    table.pressHeading(2);
    EXPECT_EQ(table.sortColumn(), 2);
    EXPECT_EQ(shownIds(table), (QList<int>{4, 2, 1, 3}));
    // Descending is not the ascending list read backwards. That would give 3, 1, 2, 4; the two
    // rows holding 50 keep their given order in both directions, so 1 still comes before 3.
    table.pressHeading(2);
    EXPECT_EQ(shownIds(table), (QList<int>{1, 3, 2, 4}));
    // A heading without a sort key does nothing.
    table.pressHeading(1);
    EXPECT_EQ(table.sortColumn(), 2);
    EXPECT_EQ(shownIds(table), (QList<int>{1, 3, 2, 4}));
    table.clearSort();
    EXPECT_FALSE(table.sortColumn().has_value());
    EXPECT_EQ(shownIds(table), (QList<int>{1, 2, 3, 4})) << "the given order again";
}

TEST(AppTable, SortIsStableAndSurvivesNewRowsAndFewerColumns)
{
    AppTable<Row> table(columns(), rows());
    table.setInitialSort(2, true);
    // The new list reads 6, 1, 2, 3, 4, 5. Adding a 50 at each end shows that ties follow the new
    // list and not ids or the earlier order, and that setRows keeps the sort chosen before it.
    QList<Row> next = rows();
    next.append({"Zoya", 50, 5});
    next.prepend({"Kabir", 50, 6});
    table.setRows(next);
    // Equal keys keep the owner's order: 6, 1, 3, 5 all hold 50.
    EXPECT_EQ(shownIds(table), (QList<int>{4, 2, 6, 1, 3, 5}));
    // The owner's list is never changed.
    EXPECT_EQ(table.rows().first().id, 6);

    // A stored sort column that no longer exists is ignored: the given order shows.
    table.setColumns(columns().mid(0, 2));
    EXPECT_EQ(shownIds(table), (QList<int>{6, 1, 2, 3, 4, 5}));
}

TEST(AppTable, HeadingClickSorts)
{
    Host host;
    auto* table = host.add(new AppTable<Row>(columns(), rows()));
    host.show();
    auto* header = table->view()->horizontalHeader();
    // The header is an item view, so its mouse events go to the viewport, and headingRect is used
    // in the viewport's coordinates.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, table->headingRect(0).center());
    EXPECT_EQ(table->sortColumn(), 0);
    EXPECT_EQ(shownIds(*table), (QList<int>{2, 4, 1, 3}));
    // Column 1 has no sort key, so the click leaves the sort on column 0 instead of clearing it.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, table->headingRect(1).center());
    EXPECT_EQ(table->sortColumn(), 0);
}

TEST(AppTable, EmptyRowsShowTheHeaderAndTheCompactEmptyState)
{
    Host host;
    auto* table = host.add(new AppTable<Row>(columns(), {}));
    table->setEmptyTitle(u"No parties yet");
    int added = 0;
    auto* add = new AppButton(u"Add customer", AppButtonVariant::primary, AppButtonSize::md);
    add->setOnPressed([&] { ++added; });
    table->setEmptyAction(add);
    host.show();
    EXPECT_TRUE(table->view()->isVisible());
    // With no rows the view shrinks to its header rather than hiding, and the empty state takes
    // the space beneath it.
    EXPECT_EQ(table->view()->height(), TableHeader::heightFor());
    EXPECT_TRUE(table->emptyState()->isVisible());
    EXPECT_TRUE(table->emptyState()->isCompact());
    EXPECT_GE(table->emptyState()->y(), table->view()->geometry().bottom());
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(added, 1);

    // Giving rows to the same table must undo the empty layout: the message hides and the view
    // grows by four rows of equal height.
    table->setRows(rows());
    EXPECT_FALSE(table->emptyState()->isVisible());
    EXPECT_EQ(table->view()->height(), TableHeader::heightFor() + table->rowsHeight());
    EXPECT_EQ(table->rowsHeight(), 4 * table->rowHeight(0));
}

TEST(AppTable, RowActionsDoNotRunTheRowTap)
{
    Host host;
    auto* table = host.add(new AppTable<Row>(columns(), rows()));
    QList<int> tapped, edited, deleted;
    table->setOnRowTap([&](const Row& r) { tapped << r.id; });
    table->setRowActions(
        QList<AppRowAction<Row>>{{AppIcon("edit"), u"Edit", [&](const Row& r) { edited << r.id; }},
                                 {AppIcon("delete"), u"Delete", [&](const Row& r) { deleted << r.id; }, true}});
    // Sorting first makes shown positions differ from the owner's, so a handler given the wrong
    // row would report another id. Shown row 0 is id 2 and shown row 2 is id 1.
    table->setInitialSort(0, true);
    host.show();
    auto* viewport = table->view()->viewport();
    // actionRect takes the shown row first, then the action: (0, 1) is delete on Arjun and (2, 0)
    // is edit on Meena.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, table->actionRect(0, 1).center());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, table->actionRect(2, 0).center());
    EXPECT_EQ(deleted, QList<int>{2});
    EXPECT_EQ(edited, QList<int>{1});
    EXPECT_TRUE(tapped.isEmpty());
    // x = 30 lies in the row's left part, away from the actions, while y is borrowed from row 3's
    // action to hit that row.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(30, table->actionRect(3, 0).center().y()));
    EXPECT_EQ(tapped, QList<int>{3});

    // Keyboard: Tab reaches the headings, then the rows; Down moves, Enter runs the current row.
    table->view()->clearFocus();
    // setFocus does nothing on a widget that already has the focus, so it is cleared first; the
    // view then sees a real focus change with the Tab reason.
    table->view()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table->view(), Qt::Key_Tab);
    EXPECT_TRUE(static_cast<TableView*>(table->view())->showsFocusBar(3)) << "the keys go on from the clicked row";
    // Home goes to shown row 0 and Down to row 1, which is Bela, so Return adds id 4. With Ctrl
    // held, Return must not tap, and the list stays the same.
    QTest::keyClick(table->view(), Qt::Key_Home);
    QTest::keyClick(table->view(), Qt::Key_Down);
    QTest::keyClick(table->view(), Qt::Key_Return);
    EXPECT_EQ(tapped, (QList<int>{3, 4}));
    QTest::keyClick(table->view(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(tapped, (QList<int>{3, 4}));
}

// A row that does not offer an action: its place is empty, a click there taps the row, a press
// by code does nothing, and the row's menu lists only what it offers.
TEST(AppTable, ARowOffersOnlyItsOwnActions)
{
    Host host;
    auto* table = host.add(new AppTable<Row>(columns(), rows()));
    QList<int> tapped, deleted;
    table->setOnRowTap([&](const Row& r) { tapped << r.id; });
    // Edit has no handler and no condition, and still counts as offered. Delete carries a
    // condition that turns down id 2.
    table->setRowActions(QList<AppRowAction<Row>>{{AppIcon("edit"), u"Edit", nullptr},
                                                  {AppIcon("delete"), u"Delete", [&](const Row& r) { deleted << r.id; },
                                                   true, [](const Row& r) { return r.id != 2; }}});
    table->setInitialSort(0, true);  // Arjun (2), Bela (4), Meena (1), Ravi (3)
    host.show();
    // The arguments run the other way round from actionRect: action first, then shown row. (1, 0)
    // is delete on Arjun, whom the condition turns down; (1, 1) is delete on Bela; (0, 0) is edit
    // on Arjun.
    EXPECT_FALSE(table->actionOfferedAt(1, 0));
    EXPECT_TRUE(table->actionOfferedAt(1, 1));
    EXPECT_TRUE(table->actionOfferedAt(0, 0));
    auto* viewport = table->view()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, table->actionRect(0, 1).center());
    table->pressAction(1, 0);
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_EQ(tapped, QList<int>{2});
    QTest::mouseClick(viewport, Qt::LeftButton, {}, table->actionRect(1, 1).center());
    EXPECT_EQ(deleted, QList<int>{4});
}

TEST(AppTable, RowsWithoutARowTapAreInert)
{
    Host host;
    auto* table = host.add(new AppTable<Row>(columns(), rows()));
    int edits = 0;
    table->setRowActions(QList<AppRowAction<Row>>{{AppIcon("edit"), u"Edit", [&](const Row&) { ++edits; }}});
    host.show();
    auto* view = static_cast<TableView*>(table->view());
    // The keyboard reaches the rows only for their actions' menu; Enter runs nothing.
    EXPECT_EQ(view->focusPolicy(), Qt::TabFocus);
    view->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(edits, 0);
    // Nothing to press, no action, no heading to sort: the keyboard passes the table by.
    QList<AppColumn<Row>> plain = columns();
    // Sortable headings are a reason of their own for the table to take the focus, so their keys
    // must go before the table can be skipped.
    for (auto& column : plain)
        column.sortKey = nullptr;
    auto* bare = host.add(new AppTable<Row>(plain, rows()));
    EXPECT_EQ(bare->view()->focusPolicy(), Qt::NoFocus);
    const QPoint onRow(30, table->actionRect(1, 0).center().y());
    QTest::mouseMove(view->viewport(), onRow);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    // No tint: the row paints white under the pointer.
    EXPECT_EQ(view->viewport()->grab().toImage().pixelColor(onRow + QPoint(200, 0)), AppColors::surface);
    // This click has no check of its own: the final count of 1 shows that it ran nothing, since
    // the action click below accounts for that one.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onRow);
    // The action still works and shows the hand.
    QTest::mouseMove(view->viewport(), table->actionRect(1, 0).center());
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, table->actionRect(1, 0).center());
    EXPECT_EQ(edits, 1);
}
