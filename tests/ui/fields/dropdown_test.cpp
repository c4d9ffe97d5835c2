// The choice field: its menu, its searchable picker and what it reports.
#include "support/gtest_printers.h"
#include "ui/dropdown.h"
#include "ui/dropdown_menu.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/clear_button.h"
#include "ui/fields/field_decoration.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/tokens/app_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Drives the choice field in a real window with mouse clicks and key presses. A click on the
// field's frame opens a route on the window's overlay layer, a row picked in the route's list
// closes it, and the choice comes back through the callback given to setOnChanged. Page holds the
// window, field, layer and collected reports that most tests share; tests needing another item
// type or layout build their own window. Closing is not immediate, so the tests wait for it before
// they read the reports.
enum class PartyKind { customer, supplier };

struct Page {
    // The layer is installed and the window is active before a test begins: menus open as routes
    // on that layer, and the key tests send their keys to the focused widget, which needs an
    // active window.
    Page()
    {
        window.resize(900, 700);
        auto* layout = new QVBoxLayout(&window);
        dropdown = new AppDropdown<QString>;
        dropdown->setLabel(u"Category");
        dropdown->setHint(u"Choose");
        dropdown->setItems({QStringLiteral("Rice"), QStringLiteral("Sugar"), QStringLiteral("Soap")},
                           [](const std::optional<QString>& v) { return UiText::asIs(v.value_or(QString())); });
        dropdown->setOnChanged([this](const std::optional<QString>& v) { reports.append(v); });
        layout->addWidget(dropdown);
        layout->addStretch(1);
        layer = OverlayLayer::install(&window);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void click() { QTest::mouseClick(dropdown->frame(), Qt::LeftButton); }
    // Gives the most recently opened route, or null when none is open. Tests use the null to show
    // that a click opened nothing.
    OverlayRoute* route() const
    {
        const auto open = layer->openRoutes();
        return open.isEmpty() ? nullptr : open.last();
    }
    // Waits up to two seconds until no route widget is left in the window, which asks more than an
    // empty list of open routes. Call it before checking reports or isOpen().
    void waitClosed()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.findChildren<OverlayRoute*>().isEmpty(); }, 2000));
    }

    // The layout makes this window the parent of the dropdown, so the window deletes it and Page
    // must not. A test may delete the dropdown earlier, since Qt then takes it out of its parent's
    // children.
    QWidget window;
    AppDropdown<QString>* dropdown;
    OverlayLayer* layer;
    QList<std::optional<QString>> reports;
};

}  // namespace

TEST(AppDropdown, SearchablePickerMatchesTrimmedAnyCaseAndSaysNoMatch)
{
    Page page;
    page.dropdown->setSearchable(true);
    page.click();
    auto* picker = page.window.findChild<SearchPickerPanel*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(page.dropdown->isOpen());
    EXPECT_TRUE(picker->searchField()->editor()->hasFocus());
    EXPECT_EQ(picker->searchField()->editor()->placeholderText(), "Search categories...");
    EXPECT_EQ(picker->list()->shownLabels(), (QStringList{"Rice", "Sugar", "Soap"}));

    // Trimmed and compared without case, the query is "su", which only Sugar contains.
    QTest::keyClicks(picker->searchField()->editor(), " SU ");
    EXPECT_EQ(picker->list()->shownLabels(), QStringList{"Sugar"});
    EXPECT_FALSE(picker->noMatchLabel()->isVisible());

    // Empties the old query first; otherwise "salt" would be typed into the text already there.
    picker->searchField()->setText(QString());
    QTest::keyClicks(picker->searchField()->editor(), "salt");
    EXPECT_TRUE(picker->noMatchLabel()->isVisible());
    EXPECT_EQ(picker->noMatchLabel()->text(), "No match");
    EXPECT_FALSE(picker->list()->isVisible());

    QTest::mouseClick(picker->searchField()->clearButton(), Qt::LeftButton);
    // shownItems() gives positions in the full item list, so all three numbers show that clearing
    // the query brought every item back.
    EXPECT_EQ(picker->list()->shownItems(), (QList<int>{0, 1, 2}));
    // visualRect() is in viewport coordinates, so the click must be sent to the viewport and not
    // to the list itself.
    const QRect soap = picker->list()->visualRect(picker->list()->model()->index(2, 0));
    QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, soap.center());
    page.waitClosed();
    ASSERT_EQ(page.reports.size(), 1);
    EXPECT_EQ(page.reports[0], "Soap");
    EXPECT_EQ(page.dropdown->shownText(), "Soap");
    EXPECT_FALSE(page.dropdown->isOpen());
}

// Checks the matching without any widgets. The result holds positions in the label list, in their
// order: " SU " finds Sugar at 1 and Brown sugar at 3, so a match may begin inside a label. A
// query that is empty or all spaces matches everything.
TEST(AppDropdown, MatchingTable)
{
    const QStringList labels{"Rice", "Sugar", "Soap", "Brown sugar"};
    EXPECT_EQ(matchingItems(labels, " SU "), (QList<int>{1, 3}));
    EXPECT_EQ(matchingItems(labels, ""), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(matchingItems(labels, "   "), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(matchingItems(labels, "oa"), QList<int>{2});
    EXPECT_TRUE(matchingItems(labels, "salt").isEmpty());
}

TEST(AppDropdown, MenuSitsUnderTheFieldAndChoosingTheCurrentValueReportsIt)
{
    Page page;
    page.dropdown->setValue(QStringLiteral("Sugar"));
    page.click();
    auto* list = page.route()->findChild<ChoiceList*>();
    ASSERT_NE(list, nullptr);
    QWidget* menu = list->parentWidget();
    // The frame's corner is mapped to window coordinates so that it can be compared with the
    // menu's geometry.
    const QRect field(page.dropdown->frame()->mapTo(&page.window, QPoint()), page.dropdown->frame()->size());
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below the
    // field and 4 is the gap. A field at top 10 with height 38 has bottom 47, and its menu starts
    // at 52.
    EXPECT_EQ(menu->geometry().top(), field.bottom() + 1 + 4);
    EXPECT_EQ(menu->geometry().left(), field.left());
    EXPECT_EQ(menu->width(), field.width());
    EXPECT_TRUE(page.dropdown->frame()->looksFocused()) << "drawn focused while open";

    const QRect sugar = list->visualRect(list->model()->index(1, 0));
    // Sugar is already the value. Choosing it again must still close the menu and send one report.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, sugar.center());
    page.waitClosed();
    ASSERT_EQ(page.reports.size(), 1);
    EXPECT_EQ(page.reports[0], "Sugar");
    EXPECT_FALSE(page.dropdown->isOpen());
    // Compares the drawn look with the real focus instead of expecting one fixed answer, so the
    // check holds whether or not the focus returned to the field.
    EXPECT_EQ(page.dropdown->frame()->looksFocused(), page.dropdown->hasFocus()) << "the open look is gone";
}

TEST(AppDropdown, KeyboardOpensAndEnterChoosesTheHighlightedRow)
{
    Page page;
    page.dropdown->setValue(QStringLiteral("Rice"));
    page.dropdown->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.dropdown, Qt::Key_Space);
    ASSERT_NE(page.route(), nullptr);
    // Keys go to whichever widget has the focus once the menu is open. The highlight starts on the
    // current value, Rice in row 0, so one Down reaches Sugar.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    page.waitClosed();
    ASSERT_EQ(page.reports.size(), 1);
    EXPECT_EQ(page.reports[0], "Sugar");
}

TEST(AppDropdown, DismissalReportsNothing)
{
    // Covers four cases: the plain menu and the searchable picker, each dismissed by Escape and by
    // a click outside. Every case gets a new Page, so no report or open route carries over.
    for (bool searchable : {false, true}) {
        for (bool byEscape : {false, true}) {
            Page page;
            page.dropdown->setSearchable(searchable);
            page.dropdown->setValue(QStringLiteral("Rice"));
            page.click();
            ASSERT_NE(page.route(), nullptr);
            if (byEscape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(page.route(), Qt::LeftButton, {}, QPoint(880, 680));
            page.waitClosed();
            // Delivers events still queued after the route has gone, so that a late report would
            // be seen by the check below.
            QCoreApplication::processEvents();
            EXPECT_TRUE(page.reports.isEmpty());
            EXPECT_EQ(page.dropdown->shownText(), "Rice");
            EXPECT_FALSE(page.dropdown->isOpen());
        }
    }
}

TEST(AppDropdown, EmptyOrDisabledDoesNotOpen)
{
    Page page;
    page.dropdown->setEnabled(false);
    page.click();
    EXPECT_EQ(page.route(), nullptr);
    EXPECT_EQ(page.dropdown->frame()->decoration().fill(), AppColors::surfaceMuted);
    // A value set while the field is disabled is still shown; disabling only stops it from
    // opening.
    page.dropdown->setValue(QStringLiteral("Rice"));
    EXPECT_EQ(page.dropdown->textView()->text(), "Rice");

    page.dropdown->setEnabled(true);
    // The field is enabled again but has no items, so this click tests the empty list alone.
    page.dropdown->setItems({}, [](const std::optional<QString>& v) { return UiText::asIs(v.value_or(QString())); });
    page.click();
    EXPECT_EQ(page.route(), nullptr);
    EXPECT_FALSE(page.dropdown->isOpen());
}

TEST(AppDropdown, ValueNotAmongItemsShowsTheHintUntilAChoice)
{
    Page page;
    // Salt is not an item, so there is no current index and the hint stands in for a label.
    page.dropdown->setValue(QStringLiteral("Salt"));
    EXPECT_EQ(page.dropdown->shownText(), "Choose");
    EXPECT_EQ(page.dropdown->currentIndex(), std::nullopt);
    page.click();
    auto* list = page.route()->findChild<ChoiceList*>();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    page.waitClosed();
    EXPECT_EQ(page.dropdown->shownText(), "Rice");
}

TEST(AppDropdown, ChoosingTheAbsentItemReportsNoValue)
{
    QWidget window;
    window.resize(600, 500);
    auto* layout = new QVBoxLayout(&window);
    auto* kind = new AppDropdown<PartyKind>;
    // std::nullopt is a real item here with its own label, so the callback has to test for it
    // before dereferencing the optional.
    kind->setItems({std::nullopt, PartyKind::customer, PartyKind::supplier}, [](const std::optional<PartyKind>& k) {
        if (!k)
            return UiText(u"Any type");
        return *k == PartyKind::customer ? UiText(u"Customer") : UiText(u"Supplier");
    });
    QList<std::optional<PartyKind>> reports;
    kind->setOnChanged([&](const std::optional<PartyKind>& k) { reports.append(k); });
    kind->setValue(PartyKind::supplier);
    layout->addWidget(kind);
    layout->addStretch(1);
    OverlayLayer* layer = OverlayLayer::install(&window);
    window.show();
    EXPECT_EQ(kind->shownText(), "Supplier");

    QTest::mouseClick(kind->frame(), Qt::LeftButton);
    auto* list = layer->openRoutes().last()->findChild<ChoiceList*>();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    // Waits for a report to arrive before reading it. The expected report is itself an empty
    // optional, so the size is what tells "no value was chosen" from "nothing was reported".
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 1; }, 2000));
    EXPECT_EQ(reports[0], std::nullopt) << "the absent item was chosen: no value";
    EXPECT_EQ(kind->value(), std::nullopt);
    EXPECT_EQ(kind->shownText(), "Any type");
}

TEST(AppDropdown, FieldRemovedWhileOpenIgnoresTheChoice)
{
    auto page = std::make_unique<Page>();
    page->click();
    OverlayRoute* route = page->route();
    auto* list = route->findChild<ChoiceList*>();
    // The route and its list are found before this and outlive the field, so the row can still be
    // clicked. The click must close the menu without a report reaching the deleted field's
    // callback.
    delete page->dropdown;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    page->waitClosed();
    EXPECT_TRUE(page->reports.isEmpty());
}

TEST(AppDropdown, ItemsReplacedWhileOpenDoNotChangeWhatTheChoiceMeans)
{
    Page page;
    page.click();
    auto* list = page.route()->findChild<ChoiceList*>();
    page.dropdown->setItems({QStringLiteral("Salt")},
                            [](const std::optional<QString>& v) { return UiText::asIs(v.value_or(QString())); });
    // Row 2 exists only in the items the menu was opened with, since the field now holds just
    // Salt. The report must be Soap, the label the user saw.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    page.waitClosed();
    ASSERT_EQ(page.reports.size(), 1);
    EXPECT_EQ(page.reports[0], "Soap");
}

// A field may offer every party of a large shop, and is given its items and value again at each
// refresh: only the current item's label is made then, every other one when the menu opens.
TEST(AppDropdown, LabelsAreMadeForTheCurrentItemUntilTheMenuOpens)
{
    Page page;
    int made = 0;
    std::vector<std::optional<QString>> items;
    for (int i = 0; i < 1000; ++i)
        items.emplace_back(QString::number(i));
    page.dropdown->setItems(items, [&made](const std::optional<QString>& v) {
        ++made;
        return UiText::asIs(QStringLiteral("Party ") + v.value_or(QString()));
    });
    page.dropdown->setValue(QStringLiteral("998"));
    // Setting 1000 items makes no label while the value is absent; setting the value to "998" then
    // makes one.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(page.dropdown->shownText(), "Party 998");
    EXPECT_EQ(page.dropdown->currentIndex(), 998);

    page.click();
    auto* list = page.route()->findChild<ChoiceList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 1000);
    EXPECT_EQ(list->model()->index(999, 0).data().toString(), "Party 999");
    // Opening the menu makes all 1000 labels, including the current item's a second time: 1 + 1000
    // = 1001.
    EXPECT_EQ(made, 1001);
    // The highlight starts at the current item, row 998, so one Up reaches row 997.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    page.waitClosed();
    ASSERT_EQ(page.reports.size(), 1);
    EXPECT_EQ(page.reports[0], "997");
    EXPECT_EQ(page.dropdown->shownText(), "Party 997");
}

TEST(AppDropdown, MenuOpensAboveAFieldAtTheBottomOfTheWindow)
{
    QWidget window;
    window.resize(600, 400);
    auto* layout = new QVBoxLayout(&window);
    // The stretch comes before the field and pushes it to the bottom, leaving no room below it for
    // twelve rows.
    layout->addStretch(1);
    auto* field = new AppDropdown<int>;
    std::vector<std::optional<int>> numbers;
    for (int i = 1; i <= 12; ++i)
        numbers.push_back(i);
    field->setItems(numbers, [](const std::optional<int>& v) { return UiText::asIs(QString::number(v.value_or(0))); });
    layout->addWidget(field);
    OverlayLayer* layer = OverlayLayer::install(&window);
    window.show();
    QTest::mouseClick(field->frame(), Qt::LeftButton);
    QWidget* menu = layer->openRoutes().last()->findChild<ChoiceList*>()->parentWidget();
    const int fieldTop = field->frame()->mapTo(&window, QPoint()).y();
    // The mirror of the check for a menu below: bottom() + 1 is the first row under the menu, and
    // it lies 4 above the field's top.
    EXPECT_EQ(menu->geometry().bottom() + 1, fieldTop - 4);
    EXPECT_LE(menu->height(), 320);
    layer->openRoutes().last()->close();
}
