// The table from the keyboard alone: headings, rows and row actions.
#include "support/key_name.h"
#include "support/shown_window.h"
#include "table_rows.h"
#include "ui/dropdown_menu.h"
#include "ui/overlay_route.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"
#include "ui/tokens/app_colors.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace table_test;

namespace {

// Names are zero-padded to two digits, so up to 100 rows their text order is their id order.
// Amounts run 0, 2, 4, 1, 3 and then repeat, so sorting by amount reorders the rows and gives
// ties: ids 0 and 5 both have 0.
QList<Row> someRows(int count)
{
    QList<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("Party %1").arg(i, 2, 10, QLatin1Char('0')), double((i * 7) % 5), i});
    return rows;
}

// A main window whose page scrolls: a field, then a long table.
struct Page {
    // The callbacks keep `this` to write to `log`, so a Page has to stay where it was built.
    explicit Page(int rowCount)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        field = new QLineEdit;
        column->addWidget(field);
        table = new AppTable<Row>(columns(), someRows(rowCount));
        table->setOnRowTap([this](const Row& r) { log << QStringLiteral("open %1").arg(r.id); });
        table->setRowActions(QList<AppRowAction<Row>>{
            {AppIcon("edit"), u"Edit", [this](const Row& r) { log << QStringLiteral("edit %1").arg(r.id); }},
            {AppIcon("delete"), u"Delete", [this](const Row& r) { log << QStringLiteral("delete %1").arg(r.id); },
             true}});
        column->addWidget(table);
        area = new QScrollArea(&window.widget);
        // The content takes the area's width but keeps the height it needs, which is what makes a
        // long table scroll the page.
        area->setWidgetResizable(true);
        area->setWidget(content);
        area->setGeometry(window.widget.rect());
        area->show();
        // Starting in the field, just before the table, lets one Tab enter the table and a Backtab
        // from its headings come back here.
        field->setFocus();
    }
    TableView* view() const { return static_cast<TableView*>(table->view()); }
    // The list in the route opened last, or null when no route is open or that route holds no
    // list.
    ChoiceList* menu() const
    {
        const auto open = window.layer->openRoutes();
        return open.isEmpty() ? nullptr : open.last()->findChild<ChoiceList*>();
    }
    // Sends the key to whichever widget has the focus at that moment, as a real keyboard would, so
    // a test must wait for the focus to settle before its next key.
    void key(int key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
    }

    // Declared first so that it exists when the constructor body puts the scroll area into it. The
    // widgets behind the pointers below belong to their Qt parents and go with the window.
    MainWindow window{QSize(900, 500)};
    QScrollArea* area;
    QLineEdit* field;
    AppTable<Row>* table;
    QStringList log;
};

// The 2-pixel bar at the left edge of a row, as the window shows it: at the table's edge, or
// right inside a bordered table's frame.
bool barDrawn(TableView* view, int row, bool bordered = false)
{
    // Climbs from the view to the table around it, because the picture has to include the table's
    // own edge and frame.
    QWidget* table = view->parentWidget();
    while (table && !qobject_cast<AppTableBase*>(table))
        table = table->parentWidget();
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    const QImage shot = table->grab().toImage();
    // The row's rect is in viewport coordinates; the picture also has the heading above the rows,
    // so the height is mapped to the table.
    const int y = view->viewport()->mapTo(table, rect.center()).y();
    const int x = bordered ? 1 : 0;
    // The third pixel must differ, so a row filled with the brand colour does not pass for a bar.
    // Bordered, pixels 1 and 2 are the bar and 3 is not; otherwise 0 and 1 are, and 2 is not.
    return shot.pixelColor(x, y) == AppColors::brand && shot.pixelColor(x + 1, y) == AppColors::brand &&
        shot.pixelColor(x + 2, y) != AppColors::brand;
}

}  // namespace

TEST(AppTableKeyboard, TabReachesTheHeadingsThenTheRowsAndEnterWorksOnBoth)
{
    Page page(6);
    page.key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page.view());
    EXPECT_EQ(page.view()->focusedHeading(), 0);
    EXPECT_FALSE(page.view()->showsFocusBar(0));
    page.key(Qt::Key_Return);
    EXPECT_EQ(page.table->sortColumn(), 0);
    EXPECT_TRUE(page.table->sortAscending());
    page.key(Qt::Key_Return);
    EXPECT_FALSE(page.table->sortAscending());
    // Right skips the heading that cannot sort.
    page.key(Qt::Key_Right);
    // From heading 0 straight to 2: the Note column between them has no sort value.
    EXPECT_EQ(page.view()->focusedHeading(), 2);
    page.key(Qt::Key_Space);
    EXPECT_EQ(page.table->sortColumn(), 2);

    page.key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page.view());
    EXPECT_EQ(page.view()->focusedHeading(), -1);
    EXPECT_TRUE(page.view()->showsFocusBar(0));
    page.key(Qt::Key_Down);
    page.key(Qt::Key_Down);
    EXPECT_TRUE(page.view()->showsFocusBar(2));
    page.key(Qt::Key_Return);
    // The rows are sorted by amount by now, so display row 2 need not hold id 2; the expected id
    // is read from the table.
    EXPECT_EQ(page.log, QStringList{QStringLiteral("open %1").arg(page.table->rowAt(2).id)});

    // Backtab goes back to the headings, then out of the table.
    page.key(Qt::Key_Backtab, Qt::ShiftModifier);
    // The headings remember where the focus was: it returns to Amount, not to the first one.
    EXPECT_EQ(page.view()->focusedHeading(), 2);
    page.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), page.field);
}

// In a bordered table the frame's border lies over the rows' first pixel: both pixels of the bar
// show right inside it.
TEST(AppTableKeyboard, ABorderedTablesFocusBarShowsBothItsPixels)
{
    Page page(3);
    page.table->setBordered(true);
    // The first Tab stops at the headings, the second at the rows.
    page.key(Qt::Key_Tab);
    page.key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page.view());
    EXPECT_TRUE(barDrawn(page.view(), 0, true));
    EXPECT_FALSE(barDrawn(page.view(), 1, true));
}

TEST(AppTableKeyboard, ARowReachedByTabShowsTheFocusBarAndEnterOrSpaceOpensIt)
{
    // A new page for each key, so the log and the focus start afresh.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(testing_support::keyName(key));
        Page page(6);
        page.key(Qt::Key_Tab);
        page.key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), page.view());
        EXPECT_TRUE(barDrawn(page.view(), 0));
        EXPECT_FALSE(barDrawn(page.view(), 1));
        page.key(Qt::Key_Down);
        EXPECT_FALSE(barDrawn(page.view(), 0));
        EXPECT_TRUE(barDrawn(page.view(), 1));
        page.key(key);
        EXPECT_EQ(page.log, QStringList{QStringLiteral("open %1").arg(page.table->rowAt(1).id)});

        // A click opens its row and draws no bar.
        QTest::mouseClick(page.view()->viewport(), Qt::LeftButton, {},
                          page.view()->visualRect(page.view()->model()->index(3, 1)).center());
        // The log already holds the row opened by key, hence the last entry. The bar must also be
        // gone from row 1, where the keyboard had put it.
        EXPECT_EQ(page.log.last(), QStringLiteral("open %1").arg(page.table->rowAt(3).id));
        for (int row = 0; row < 6; ++row)
            EXPECT_FALSE(barDrawn(page.view(), row)) << row;
    }
}

TEST(AppTableKeyboard, TheMenuKeyOpensTheRowsActionsAndRunsTheChosenOneOnThatRow)
{
    Page page(6);
    // Focus that comes in backwards lands on the rows, not on a heading, so End goes to the last
    // row.
    page.view()->setFocus(Qt::BacktabFocusReason);
    page.key(Qt::Key_End);
    const int last = page.table->rowAt(5).id;
    page.key(Qt::Key_F10, Qt::ShiftModifier);
    ChoiceList* menu = page.menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->shownLabels(), (QStringList{QStringLiteral("Edit"), QStringLiteral("Delete")}));
    // The menu opens with Edit current, so one Down reaches Delete.
    page.key(Qt::Key_Down);
    page.key(Qt::Key_Return);
    // The action may run after the key press has returned, so the log is polled for up to two
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.log.isEmpty(); }, 2000));
    EXPECT_EQ(page.log, QStringList{QStringLiteral("delete %1").arg(last)});
    // The rows have the focus again, on the same row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.view()->hasFocus(); }, 2000));
    EXPECT_TRUE(page.view()->showsFocusBar(5));

    // A row that does not offer Delete lists only Edit.
    page.table->setRowActions(QList<AppRowAction<Row>>{
        {AppIcon("edit"), u"Edit", [&](const Row& r) { page.log << QStringLiteral("edit %1").arg(r.id); }},
        {AppIcon("delete"), u"Delete", [&](const Row& r) { page.log << QStringLiteral("delete %1").arg(r.id); }, true,
         [last](const Row& r) { return r.id != last; }}});
    // The focus is still on row 5, whose id is `last`, so the condition given with Delete is false
    // for it.
    page.key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_NE(page.menu(), nullptr);
    EXPECT_EQ(page.menu()->shownLabels(), QStringList{QStringLiteral("Edit")});
    page.key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.log.size() == 2; }, 2000));
    EXPECT_EQ(page.log.last(), QStringLiteral("edit %1").arg(last));
    // Without this wait, the next key could go to the closing menu instead of the rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.view()->hasFocus(); }, 2000));

    // The menu key itself, and Escape closes the menu without running anything.
    page.key(Qt::Key_Up);
    page.key(Qt::Key_Menu);
    ASSERT_NE(page.menu(), nullptr);
    page.key(Qt::Key_Escape);
    // Both must hold: the route is gone and the view no longer counts its menu as open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.menu() == nullptr && !page.view()->actionMenuOpen(); }, 2000));
    // Still the delete and the edit from before.
    EXPECT_EQ(page.log.size(), 2);
}

TEST(AppTableKeyboard, MovingDownAlongALongTableScrollsThePageToTheRow)
{
    Page page(60);
    page.view()->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(page.area->verticalScrollBar()->value(), 0);
    // Thirty steps down from row 0 end on row 30, well below what the 500-high window shows at
    // first.
    for (int i = 0; i < 30; ++i)
        page.key(Qt::Key_Down);
    // True when the row's full height lies inside the page's visible part; a row cut at either
    // edge does not count.
    const auto shown = [&](int row) {
        const QRect rect = page.view()->visualRect(page.view()->model()->index(row, 0));
        const QPoint top = page.view()->viewport()->mapTo(page.area->viewport(), rect.topLeft());
        return top.y() >= 0 && top.y() + rect.height() <= page.area->viewport()->height();
    };
    EXPECT_GT(page.area->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(shown(30));
    page.key(Qt::Key_Home);
    EXPECT_TRUE(shown(0));
}
