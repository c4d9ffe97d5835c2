// The Customers, Suppliers and Ledger screens: the list follows the store without losing what
// the user set, the Ledger's switch, the selection from outside, the ledger page and deleting.
#include "features/parties/parties.h"
#include "features/parties/party_ledger_page.h"
#include "features/parties/party_list_view.h"

#include "screen_fixture.h"

#include "core/large_shop.h"
#include "support/detached_tasks.h"
#include "support/held_workers.h"

#include "ui/dropdown_menu.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace parties_test {
namespace {

using namespace parties;

// Goes through rowAt instead of rows(), so the ids come in the order on screen. After a heading
// sort this gives c4, c5, c1 where the list's own sort by name would give c1, c5, c4.
QStringList rowIds(const AppTable<PartyRow>* table)
{
    QStringList ids;
    for (int i = 0; i < table->rows().size(); ++i)
        ids.append(table->rowAt(i).party->id);
    return ids;
}

// Reads the card texts in card order: total, positive sum, negative sum, settled. Comparing text
// rather than numbers also checks the rupee formatting, as in "₹1,775".
QStringList kpiValues(const PartyListView* list)
{
    QStringList values;
    for (KpiCard* card : list->kpiCards())
        values.append(card->valueLabel()->text());
    return values;
}

// Drives the screens as a user does, with clicks and key presses on widgets placed in the shared
// test window. Helpers that use ASSERT return void, and a failed ASSERT leaves only the helper:
// the calling test runs on.
class PartyScreens : public ScreenTest {
protected:
    // Adding the view to the layout makes the window its parent, so tests create views with new
    // and never delete them. Several views can be placed in one test; they stack vertically.
    template <typename View>
    View* place(View* view)
    {
        // A widget can have only one layout, so the first call creates it and later calls reuse
        // it. The cast holds as long as nothing but a QVBoxLayout is installed on this window.
        auto* layout = static_cast<QVBoxLayout*>(w.widget.layout());
        if (!layout)
            layout = new QVBoxLayout(&w.widget);
        layout->addWidget(view);
        // Lets pending show and layout events run, so the view has its geometry before a test
        // clicks at computed positions.
        QCoreApplication::processEvents();
        return view;
    }

    PartyWorkspace* customers(PartyOpeners openers = {})
    {
        return place(new PartyWorkspace(store, PartyKind::customer, std::nullopt, std::move(openers)));
    }

    // Replaces the search instead of adding to it. The clear is itself a change to an empty
    // search, and the keys then arrive one at a time, so the list passes through each shorter
    // search on the way to the full text.
    static void type(PartyListView* list, const QString& text)
    {
        list->searchField()->editor()->setFocus();
        list->searchField()->editor()->clear();
        QTest::keyClicks(list->searchField()->editor(), text);
    }

    // Item views take mouse events on their viewport, and visualRect is in viewport coordinates,
    // so the click must go there and not to the view itself. The row counts in view order, from 0.
    static void clickRow(AppTableBase* table, int row)
    {
        TableView* view = table->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }

    // Picks the entry by emitting the list's signal instead of clicking it. Both waits matter: the
    // overlay must be gone before the next click can reach the screen beneath, and the field must
    // have taken the new index before rows are compared.
    static void chooseSort(PartyListView* list, OverlayLayer* layer, int index)
    {
        list->sortField()->open();
        ChoiceList* choices = layer->openRoutes().last()->findChild<ChoiceList*>();
        ASSERT_NE(choices, nullptr);
        emit choices->picked(index);
        ASSERT_TRUE(spinUntil([&] { return !layer->hasOpenRoute(); }));
        ASSERT_TRUE(spinUntil([&] { return list->sortField()->currentIndex() == index; }));
    }

    // Clicks a control once it is laid out (a page just shown has not been yet).
    static void click(QWidget* control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(spinUntil([&] { return control->isVisible() && !control->size().isEmpty(); }));
        QTest::mouseClick(control, Qt::LeftButton);
    }
};

// Sets every choice a user can make on the list, reloads the store and expects all of them to
// survive. Then it changes the search to show which choice does not outlive that.
TEST_F(PartyScreens, AStoreChangeKeepsTheSearchFilterSortAndFocus)
{
    PartyListView* list = customers()->listView();
    // The positive sum comes from c1, c5 and c4, the negative one from c2 alone, and the two
    // settled parties are c3 and c6.
    EXPECT_EQ(kpiValues(list), QStringList({"6", QString::fromUtf8("₹1,775"), QString::fromUtf8("₹50.01"), "2"}));
    EXPECT_EQ(rowIds(list->table()), QStringList({"c6", "c3", "c1", "c2", "c5", "c4"}));
    EXPECT_EQ(list->filterBar()->clearButton(), nullptr);

    type(list, QStringLiteral("a"));
    QTest::mouseClick(list->filterTabs()->segmentWidget(kFilterPositive), Qt::LeftButton);
    chooseSort(list, w.layer, 1);  // Name A to Z
    // The tab click and the sort menu came after the typing, so focus is put back here; the check
    // after the reload needs the editor to have had it before.
    list->searchField()->editor()->setFocus();
    list->table()->pressHeading(4);  // the user's own header sort: balance ascending
    const QStringList shown = rowIds(list->table());
    // Ascending balance reverses the "highest" order c1, c5, c4. It also differs from the chosen
    // name order, so the check proves that the heading's sort wins over the sort field.
    EXPECT_EQ(shown, QStringList({"c4", "c5", "c1"}));
    EXPECT_EQ(list->countLabel()->text(), QStringLiteral("3 of 6 customers"));
    EXPECT_EQ(kpiValues(list), QStringList({"6", QString::fromUtf8("₹1,775"), QString::fromUtf8("₹50.01"), "2"}))
        << "the key figures ignore the search and the filter";
    ASSERT_NE(list->filterBar()->clearButton(), nullptr);

    runSync(store->refresh());
    EXPECT_EQ(list->searchField()->text(), QStringLiteral("a"));
    EXPECT_TRUE(list->searchField()->editor()->hasFocus());
    EXPECT_EQ(list->filterTabs()->chosenIndex(), kFilterPositive);
    EXPECT_EQ(list->sortField()->currentIndex(), 1);
    EXPECT_EQ(list->table()->sortColumn(), 4);
    EXPECT_EQ(rowIds(list->table()), shown);

    // The trailing blank is trimmed for matching, so the same three parties remain and only their
    // order can change. That isolates the loss of the heading's sort.
    type(list, QStringLiteral("a "));
    EXPECT_FALSE(list->table()->sortColumn().has_value()) << "a changed search drops the heading's sort";
    EXPECT_EQ(rowIds(list->table()), QStringList({"c1", "c5", "c4"})) << "back to Name A to Z";
}

// A large shop's rows are read on a worker: the table waits for them instead of saying there are
// none, shows the search typed meanwhile, and keeps its rows through a change until the new ones
// come. The window paints nothing while the workers are held, as painting uses them too.
TEST_F(PartyScreens, ALargeShopsRowsComeFromAWorkerWithTheSearchTypedMeanwhile)
{
    // A limit of 0 makes even this shop of six customers count as large. It must be in place
    // before the workspace is built, because the first read already has to go to a worker.
    const large_shop::ReadsAsideFrom everyShop(0);
    PartyListView* list = nullptr;
    {
        testing_support::HeldWorkers held;
        w.widget.setUpdatesEnabled(false);
        list = customers()->listView();
        EXPECT_FALSE(list->table()->isVisible()) << "no \"No customers yet\" before the rows are read";
        type(list, QStringLiteral("meena"));
        // Release comes before painting is switched on again: painting needs the workers too, so
        // the other order could leave the window waiting for held ones.
        held.release();
        w.widget.setUpdatesEnabled(true);
    }
    ASSERT_TRUE(spinUntil([&] { return list->table()->isVisible(); }));
    EXPECT_EQ(rowIds(list->table()), QStringList({"c5"}));
    EXPECT_EQ(list->countLabel()->text(), QStringLiteral("1 of 6 customers"));
    EXPECT_EQ(kpiValues(list), QStringList({"6", QString::fromUtf8("₹1,775"), QString::fromUtf8("₹50.01"), "2"}));

    // There is no wait before the next check: a changed search filters the rows already read and
    // needs no new trip to a worker.
    type(list, QStringLiteral(" "));  // a blank is no search
    EXPECT_EQ(rowIds(list->table()), QStringList({"c6", "c3", "c1", "c2", "c5", "c4"}));
    {
        testing_support::HeldWorkers held;
        w.widget.setUpdatesEnabled(false);
        // The store finishes its reload while the workers are still held, so the new rows cannot
        // be ready yet and the checks below see the old ones still on screen.
        runSync(store->refresh());
        EXPECT_TRUE(list->table()->isVisible());
        EXPECT_EQ(rowIds(list->table()), QStringList({"c6", "c3", "c1", "c2", "c5", "c4"}));
        held.release();
        w.widget.setUpdatesEnabled(true);
    }
    // The old and new rows have the same ids, so waiting for the ids would succeed at once and
    // prove nothing. Waiting for the background work to end makes sure the new rows are the ones
    // compared.
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    EXPECT_EQ(rowIds(list->table()), QStringList({"c6", "c3", "c1", "c2", "c5", "c4"}));
    EXPECT_EQ(list->countLabel()->text(), QStringLiteral("6 of 6 customers"));
}

TEST_F(PartyScreens, TheNameShowsThePictureTheEmailAndADefaultersShield)
{
    // The whole shop is served first and only the customers are replaced, so c5's active defaulter
    // report is still there for the shield. c1 has only a settled report and gets none.
    serveShop();
    serveList(
        "/customers", "customers",
        {QJsonArray{
            obj(R"({"_id": "c1", "name": "Asha Stores", "email": "asha@shop.in", "avatar": "https://img.example/asha.png"})"),
            obj(R"({"_id": "c5", "name": "Meena", "phone": "98120 00000"})")}});
    runSync(store->refresh());
    PartyListView* list = customers()->listView();
    AppTable<PartyRow>* table = list->table();
    list->table()->pressHeading(0);  // by name: c1, c5
    ASSERT_EQ(rowIds(table), QStringList({"c1", "c5"}));
    // cellFor takes a row's own index, not its place on screen, so displayOrder translates: its
    // entry 0 is the row shown first after the heading sort.
    const TableCell asha = table->cellFor(table->displayOrder()[0], 0);
    ASSERT_TRUE(asha.picture.has_value());
    EXPECT_EQ(asha.picture->url, QStringLiteral("https://img.example/asha.png"));
    EXPECT_EQ(asha.picture->initialsOf, QStringLiteral("Asha Stores"));
    EXPECT_EQ(asha.secondary, QStringLiteral("asha@shop.in"));
    EXPECT_FALSE(asha.trailingIcon.has_value());
    const TableCell meena = table->cellFor(table->displayOrder()[1], 0);
    EXPECT_EQ(meena.trailingIcon, AppIcon("shield")) << "an active defaulter report";
    EXPECT_EQ(meena.trailingIconColor, AppColors::danger);
    EXPECT_TRUE(meena.picture->url.isEmpty()) << "no picture: the initials";
    EXPECT_TRUE(table->uniformRowHeight()) << "every column gives its shape";
}

TEST_F(PartyScreens, BlanksAreNoSearchAndAnEmptyResultOffersClearing)
{
    PartyListView* list = customers()->listView();
    type(list, QStringLiteral("   "));
    EXPECT_EQ(list->table()->rows().size(), 6);
    EXPECT_EQ(list->filterBar()->clearButton(), nullptr) << "blanks are nothing to clear";

    type(list, QStringLiteral(" zz "));
    // The blanks around "zz" are dropped both for matching and in the title, which quotes the
    // trimmed word.
    EXPECT_TRUE(list->table()->rows().isEmpty());
    EmptyState* empty = list->table()->emptyState();
    EXPECT_EQ(empty->titleLabel()->text(), QStringLiteral("No customers match \"zz\""));
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("Try another filter or clear the search."));
    ASSERT_NE(empty->action(), nullptr);
    QTest::mouseClick(empty->action(), Qt::LeftButton);
    EXPECT_TRUE(list->searchField()->text().isEmpty());
    EXPECT_EQ(list->table()->rows().size(), 6);

    // Seeing c2 alone under this filter also shows that clearing really removed the search: "zz"
    // would have left no row.
    QTest::mouseClick(list->filterTabs()->segmentWidget(kFilterNegative), Qt::LeftButton);
    EXPECT_EQ(rowIds(list->table()), QStringList({"c2"}));
}

TEST_F(PartyScreens, ASearchedWordInTheEmptyTitleStaysAsTypedWhileTheTitleFollowsTheLanguage)
{
    PartyListView* list = customers()->listView();
    // Also one of the program's words: the search is data, never looked up.
    type(list, QStringLiteral("Cash"));
    ASSERT_TRUE(list->table()->rows().isEmpty());
    EmptyState* empty = list->table()->emptyState();
    EXPECT_EQ(empty->titleLabel()->text(), QStringLiteral("No customers match \"Cash\""));
    // The same EmptyState pointer is read before and after the switch, so its labels have to
    // change in place, without the list being rebuilt or the search typed again.
    i18n->setCode(QStringLiteral("hi"));
    EXPECT_EQ(empty->titleLabel()->text(), QStringLiteral("\"Cash\" से कोई ग्राहक मेल नहीं खाता"));
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("कोई और फ़िल्टर आज़माएँ या खोज साफ़ करें।"));
}

TEST_F(PartyScreens, ARowOpensItsLedgerAndBackReturnsToTheSameList)
{
    PartyWorkspace* workspace = customers();
    PartyListView* list = workspace->listView();
    type(list, QStringLiteral("meena"));
    // Row 0 is c5 because the search has left just that one row. The click therefore also checks
    // that the row maps to the right party in a filtered list.
    clickRow(list->table(), 0);
    ASSERT_NE(workspace->ledgerPage(), nullptr);
    EXPECT_TRUE(workspace->ledgerPage()->isVisible());
    EXPECT_EQ(workspace->ledgerPage()->partyId(), QStringLiteral("c5"));
    EXPECT_FALSE(list->isVisible());

    click(workspace->ledgerPage()->findChild<QWidget*>(QStringLiteral("ledgerBack")));
    // The page goes away some time after the click, so the test waits for the pointer to become
    // null before it looks at the list.
    ASSERT_TRUE(spinUntil([&] { return workspace->ledgerPage() == nullptr; }));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->searchField()->text(), QStringLiteral("meena"));
    EXPECT_EQ(rowIds(list->table()), QStringList({"c5"}));
}

TEST_F(PartyScreens, TheLedgerSwitchStartsTheOtherKindFreshButKeepsTheSort)
{
    auto* ledger = place(new LedgerWorkspaceView(store, std::nullopt, {}));
    PartyListView* list = ledger->workspace()->listView();
    ASSERT_NE(list->kindTabs(), nullptr);
    EXPECT_EQ(list->kindTabs()->countText(0), QStringLiteral("6"));
    EXPECT_EQ(list->kindTabs()->countText(1), QStringLiteral("2"));
    EXPECT_EQ(list->addButton()->label(), QStringLiteral("Add customer"));
    type(list, QStringLiteral("a"));
    // The filter constants double as segment positions here. Defaulters exists for customers only,
    // so keeping it across the switch would leave the supplier tabs with a choice they do not
    // have.
    QTest::mouseClick(list->filterTabs()->segmentWidget(kFilterDefaulters), Qt::LeftButton);
    chooseSort(list, w.layer, 2);  // Highest balance

    QTest::mouseClick(list->kindTabs()->segmentWidget(1), Qt::LeftButton);
    EXPECT_EQ(list->state().kind, PartyKind::supplier);
    EXPECT_TRUE(list->searchField()->text().isEmpty());
    EXPECT_EQ(list->filterTabs()->chosenIndex(), kFilterAll);
    EXPECT_EQ(list->filterTabs()->segmentCount(), 4) << "no Defaulters for suppliers";
    EXPECT_EQ(list->sortField()->currentIndex(), 2);
    // Under "Highest balance" s2 with 250 comes before s1 with -500, which confirms that the kept
    // sort is applied to the new kind and not just displayed in the field.
    EXPECT_EQ(rowIds(list->table()), QStringList({"s2", "s1"}));
    EXPECT_EQ(list->countLabel()->text(), QStringLiteral("2 of 2 suppliers"));
    EXPECT_EQ(list->addButton()->label(), QStringLiteral("Add supplier"));
    EXPECT_EQ(list->kpiCards()[1]->valueLabel()->text(), QString::fromUtf8("₹250"));
}

TEST_F(PartyScreens, AnOutsideSelectionOpensOnceAndAMissingPartyShowsTheList)
{
    auto* ledger = place(new LedgerWorkspaceView(store, std::nullopt, {}));
    PartyWorkspace* workspace = ledger->workspace();
    // Opening s1 also moves the list behind the page to suppliers, so going back lands on the kind
    // the party belongs to.
    ledger->setSelectedPartyId(QStringLiteral("s1"));
    ASSERT_NE(workspace->ledgerPage(), nullptr);
    EXPECT_EQ(workspace->listView()->state().kind, PartyKind::supplier);

    click(workspace->ledgerPage()->findChild<QWidget*>(QStringLiteral("ledgerBack")));
    ASSERT_TRUE(spinUntil([&] { return workspace->ledgerPage() == nullptr; }));
    ledger->setSelectedPartyId(QStringLiteral("s1"));
    EXPECT_EQ(workspace->ledgerPage(), nullptr) << "the same selection again leaves the user's back in force";

    // A party that the store drops brings the list back.
    ledger->setSelectedPartyId(QStringLiteral("c6"));
    ASSERT_NE(workspace->ledgerPage(), nullptr);
    // The reload leaves c1 as the sole customer, so c6 vanishes from the store while its ledger
    // page is open.
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Asha Stores"})")}});
    runSync(store->refresh());
    ASSERT_TRUE(spinUntil([&] { return workspace->ledgerPage() == nullptr; }));
    EXPECT_TRUE(workspace->listView()->isVisible());
}

TEST_F(PartyScreens, RowActionsFollowTheOpenersAndTheKind)
{
    // Compares the source texts of the tooltips, so the expected strings do not depend on the
    // language in use.
    const auto tooltips = [](const AppTableBase* table) {
        QStringList out;
        for (const auto& action : table->actionSpecs())
            out.append(action.tooltip.source());
        return out;
    };
    EXPECT_EQ(tooltips(customers()->listView()->table()), QStringList({"Edit", "Delete"}))
        << "actions of screens not yet connected are not offered";

    PartyOpeners openers;
    QStringList opened;
    // The test on increases asks whether a value was passed, not what it is: even false would
    // record " set". The row action passes none, hence "entry s2 open" below.
    openers.entrySheet = [&opened](QWidget*, std::shared_ptr<DemoStore>, PartyPtr party,
                                   std::optional<bool> increases) -> QCoro::Task<> {
        opened.append(QStringLiteral("entry ") + party->id +
                      (increases ? QStringLiteral(" set") : QStringLiteral(" open")));
        co_return;
    };
    openers.sendReminder = [&opened](QWidget*, std::shared_ptr<DemoStore>, PartyPtr party) -> QCoro::Task<> {
        opened.append(QStringLiteral("remind ") + party->id);
        co_return;
    };
    openers.scheduleReminder = [&opened](QWidget*, std::shared_ptr<DemoStore>, PartyPtr party) -> QCoro::Task<> {
        opened.append(QStringLiteral("schedule ") + party->id);
        co_return;
    };
    auto* suppliers = place(new PartyWorkspace(store, PartyKind::supplier, std::nullopt, openers));
    auto* customerList = place(new PartyWorkspace(store, PartyKind::customer, std::nullopt, openers));
    AppTable<PartyRow>* supplierTable = suppliers->listView()->table();
    // Both kinds get the same openers, yet each offers one reminder action: suppliers the
    // schedule, customers the sending.
    EXPECT_EQ(tooltips(supplierTable), QStringList({"Add transaction", "Schedule payment", "Edit", "Delete"}));
    EXPECT_EQ(tooltips(customerList->listView()->table()),
              QStringList({"Add transaction", "Send reminder", "Edit", "Delete"}));

    TableView* view = supplierTable->view();
    // The second argument of actionRect is the action's position in the tooltip list above: 0 is
    // "Add transaction" and 1 is "Schedule payment". Row 0 is s2, the supplier shown first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, supplierTable->actionRect(0, 0).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, supplierTable->actionRect(0, 1).center());
    ASSERT_TRUE(spinUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened, QStringList({"entry s2 open", "schedule s2"}));
    EXPECT_EQ(suppliers->ledgerPage(), nullptr) << "an action never opens the row";
}

TEST_F(PartyScreens, DeletingAsksFirstThenRemovesTheRowWithAToast)
{
    PartyListView* list = customers()->listView();
    // The handler also changes what the next customer request returns. Without that, a reload
    // after the delete would bring c6 back.
    serve("DELETE", "/customers/c6", [this](const FakeRequest&) {
        serveList("/customers", "customers",
                  {QJsonArray{obj(R"({"_id": "c1", "name": "Asha Stores", "phone": "1"})")}});
        return FakeResponse::ok();
    });
    AppTable<PartyRow>* table = list->table();
    ASSERT_EQ(table->rowAt(0).party->id, QStringLiteral("c6"));
    // The number of running tasks is taken before the press, so the test can later tell when the
    // task started by the press has finished.
    const int running = detachedTasksRunning();
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, table->actionRect(0, 1).center());
    ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
    // Without this wait the count of 0 could simply mean that the request had not been sent yet.
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_EQ(count("DELETE", "/customers/c6"), 0);

    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, table->actionRect(0, 1).center());
    ASSERT_TRUE(spinUntil([&] { return topRoute() != nullptr; }));
    EXPECT_NE(topRoute()->findChild<Tr*>(), nullptr);
    ASSERT_TRUE(answerDialog(QStringLiteral("Delete")));
    ASSERT_TRUE(spinUntil([&] { return !toasts().isEmpty(); }));
    EXPECT_EQ(toasts(), QStringList({"Deleted: New Party removed"}));
    EXPECT_EQ(rowIds(table), QStringList({"c1"}));
}

TEST_F(PartyScreens, AKindWithoutPartiesOffersTheFirstOne)
{
    serveList("/suppliers", "suppliers", {});
    // The store already holds the shop with its two suppliers; the empty list takes effect with
    // this reload, which has to come before the screen is built.
    runSync(store->refresh());
    auto* suppliers = place(new PartyWorkspace(store, PartyKind::supplier, std::nullopt, {}));
    EmptyState* empty = suppliers->listView()->table()->emptyState();
    EXPECT_EQ(empty->titleLabel()->text(), QStringLiteral("No suppliers yet"));
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("Add your first supplier to start a ledger."));
    ASSERT_NE(empty->action(), nullptr);
    EXPECT_EQ(empty->action()->label(), QStringLiteral("Add supplier"));
    QTest::mouseClick(empty->action(), Qt::LeftButton);
    // The capital S matters: "Add Supplier" is the button on the form in the overlay, while the
    // one just pressed on the table reads "Add supplier".
    ASSERT_TRUE(spinUntil([&] { return overlayButton(QStringLiteral("Add Supplier")) != nullptr; }))
        << "the form opens";
}

}  // namespace
}  // namespace parties_test
