// What a table's cells can show and how high its rows are.
#include "support/fake_image_loader.h"
#include "support/run_sync.h"
#include "support/scoped_language.h"
#include "support/shown_window.h"
#include "ui/avatar_initials.h"
#include "ui/table/app_table.h"
#include "ui/table/table_pictures.h"
#include "ui/table/table_view.h"
#include "ui/tokens/app_colors.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

struct Item {
    int id;
    QString name;
    QString note;
};

QList<Item> items(int count)
{
    QList<Item> list;
    for (int i = 0; i < count; ++i)
        list.append({i, QStringLiteral("Party %1").arg(i, 3, 10, QLatin1Char('0')), QString()});
    return list;
}

// The display row that shows the record `id`.
int displayRowOf(const AppTable<Item>& table, int id)
{
    for (int r = 0; r < table.rows().size(); ++r)
        if (table.rowAt(r).id == id)
            return r;
    return -1;
}

// The name, with the note as a second line when there is one; sorted by id.
AppColumn<Item> nameAndNote()
{
    return {u"Name",
            [](const Item& i) {
                TableCell c = TableCell::plain(i.name);
                c.secondary = i.note;
                return c;
            },
            1,
            std::nullopt,
            Qt::AlignLeft | Qt::AlignVCenter,
            [](const Item& i) { return QVariant(i.id); }};
}

QRect rowRect(AppTableBase* table, int displayRow)
{
    QAbstractItemView* view = table->view();
    return view->visualRect(view->model()->index(displayRow, 0));
}

}  // namespace

TEST(AppTableRows, ARowIsAsHighAsItsCellsAndKeepsItsHeightThroughASort)
{
    QList<Item> list = items(60);
    list[55].note = QStringLiteral("Second line, far past the first rows");
    AppTable<Item> table({nameAndNote()}, list);
    const int oneLine = table.rowHeight(0);
    const int tall = table.rowHeight(displayRowOf(table, 55));
    // Two lines (19 + 16) and the padding of 12 above and below.
    EXPECT_EQ(tall, 35 + 24);
    EXPECT_EQ(oneLine, 19 + 24);
    EXPECT_EQ(table.rowsHeight(), 59 * oneLine + tall);
    EXPECT_EQ(table.view()->height(), TableHeader::heightFor() + table.rowsHeight());

    // Reversed, the tall row moves to the top and takes its height along; the others stay low.
    table.setInitialSort(0, false);
    EXPECT_EQ(displayRowOf(table, 55), 4);
    EXPECT_EQ(table.rowHeight(4), tall);
    EXPECT_EQ(table.view()->verticalHeader()->sectionSize(4), tall);
    EXPECT_EQ(table.view()->verticalHeader()->sectionSize(55), oneLine);
    EXPECT_EQ(table.rowHeight(55), oneLine);

    // Dense rows are 8 smaller at top and bottom.
    table.setDense(true);
    EXPECT_EQ(table.rowHeight(4), 35 + 16);
}

// Most rows with a second line: those stay tall and the few one-line rows low, whichever height
// the header takes as its usual one.
TEST(AppTableRows, WhenMostRowsAreTallTheOneLineRowsStayLow)
{
    QList<Item> list = items(60);
    for (Item& item : list)
        item.note = QStringLiteral("A second line");
    list[3].note.clear();
    list[41].note.clear();
    AppTable<Item> table({nameAndNote()}, list);
    const QHeaderView* rows = table.view()->verticalHeader();
    for (int r = 0; r < 60; ++r) {
        const int expected = (r == 3 || r == 41) ? 19 + 24 : 35 + 24;
        EXPECT_EQ(table.rowHeight(r), expected) << r;
        EXPECT_EQ(rows->sectionSize(r), expected) << r;
    }
    EXPECT_EQ(table.rowsHeight(), 58 * (35 + 24) + 2 * (19 + 24));
    EXPECT_EQ(table.view()->height(), TableHeader::heightFor() + table.rowsHeight());
}

// A column that keys its rows' heights builds one cell of each key to measure, and its rows come
// out as high as measured one by one.
TEST(AppTableRows, AHeightKeyMeasuresOneCellOfEachKey)
{
    QList<Item> list = items(60);
    for (int i = 0; i < 60; i += 3)
        list[i].note = QStringLiteral("A second line");
    AppTable<Item> measured({nameAndNote()}, list);
    int built = 0;
    AppColumn<Item> keyed = nameAndNote();
    keyed.cell = [&built](const Item& i) {
        ++built;
        TableCell c = TableCell::plain(i.name);
        c.secondary = i.note;
        return c;
    };
    keyed.heightKey = [](const Item& i) { return i.note.isEmpty() ? 0 : 1; };
    AppTable<Item> table({keyed}, list);
    EXPECT_EQ(built, 2) << "one cell with a note, one without";
    for (int r = 0; r < 60; ++r)
        EXPECT_EQ(table.rowHeight(r), measured.rowHeight(r)) << r;
    EXPECT_EQ(table.rowHeight(0), 35 + 24);
    EXPECT_EQ(table.rowHeight(1), 19 + 24);
    EXPECT_EQ(table.rowsHeight(), measured.rowsHeight());
}

TEST(AppTableRows, ColumnShapesFixOneHeightThatFitsEveryKindTheyHold)
{
    const TablePicture thumb{34, QString(), 8.0, QString(), AppIcon("inventory_2")};
    QList<AppColumn<Item>> columns{
        {u"Product",
         [thumb](const Item& i) {
             TableCell c = TableCell::styled(i.name, AppText::bodyStrong());
             c.picture = thumb;
             c.secondary = QStringLiteral("SKU 1");
             if (i.id % 2)
                 c.tertiary = QStringLiteral("Batch 7");
             return c;
         },
         4, std::nullopt, Qt::AlignLeft | Qt::AlignVCenter, nullptr,
         TableCellShape{.lines = 3, .style = AppText::bodyStrong(), .picture = 34}},
        {u"Stock",
         [](const Item&) {
             TableCell c = TableCell::plain(QStringLiteral("4 pcs"));
             c.badgeBelow = TableBadge{UiText(QStringLiteral("Low stock")), BadgeTone::warning, true};
             return c;
         },
         1, 120.0, Qt::AlignLeft | Qt::AlignVCenter, nullptr, TableCellShape{.badgeBelow = true}},
    };
    AppTable<Item> table(columns, items(8));
    ASSERT_TRUE(table.uniformRowHeight());
    // Three lines of 19, 16 and 16 are the tallest kind (the badge under a line needs 19 + 2 + 22).
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(table.rowHeight(r), 51 + 24) << r;

    // Measured instead, the same cells give the same height to the rows with three lines, and
    // every cell fits the uniform row.
    for (auto& column : columns)
        column.shape.reset();
    AppTable<Item> measured(columns, items(8));
    ASSERT_FALSE(measured.uniformRowHeight());
    EXPECT_EQ(measured.rowHeight(1), 51 + 24);
    EXPECT_EQ(measured.rowHeight(0), 43 + 24);
    for (int r = 0; r < 8; ++r)
        EXPECT_LE(measured.rowHeight(r), table.rowHeight(r));
}

TEST(AppTableCells, APictureFallsBackToInitialsOrItsIconWhenItCannotLoad)
{
    auto loader = testing_support::installFakeImageLoader();
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString ok = QStringLiteral("https://cdn.example.com/ok.png");
    const QString broken = QStringLiteral("https://cdn.example.com/missing.png");
    loader->images.insert(QUrl(ok), red);

    struct Row {
        QString name;
        QString url;
        bool product;
    };
    Host host;
    auto* table =
        host.add(new AppTable<Row>({{u"Name",
                                     [](const Row& r) {
                                         TableCell c = TableCell::plain(r.name);
                                         c.picture = TablePicture::avatar(r.name, 32, r.url);
                                         if (r.product) {
                                             c.picture->radius = 8;
                                             c.picture->fallbackIcon = AppIcon("inventory_2");
                                         }
                                         return c;
                                     }}},
                                   {{"Ravi Shah", ok, false}, {"Ravi Shah", broken, false}, {"Rice", broken, true}}));
    host.show();
    ASSERT_TRUE(testing_support::spinUntil([&] {
        return table->pictures()->state(ok) == TablePictures::State::loaded &&
            table->pictures()->state(broken) == TablePictures::State::failed;
    }));
    // The broken address is asked for once, though two rows show it.
    EXPECT_EQ(loader->requested.count(QUrl(broken)), 1);
    QCoreApplication::processEvents();  // the rows take their pictures in

    const QImage shot = table->view()->viewport()->grab().toImage();
    const auto centre = [&](int row) {
        // The picture sits at the cell box's left: side inset 16 and cell inset 6.
        return QPoint(16 + 6 + 16, rowRect(table, row).center().y());
    };
    EXPECT_EQ(shot.pixelColor(centre(0)), QColor(Qt::red));
    // The initials on their tint: a light fill of the name's colour, never the picture.
    const QColor tint = AvatarInitials::tintFor(QStringLiteral("Ravi Shah"));
    const QColor fill = shot.pixelColor(centre(1) + QPoint(-12, 0));
    EXPECT_NE(fill, QColor(Qt::red));
    EXPECT_NEAR(fill.hueF(), tint.hueF(), 0.05);
    // A product's thumb shows its icon on the brand tint in a rounded square.
    EXPECT_EQ(shot.pixelColor(centre(2) + QPoint(-13, -13)), AppColors::brandSoft);
    platform::setImageLoader(nullptr);
}

TEST(AppTableCells, ACheckboxTogglesItsOwnRowOnlyAndADisabledOneNothing)
{
    struct Row {
        int id;
        bool ready;
    };
    QList<int> ticked;
    QList<int> tapped;
    QSet<int> selected{2};
    Host host;
    AppTable<Row>* table = nullptr;
    const auto build = [&](const Row& r) {
        return TableCell::checkbox(selected.contains(r.id), r.ready, [&, id = r.id](bool on) {
            ticked << (on ? id : -id);
            on ? (void)selected.insert(id) : (void)selected.remove(id);
        });
    };
    table = host.add(new AppTable<Row>(
        {{{}, build, 1, 36.0}, {u"Name", [](const Row& r) { return TableCell::plain(QString::number(r.id)); }, 3}},
        {{1, true}, {2, true}, {3, false}}));
    table->setOnRowTap([&](const Row& r) { tapped << r.id; });
    host.show();
    auto* viewport = table->view()->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, table->checkRect(0, 0).center());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, table->checkRect(1, 0).center());
    // The third row's box is disabled: a click on it changes nothing and is not the row's.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, table->checkRect(2, 0).center());
    EXPECT_EQ(ticked, (QList<int>{1, -2}));
    EXPECT_TRUE(tapped.isEmpty());
    EXPECT_EQ(selected, QSet<int>{1});

    // Elsewhere on the row, the row's own action runs.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(200, table->checkRect(2, 0).center().y()));
    EXPECT_EQ(tapped, QList<int>{3});
    // From the keyboard, Space ticks the current row's box (the keys start from the clicked row).
    table->view()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table->view(), Qt::Key_Home);
    QTest::keyClick(table->view(), Qt::Key_Down);
    QTest::keyClick(table->view(), Qt::Key_Space);
    EXPECT_EQ(ticked, (QList<int>{1, -2, 2}));
    EXPECT_EQ(tapped, QList<int>{3});
}

TEST(AppTableCells, AMarkFollowsTheTextAndABadgeSitsUnderIt)
{
    Host host;
    auto* table = host.add(new AppTable<Item>(
        {{u"Name",
          [](const Item& i) {
              TableCell c = TableCell::styled(i.name, AppText::body().withColor(Qt::black));
              c.trailingIcon = AppIcon("shield");
              c.trailingIconColor = AppColors::danger;
              c.badgeBelow = TableBadge{UiText(QStringLiteral("Defaulter")), BadgeTone::info};
              return c;
          }}},
        {{1, QStringLiteral("Ravi"), QString()}, {2, QStringLiteral("Ravi Kumar Shah"), QString()}}));
    host.show();
    const QImage shot = table->view()->viewport()->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const QRect rect = rowRect(table, row);
        int infoTop = INT_MAX;
        for (int y = rect.top(); y <= rect.bottom() && infoTop == INT_MAX; ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == AppColors::infoSoft)
                    infoTop = y;
        ASSERT_NE(infoTop, INT_MAX) << row;
        // Above the badge: the name in black and the mark in red.
        int textRight = -1, markLeft = INT_MAX, markTop = INT_MAX;
        for (int y = rect.top(); y < infoTop; ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (qGray(c.rgb()) < 60)
                    textRight = qMax(textRight, x);
                if (c == AppColors::danger) {
                    markLeft = qMin(markLeft, x);
                    markTop = qMin(markTop, y);
                }
            }
        }
        ASSERT_GE(textRight, 0) << row;
        ASSERT_NE(markLeft, INT_MAX) << row;
        // Right after the name, on its line, whatever the name's length.
        EXPECT_GT(markLeft, textRight) << row;
        EXPECT_LT(markLeft, textRight + 20) << row;
        EXPECT_LT(markTop, infoTop - 2) << row;
    }
}

// A cell or heading that its column's width cuts with an ellipsis shows its whole text as its
// tooltip (a long Marathi badge in an 84-wide column, a name over its note); one that fits shows
// none. A heading that is a text follows the language; one that is data, though it reads the
// same in English, stays as typed.
TEST(AppTableCells, ACutCellOrHeadingShowsItsWholeTextAsItsTooltip)
{
    testing_support::ScopedLanguage language(QStringLiteral("en"));
    const QString longBadge = QStringLiteral("सुरुवातीची शिल्लक शून्य किंवा जास्त असावी");
    Host host(QSize(600, 300));
    auto* table = host.add(new AppTable<Item>(
        {{.label = u"Name",
          .cell =
              [](const Item& i) {
                  TableCell c = TableCell::plain(i.name);
                  c.secondary = i.note;
                  return c;
              },
          .width = 120},
         {.label = u"Days overdue by the due date",
          .cell = [](const Item& i) { return TableCell::badge(UiText::asIs(i.note), BadgeTone::danger, true); },
          .width = 84},
         {.label = u"Due", .cell = [](const Item&) { return TableCell::plain(QStringLiteral("-")); }},
         {.label = u"Last activity", .width = 60},
         {.label = UiText::asIs(QStringLiteral("Last activity")), .width = 60}},
        {{1, QStringLiteral("Shree Ganesh Packaging and Wholesale Traders"), longBadge},
         {2, QStringLiteral("Ravi"), QStringLiteral("नवीन")}}));
    host.show();

    // The tooltip the pointer gets at `pos` of `widget` (empty when none shows).
    const auto tipAt = [](QWidget* widget, QPoint pos) {
        QToolTip::hideText();
        testing_support::spinUntil([] { return !QToolTip::isVisible(); }, std::chrono::milliseconds(1000));
        QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
        QApplication::sendEvent(widget, &help);
        QCoreApplication::processEvents();
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    TableView* view = table->view();
    const auto cellCenter = [&](int row, int column) {
        return view->visualRect(view->model()->index(row, column)).center();
    };
    const QString cutBadge = tipAt(view->viewport(), cellCenter(0, 1));
    EXPECT_TRUE(cutBadge.contains(longBadge)) << cutBadge.toStdString();
    EXPECT_EQ(tipAt(view->viewport(), cellCenter(1, 1)), QString());
    const QString cutName = tipAt(view->viewport(), cellCenter(0, 0));
    EXPECT_TRUE(cutName.contains(QStringLiteral("Shree Ganesh Packaging and Wholesale Traders")))
        << cutName.toStdString();
    EXPECT_TRUE(cutName.contains(longBadge)) << "the note under the name";
    EXPECT_EQ(tipAt(view->viewport(), cellCenter(1, 0)), QString());

    QHeaderView* header = view->horizontalHeader();
    const auto headingCenter = [&](int section) {
        return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                      header->height() / 2);
    };
    const QString cutHeading = tipAt(header->viewport(), headingCenter(1));
    EXPECT_TRUE(cutHeading.contains(QStringLiteral("Days overdue by the due date"))) << cutHeading.toStdString();
    EXPECT_EQ(tipAt(header->viewport(), headingCenter(0)), QString());
    for (int section : {3, 4})
        EXPECT_TRUE(tipAt(header->viewport(), headingCenter(section)).contains(QStringLiteral("Last activity")))
            << section;

    language.i18n().setCode(QStringLiteral("hi"));
    const QString text = tipAt(header->viewport(), headingCenter(3));
    EXPECT_TRUE(text.contains(QStringLiteral("आखिरी गतिविधि"))) << text.toStdString();
    const QString data = tipAt(header->viewport(), headingCenter(4));
    EXPECT_TRUE(data.contains(QStringLiteral("Last activity"))) << data.toStdString();
    QToolTip::hideText();
}
