// The search screen driven as a user drives it: typing, the idle view, facets, the keyboard and
// clicks, against the scripted service.
#include "features/search/global_search_view.h"
#include "features/search/search_highlight.h"
#include "features/search/search_idle.h"
#include "features/search/search_recents.h"
#include "features/search/search_results.h"

#include "support/fake_service_fixture.h"
#include "support/json_literal.h"
#include "support/manual_debounce.h"
#include "support/shown_window.h"
#include "ui/app_button.h"
#include "ui/app_chip.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/clear_button.h"
#include "ui/interactive.h"
#include "ui/tr.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using search::GlobalSearchView;
using search::Kind;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::obj;
using testing_support::spinUntil;

namespace {

TEST(SearchHighlightTest, CutsAroundTheFirstMatchIgnoringCase)
{
    struct Case {
        QString title;
        QString query;
        // The title in three parts: before the match, the match, after it. Joined, they give the
        // title back unchanged.
        search::HighlightRuns runs;
    };
    // The matched part keeps the title's own spelling, so the query "TEA" marks "tea" in "Green
    // tea and TEA", and the second occurrence stays in the last part. An empty query or one that
    // is not found leaves the whole title in the first part.
    const Case cases[] = {
        {"Tea Stall", "tea", {"", "Tea", " Stall"}},
        {"Green tea and TEA", "TEA", {"Green ", "tea", " and TEA"}},
        {"Tea Stall", "", {"Tea Stall", "", ""}},
        {"Tea Stall", "coffee", {"Tea Stall", "", ""}},
        // Markup in a name is the name's own characters.
        {"<b>Tea</b> & Co", "tea", {"<b>", "Tea", "</b> & Co"}},
        {"<b>Tea</b>", "<b>", {"", "<b>", "Tea</b>"}},
        // Lower-casing "İ" gives two characters: a cut taken from lower-cased copies lands early.
        {QString::fromUtf8("İİ Tea"), "tea", {QString::fromUtf8("İİ "), "Tea", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search::highlightRuns(c.title, c.query), c.runs)
            << c.title.toStdString() << " / " << c.query.toStdString();
}

class SearchViewTest : public testing_support::FakeServiceTest {
protected:
    // The recents are installed and the answer is scripted before the view is built and shown, so
    // the view starts on this fixture's state. The answer is the same for any text typed. It lists
    // products first although the screen puts customers first, which makes the row order a real
    // check.
    void SetUp() override
    {
        FakeServiceTest::SetUp();
        SearchRecents::setInstance(&recents);
        serve("GET", "/search", FakeResponse::ok(obj(R"({"results": {
            "products": [{"_id": "p1", "name": "Tea leaves", "sku": "TL-1", "rate": 120}],
            "customers": [{"_id": "c1", "name": "Tea Stall", "phone": "9000000001"},
                          {"_id": "c2", "name": "<b>Tea</b> House", "phone": "9000000002"}],
            "payments": []}})")));
        // The callbacks only note what the view asks to open, as "kind id" for a hit and as a slug
        // for a section. The last argument shortens the pause before a search to 10ms.
        view = host.add(new GlobalSearchView(
            nullptr, [this](const QString& kind, const QString& id) { opened << kind + " " + id; },
            [this](const QString& slug) { sections << slug; }, nullptr, 10ms));
        host.show();
    }

    void TearDown() override
    {
        // The shared pointer is cleared while the recents still exist, since they are destroyed
        // with the fixture after this.
        SearchRecents::setInstance(nullptr);
        FakeServiceTest::TearDown();
    }

    QLineEdit* editor() const { return view->box()->editor(); }
    search::ResultsPane* results() const { return view->results(); }

    void type(const QString& text)
    {
        // The text goes in key by key, so the view sees each step: "tea" passes through "t" and
        // "te".
        editor()->clear();
        QTest::keyClicks(editor(), text);
    }

    // Types the text and waits for the three hits.
    void searchFor(const QString& text)
    {
        type(text);
        // A failed ASSERT leaves only this helper, and the calling test goes on. The wait also
        // needs all three hits to be listed, so call it before choosing a facet that hides some of
        // them.
        ASSERT_TRUE(spinUntil([&] { return results()->list()->hitCount() == 3; }));
    }

    void press(Qt::Key key, bool autoRepeat = false)
    {
        // The event is sent straight to the editor and handled before sendEvent returns, so tests
        // can check the selection right after. The repeat flag imitates a key that is held down.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(editor(), &event);
    }

    void chooseFacet(std::optional<Kind> kind)
    {
        // Activates the facet's entry directly, without a mouse position. std::nullopt stands for
        // the entry that shows all results.
        static_cast<Interactive*>(results()->facets()->entry(kind))->activate();
    }

    int searches() const { return count("GET", "/search"); }

    // Declared before the host so that it outlives the window and the view in it.
    SearchRecents recents;
    Host host{QSize(1200, 900)};
    GlobalSearchView* view = nullptr;
    QStringList opened;
    QStringList sections;
};

TEST_F(SearchViewTest, FewerThanTwoLettersShowTheIdleViewWithOrWithoutRecents)
{
    testing_support::ManualDebounceClock clock;  // the pauses end only when the test says so
    search::IdleView* idle = view->idle();
    EXPECT_TRUE(idle->isVisible());
    EXPECT_FALSE(results()->isVisible());
    // The idle message depends on the box: an empty box speaks of recents, while a single letter
    // asks for more characters.
    EXPECT_EQ(idle->empty()->titleLabel()->english(), "No recent searches");
    EXPECT_TRUE(editor()->hasFocus()) << "the box is focused when the screen opens";

    type("t");
    EXPECT_TRUE(idle->isVisible());
    EXPECT_EQ(idle->empty()->titleLabel()->english(), "Type at least 2 characters");
    EXPECT_EQ(idle->empty()->messageLabel()->english(), "Keep typing to see matches.");
    EXPECT_TRUE(idle->chips().isEmpty());
    EXPECT_FALSE(idle->clearButton()->isVisible());

    // The idle view follows the recents without being told to refresh. The newest comes first, so
    // "ravi" is chip 0.
    recents.record("tea");
    recents.record("ravi");
    ASSERT_EQ(idle->chips().size(), 2);
    EXPECT_EQ(idle->chips()[0]->property("recent"), "ravi");
    EXPECT_FALSE(idle->empty()->isVisible());
    EXPECT_TRUE(idle->clearButton()->isVisible());

    // Clearing brings back the message that fits the "t" still in the box, not the one for an
    // empty box.
    idle->clearButton()->activate();
    EXPECT_TRUE(recents.items().isEmpty());
    EXPECT_TRUE(idle->chips().isEmpty());
    EXPECT_EQ(idle->empty()->titleLabel()->english(), "Type at least 2 characters");
    // This says more than counting requests: no pause is even running. The second that follows is
    // far longer than the 10ms pause and must still send nothing.
    EXPECT_EQ(clock.waiting(), 0) << "no search waits for its pause";
    clock.advance(1s);
    EXPECT_FALSE(view->progress()->isVisible());
    EXPECT_EQ(searches(), 0);

    // The shortcuts open their sections.
    static_cast<Interactive*>(idle->findChild<QWidget*>("searchBrowse.suppliers"))->activate();
    static_cast<Interactive*>(idle->findChild<QWidget*>("searchBrowse.defaulters"))->activate();
    // The shortcut's name and the section's slug can differ: suppliers open "ledger".
    EXPECT_EQ(sections, (QStringList{"ledger", "defaulters"}));
}

TEST_F(SearchViewTest, ARecentChipPutsItsTextInTheBoxAndSearchesAgain)
{
    recents.record("ravi");
    recents.record("tea");
    search::IdleView* idle = view->idle();
    ASSERT_EQ(idle->chips().size(), 2);
    // Chip 1 is the older text, since "tea" was recorded last.
    QTest::mouseClick(idle->chips()[1], Qt::LeftButton);
    EXPECT_EQ(editor()->text(), "ravi");
    // The cursor stands after the last of the four letters, so typing continues the text.
    EXPECT_EQ(editor()->cursorPosition(), 4);
    EXPECT_TRUE(view->box()->clearButton()->isVisible());
    // The request goes out only after the pause, so it is waited for. The assertion also guards
    // the index 0 below.
    ASSERT_TRUE(spinUntil([&] { return searches() == 1; }));
    EXPECT_TRUE(server.requestsTo(testing_support::kAppApi + "/search")[0].rawQuery.contains("q=ravi"));
    EXPECT_EQ(recents.items(), (QStringList{"ravi", "tea"})) << "the searched text moves to the front";
}

TEST_F(SearchViewTest, WhileTheAnswerIsAwaitedNothingIsFoundYet)
{
    serve("GET", "/search", FakeResponse::ok(obj(R"({"results": {}})")));
    // Without the hold, the progress bar could appear and vanish before the wait below looks at
    // it.
    const auto hold = holdAnswers("GET", "/search");
    // Two letters are the shortest text that leaves the idle view, and the switch happens at once,
    // before any request.
    type("te");
    EXPECT_TRUE(results()->isVisible());
    EXPECT_FALSE(view->idle()->isVisible());
    EXPECT_TRUE(results()->empty()->isVisible());
    EXPECT_EQ(results()->empty()->titleLabel()->english(), "No results found");
    EXPECT_EQ(results()->empty()->messageLabel()->text(), "Try a different name or invoice number");
    EXPECT_FALSE(view->progress()->isVisible()) << "no request is out during the pause";
    ASSERT_TRUE(spinUntil([&] { return view->progress()->isVisible(); }));
    hold->release();
    ASSERT_TRUE(spinUntil([&] { return !view->progress()->isVisible(); }));
}

TEST_F(SearchViewTest, ResultsGroupByKindWithFacetCounts)
{
    searchFor("tea");
    search::ResultList* list = results()->list();
    EXPECT_EQ(results()->countLine()->text(), "3 results");
    EXPECT_EQ(list->shownTitle(0), "Tea Stall");
    EXPECT_EQ(list->shownTitle(1), "<b>Tea</b> House");
    EXPECT_EQ(list->shownTitle(2), "Tea leaves");
    // The rows touch on nothing but the header: the space between row 1 and row 2 must be more
    // than one header's height.
    EXPECT_LT(list->rowRect(1).bottom(), list->rowRect(2).top() - search::ResultList::kHeaderHeight)
        << "a group header stands between customers and products";

    search::FacetColumn* facets = results()->facets();
    EXPECT_EQ(facets->count(std::nullopt), 3);
    // The two customers count as parties, and the empty payments list counts as 0.
    EXPECT_EQ(facets->count(Kind::parties), 2);
    EXPECT_EQ(facets->count(Kind::products), 1);
    EXPECT_EQ(facets->count(Kind::payments), 0);
    EXPECT_EQ(facets->chosen(), std::nullopt);
    chooseFacet(Kind::products);
    EXPECT_EQ(facets->chosen(), Kind::products);
    EXPECT_EQ(facets->count(std::nullopt), 3) << "the counts stay those of all hits";
    // The line counts the hits of the chosen facet, unlike the facet counts, and uses the singular
    // for one.
    EXPECT_EQ(results()->countLine()->text(), "1 result");
    EXPECT_EQ(list->hitCount(), 1);

    // Clicking a row opens it and records the text.
    chooseFacet(std::nullopt);
    // The rectangle is in the list's own coordinates, which is what mouseClick expects. All
    // results must be chosen again first, or there would be no row 1.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(1).center());
    // A party is opened under the word "ledger", not under its facet's name. The search had
    // already recorded "tea", and recording it again leaves a single entry.
    EXPECT_EQ(opened, QStringList{"ledger c2"});
    EXPECT_EQ(recents.items(), QStringList{"tea"});
}

TEST_F(SearchViewTest, ArrowsStayInsideTheHitsAndEnterOpensTheFacetsSelection)
{
    searchFor("tea");
    press(Qt::Key_Up);
    EXPECT_EQ(view->model().selected(), 0) << "Up on the first stays";
    // Five presses on three hits: the index goes 1, 2 and then stays at 2.
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Down);
    EXPECT_EQ(view->model().selected(), 2) << "Down on the last stays";
    press(Qt::Key_Up, true);
    EXPECT_EQ(view->model().selected(), 2) << "a held key does not move";
    press(Qt::Key_Up);
    EXPECT_EQ(view->model().selected(), 1);

    chooseFacet(Kind::parties);
    // Choosing the facet resets the selection, so one Down selects the second party, "c2".
    // Key_Enter is the keypad's key and Key_Return the main one. Both must open the selected hit.
    EXPECT_EQ(view->model().selected(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Enter);
    chooseFacet(Kind::products);
    press(Qt::Key_Return);
    EXPECT_EQ(opened, (QStringList{"ledger c2", "products p1"}));

    // With no hits in the facet, the keys are the box's.
    chooseFacet(Kind::payments);
    press(Qt::Key_Return);
    press(Qt::Key_Down);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(SearchViewTest, AnEmptyFacetNamesItselfAndTheQuery)
{
    // The spaces are typed on purpose: the message below must quote the trimmed text.
    searchFor("  tea ");
    chooseFacet(Kind::payments);
    EXPECT_TRUE(results()->empty()->isVisible());
    EXPECT_FALSE(results()->list()->isVisible());
    EXPECT_EQ(results()->empty()->messageLabel()->text(), "Nothing in payments matches \"tea\". Try All results.");
    chooseFacet(Kind::bills);
    EXPECT_EQ(results()->empty()->messageLabel()->text(),
              "Nothing in bills & estimates matches \"tea\". Try All results.");

    // A typed "%1" stays as typed.
    serve("GET", "/search", FakeResponse::ok(obj(R"({"results": {}})")));
    // The chosen facet stays through the new text, and the message is right at once, without
    // waiting for an answer. If the kind and the query were filled in one after the other, a "%1"
    // or "%2" typed by the user could be taken for a place to fill.
    type("%1%2");
    EXPECT_EQ(results()->empty()->messageLabel()->text(),
              "Nothing in bills & estimates matches \"%1%2\". Try All results.");
}

TEST_F(SearchViewTest, AFailureShowsInRedUntilTheTextChanges)
{
    serve("GET", "/search", FakeResponse::refuse(503, "Search is resting"));
    type("tea");
    ASSERT_TRUE(spinUntil([&] { return view->errorText()->isVisible(); }));
    EXPECT_EQ(view->errorText()->text(), "Search is resting");
    // Clearing the box counts as a change of text, so the error goes and the idle view returns
    // immediately.
    QTest::mouseClick(view->box()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(editor()->text(), "");
    EXPECT_FALSE(view->errorText()->isVisible());
    EXPECT_TRUE(view->idle()->isVisible());
}

}  // namespace

TEST_F(SearchViewTest, TheHitsAreAListWhoseCurrentItemFollowsTheArrowsWhileTheBoxKeepsTheKeys)
{
    searchFor("tea");
    search::ResultList* list = results()->list();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::List);
    ASSERT_EQ(iface->childCount(), 3);
    // Collects the index of each child that reports itself selected, so a comparison with one
    // index also proves that no other row is marked. The role of each child is checked on the way.
    const auto selected = [&] {
        QList<int> on;
        for (int i = 0; i < iface->childCount(); ++i) {
            EXPECT_EQ(iface->child(i)->role(), QAccessible::ListItem);
            if (iface->child(i)->state().selected)
                on << i;
        }
        return on;
    };
    // Each read by its title, its kind and its value as the row shows them, its subtitle after.
    const QStringList names{"Tea Stall, CUSTOMERS", "<b>Tea</b> House, CUSTOMERS", "Tea leaves, PRODUCTS, ₹120"};
    // A name is built from title, group heading and value. The customers have no value, so theirs
    // end with the heading, while the product's rate of 120 adds "₹120".
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(iface->child(i)->text(QAccessible::Name), names[i]);
        EXPECT_EQ(iface->child(i)->text(QAccessible::Description), list->subtitle(i));
    }
    EXPECT_EQ(selected(), QList<int>{0});
    press(Qt::Key_Down);
    EXPECT_EQ(selected(), QList<int>{1});
    EXPECT_TRUE(editor()->hasFocus()) << "the keys stay in the search box";
    // New hits: the items are read again.
    chooseFacet(Kind::products);
    // The interface obtained before the facet changed is used again: it must report the new rows
    // itself.
    ASSERT_EQ(iface->childCount(), 1);
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), names[2]);
}
