// The party picker and the party card against a store on the scripted service.
#include "features/common/party_balances.h"
#include "features/common/party_card.h"
#include "features/common/party_picker.h"

#include "support/gtest_printers.h"
#include "support/shown_window.h"
#include "support/store_fixture.h"

#include "ui/avatar_initials.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/icon_bubble.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tr.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace state_test {
namespace {

using std::chrono::milliseconds;
using testing_support::spinUntil;

// Checks the picker's list logic, its dialog and the party card against a store filled from
// scripted replies. The fixture serves customers, suppliers and entries, then refreshes the store,
// and the expected names, counts and balances in the tests rest on those rows. Some tests call
// partyBalances, pickerLists and balanceCaption directly; the dialog fixture derived from this one
// opens the picker in a window, drives it by clicks and keys, and catches the party it returns.
class PartyPickerTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The lower-case "green Tea House" tells a sort that ignores case from one that doesn't:
        // by plain character codes it would come last, but the tests expect it second. It also
        // carries an opening balance and no balance of its own, so its figure has to be worked out
        // from the entries. The phones cover one with a blank, two without and an empty one.
        serveList("/customers", "customers",
                  {QJsonArray{obj(R"({"_id": "c1", "name": "Tea Stall", "phone": "98765 43210", "balance": 1200})"),
                              obj(R"({"_id": "c2", "name": "green Tea House", "phone": "9000000001",
                                      "openingBalance": 300, "openingBalanceType": "credit"})"),
                              obj(R"({"_id": "c3", "name": "Asha Stores", "phone": "", "balance": 0})"),
                              obj(R"({"_id": "c4", "name": "Ravi", "phone": "9123400000", "balance": -75.5})")}});
        // Mill Traders shares the digits 98765 with Tea Stall, so one phone search finds a party
        // in both tabs.
        serveList("/suppliers", "suppliers",
                  {QJsonArray{obj(R"({"_id": "s1", "name": "Mill Traders", "phone": "98765 11111", "balance": -500})"),
                              obj(R"({"_id": "s2", "name": "Dairy Co", "phone": "9555", "balance": 250})")}});
        // The three entries of c2 cancel on paper, but 0.1 + 0.2 - 0.3 leaves a tiny remainder in
        // doubles. The entry of c1 must change nothing, as that customer comes with a balance of
        // its own.
        serveList(
            "/transactions", "transactions",
            {QJsonArray{obj(R"({"_id": "t1", "party": {"partyId": "c2"}, "type": "debit", "totalAmount": 0.1})"),
                        obj(R"({"_id": "t2", "party": {"partyId": "c2"}, "type": "debit", "totalAmount": 0.2})"),
                        obj(R"({"_id": "t3", "party": {"partyId": "c2"}, "type": "credit", "totalAmount": 0.3})"),
                        obj(R"({"_id": "t4", "party": {"partyId": "c1"}, "type": "credit", "totalAmount": 99})")}});
        // The replies have to be in place before the refresh, which is run to its end so that each
        // test starts with a loaded store.
        runSync(store->refresh());
    }

    // Keeps the order of the rows, so comparing the result checks the sorting as well as the
    // matches.
    static QStringList names(const QList<common::PickerRow>& rows)
    {
        QStringList out;
        for (const common::PickerRow& row : rows)
            out.append(row.party->name);
        return out;
    }
};

TEST_F(PartyPickerTest, BalancesInOnePassAgreeWithTheStore)
{
    const QHash<QString, double> balances = partyBalances(*store);
    // The size is checked first because value() gives 0 for a missing id, and a party left out of
    // the hash could then pass for a settled one.
    ASSERT_EQ(balances.size(), store->parties().size());
    // The comparison is exact, with no tolerance, so both ways of reaching a balance must give the
    // very same double.
    for (const PartyPtr& party : store->parties())
        EXPECT_EQ(balances.value(party->id), store->balanceFor(party->id)) << qPrintable(party->name);
    EXPECT_EQ(balances.value("c1"), 1200) << "the service's own balance wins over the entries";
}

TEST_F(PartyPickerTest, SearchMatchesNamesAnywhereAndPhonesWithoutBlanks)
{
    struct Case {
        const char* search;
        QStringList customers;
        QStringList suppliers;
    };
    // Blanks around the search are dropped and case is ignored. In phones the blanks inside go
    // too: "98765 43" is looked up as 9876543, which is part of 9876543210 but not of 9876511111,
    // so it finds Tea Stall and not Mill Traders.
    const Case cases[] = {
        {"", {"Asha Stores", "green Tea House", "Ravi", "Tea Stall"}, {"Dairy Co", "Mill Traders"}},
        {"   ", {"Asha Stores", "green Tea House", "Ravi", "Tea Stall"}, {"Dairy Co", "Mill Traders"}},
        {"tea", {"green Tea House", "Tea Stall"}, {}},
        {"  TEA ", {"green Tea House", "Tea Stall"}, {}},
        {"98765", {"Tea Stall"}, {"Mill Traders"}},
        {"98765 43", {"Tea Stall"}, {}},
        {"9876543210", {"Tea Stall"}, {}},
        {"co", {}, {"Dairy Co"}},
        {"zzz", {}, {}},
    };
    // One set of balances serves all the searches, since a search picks rows and changes no
    // figure.
    const QHash<QString, double> balances = partyBalances(*store);
    for (const Case& c : cases) {
        const common::PickerLists lists = common::pickerLists(store->parties(), balances, QString::fromUtf8(c.search));
        EXPECT_EQ(names(lists.customers), c.customers) << c.search;
        EXPECT_EQ(names(lists.suppliers), c.suppliers) << c.search;
    }
}

TEST_F(PartyPickerTest, CaptionsTellTheDirectionByKindAndSign)
{
    struct Case {
        PartyKind kind;
        double balance;
        const char* caption;
    };
    // The sign reads the opposite way for the two kinds: a customer at 1200 and a supplier at -500
    // both owe the shop, while -75.5 and 250 are owed by it. Zero is settled for either.
    for (const Case& c :
         {Case{PartyKind::customer, 1200, "You will get"}, Case{PartyKind::customer, -75.5, "You will give"},
          Case{PartyKind::supplier, -500, "You will get"}, Case{PartyKind::supplier, 250, "You will give"},
          Case{PartyKind::customer, 0, "Settled"}, Case{PartyKind::supplier, 0, "Settled"}}) {
        EXPECT_EQ(common::balanceCaption(c.kind, c.balance), QString::fromUtf8(c.caption)) << c.balance;
    }
    // 300 + 0.1 + 0.2 - 0.3 is not exactly 300 in doubles; the row holds it to the paise.
    const auto lists = common::pickerLists(store->parties(), partyBalances(*store), QStringLiteral("green"));
    // Stops the test here if the row is missing, because the next line indexes into the list.
    ASSERT_EQ(lists.customers.size(), 1);
    EXPECT_EQ(lists.customers[0].balance, 300);
}

class PartyPickerDialog : public PartyPickerTest {
protected:
    // The wait gives up after a second and its result is dropped, so a dialog that stays open
    // doesn't keep the fixture from being torn down.
    void TearDown() override
    {
        // Lets closing dialogs finish before the store and the client go.
        spinUntil([&] { return layer->openRoutes().isEmpty(); }, milliseconds(1000));
        PartyPickerTest::TearDown();
    }

    // Starts the picker and returns its body while the picker's task is still waiting for a
    // choice. The outcome arrives later in chosen and done, so a test has to spin until done
    // before it reads chosen. Returns null when no route opened.
    common::PartyPickerBody* open()
    {
        // Cleared on each opening, or a second dialog in the same test would seem finished with
        // the party of the first.
        done = false;
        chosen = nullptr;
        QCoro::connect(showPartyPicker(window, store), window, [this](PartyPtr party) {
            chosen = std::move(party);
            done = true;
        });
        const auto routes = layer->openRoutes();
        // The newest route is the last one. A dialog that is still closing may stand before it in
        // the list.
        return routes.isEmpty() ? nullptr : routes.last()->findChild<common::PartyPickerBody*>();
    }

    // Clears the box first, so the text replaces an earlier search. The keys go in one by one as
    // from a keyboard, and the body handles them as real edits.
    void type(common::PartyPickerBody* body, const QString& text)
    {
        body->searchField()->editor()->clear();
        QTest::keyClicks(body->searchField()->editor(), text);
    }

    MainWindow w;
    // This pointer and the layer are read from w while the fixture is built, so w has to stay
    // declared above them.
    QWidget* window = &w.widget;
    OverlayLayer* layer = w.layer;
    PartyPtr chosen;
    bool done = false;
};

TEST_F(PartyPickerDialog, CountsFollowTheSearchAndATabSwitchKeepsIt)
{
    auto* body = open();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->height(), 440);
    // The focus comes through the event loop, so it is waited for and not expected at once.
    ASSERT_TRUE(spinUntil([&] { return body->searchField()->editor()->hasFocus(); }));
    EXPECT_EQ(body->tab(), PartyKind::customer);
    EXPECT_EQ(body->tabs()->countText(0), QStringLiteral("4"));
    EXPECT_EQ(body->tabs()->countText(1), QStringLiteral("2"));

    // Matches the phones of c1 and s1. The count of the tab that isn't showing has to follow the
    // search too.
    type(body, QStringLiteral("98765"));
    EXPECT_EQ(body->tabs()->countText(0), QStringLiteral("1"));
    EXPECT_EQ(body->tabs()->countText(1), QStringLiteral("1"));
    ASSERT_EQ(body->table()->rows().size(), 1);
    EXPECT_EQ(body->table()->rows()[0].party->id, QStringLiteral("c1"));

    // The switch changes the list and not the search, so the suppliers come up already narrowed to
    // one.
    QTest::mouseClick(body->tabs()->segmentWidget(1), Qt::LeftButton);
    EXPECT_EQ(body->tab(), PartyKind::supplier);
    EXPECT_EQ(body->searchField()->text(), QStringLiteral("98765"));
    ASSERT_EQ(body->table()->rows().size(), 1);
    const common::PickerRow row = body->table()->rows()[0];
    EXPECT_EQ(row.party->name, QStringLiteral("Mill Traders"));
    // Column 1 holds the money. The balance is -500, but the cell shows it without a sign and
    // leaves the direction to the second line.
    const TableCell amount = body->table()->cellFor(0, 1);
    EXPECT_EQ(amount.text, QStringLiteral("₹500"));
    EXPECT_EQ(amount.secondary, QStringLiteral("You will get"));

    type(body, QStringLiteral("nobody"));
    // The table may be hidden itself or through a parent, and either will do.
    EXPECT_TRUE(body->table()->isHidden() || !body->table()->isVisibleTo(body));
    EXPECT_TRUE(body->emptyState()->isVisibleTo(body));
    EXPECT_EQ(body->emptyState()->titleLabel()->text(), QStringLiteral("No suppliers found"));
    EXPECT_EQ(body->emptyState()->messageLabel()->text(), QStringLiteral("Try a different name or phone number."));
    // Closing from outside must also end the picker's task; otherwise whoever awaits it would wait
    // for ever.
    closeOverlay(body);
    ASSERT_TRUE(spinUntil([&] { return done; }));
}

TEST_F(PartyPickerDialog, ARowTapReturnsItsPartyAndDismissalNothing)
{
    auto* body = open();
    type(body, QStringLiteral("asha"));
    ASSERT_EQ(body->table()->rows().size(), 1);
    EXPECT_EQ(body->table()->cellFor(0, 1).secondary, QStringLiteral("Settled"));
    auto* view = body->table()->view();
    // Item views take their mouse events on the viewport, and visualRect is in the viewport's
    // coordinates, so the click goes there and not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->id, QStringLiteral("c3"));

    // Lets the first dialog go before the next one opens, so that the focus and the list of routes
    // belong to the new one.
    spinUntil([&] { return layer->openRoutes().isEmpty(); }, milliseconds(1000));
    body = open();
    EXPECT_TRUE(body->searchField()->text().isEmpty()) << "each opening starts afresh";
    EXPECT_EQ(body->tab(), PartyKind::customer);
    // Escape goes to whatever has the focus, as a real key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // Dismissal still finishes the task, with a null party; a caller has to check for null before
    // using the result.
    EXPECT_EQ(chosen, nullptr);
}

// After a search the keys reach the parties found: Down from the search lands on the first one,
// Enter there (or in the search) picks it; Tab goes as the dialog reads, through the tabs.
TEST_F(PartyPickerDialog, AfterASearchTheKeysPickTheFirstPartyFound)
{
    // Each row starts with the focus in the search box. Three Tabs are needed to reach the list,
    // because the two segments are stops on the way. The last row never leaves the box.
    const struct {
        const char* name;
        QList<int> keys;
    } cases[] = {
        {"Down, Enter", {Qt::Key_Down, Qt::Key_Return}},
        {"Down, Space", {Qt::Key_Down, Qt::Key_Space}},
        {"Tab past the tabs, Enter", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}},
        {"Enter in the search", {Qt::Key_Return}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spinUntil([&] { return layer->openRoutes().isEmpty(); }, milliseconds(1000));
        auto* body = open();
        ASSERT_NE(body, nullptr);
        ASSERT_TRUE(spinUntil([&] { return body->searchField()->editor()->hasFocus(); }));
        type(body, QStringLiteral("asha"));
        for (int key : c.keys) {
            // Looked up again for every key, since the key before may have moved the focus.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key(key));
        }
        ASSERT_TRUE(spinUntil([&] { return done; }));
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->id, QStringLiteral("c3"));
    }
    // The second part opens the dialog once more and walks the Tab order step by step, forwards
    // and then back.
    spinUntil([&] { return layer->openRoutes().isEmpty(); }, milliseconds(1000));
    auto* body = open();
    type(body, QStringLiteral("asha"));
    QApplication::processEvents();  // the segments rebuilt for the new counts show
    QTest::keyClick(body->searchField()->editor(), Qt::Key_Tab);
    EXPECT_TRUE(body->tabs()->segmentWidget(0)->hasFocus()) << "the tabs stand after the search";
    // The first Tab goes on to the suppliers segment, the second to the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(body->table()->view()->hasFocus()) << "then the list";
    // Going back from the list lands on the nearer segment, the suppliers, so Space below has a
    // tab to switch to.
    QTest::keyClick(body->table()->view(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(body->tabs()->segmentWidget(1)->hasFocus()) << "the tabs stand before the list";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(body->tab(), PartyKind::supplier) << "Space on a focused segment switches the tab";
    closeOverlay(body);
    ASSERT_TRUE(spinUntil([&] { return done; }));
}

// A search that leaves the customers tab empty shows its empty message under the tabs; the search
// box and the tabs stay where they were, and the tab stays the customers'.
TEST_F(PartyPickerDialog, TheSearchAndTabsKeepTheirPlaceWhenTheTabsListIsEmpty)
{
    auto* body = open();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(spinUntil([&] { return body->searchField()->editor()->hasFocus(); }));
    // Gives a part's top left corner in the body's coordinates. The layout is activated first,
    // because after a change the parts keep their old geometry until it runs.
    const auto place = [&](QWidget* part) {
        body->layout()->activate();
        return part->mapTo(body, QPoint());
    };
    // Both places are taken before the search, while the customers list still has rows, to compare
    // with those under the empty message.
    const QPoint search = place(body->searchField());
    const QPoint tabs = place(body->tabs());
    // Only a supplier matches "mill", so the customers tab runs empty while the other has a hit;
    // the dialog must not switch over by itself.
    type(body, QStringLiteral("mill"));
    ASSERT_TRUE(body->emptyState()->isVisible());
    EXPECT_EQ(body->tab(), PartyKind::customer);
    EXPECT_EQ(place(body->searchField()), search);
    EXPECT_EQ(place(body->tabs()), tabs);
    EXPECT_EQ(place(body->emptyState()).y(), tabs.y() + body->tabs()->height() + AppSpacing::s12)
        << "the message right under the tabs";
    closeOverlay(body);
    ASSERT_TRUE(spinUntil([&] { return done; }));
}

TEST_F(PartyPickerDialog, AnEmptyStoreShowsTheEmptyCustomersTab)
{
    // The empty lists take the place of those from SetUp, but the store sees them only after the
    // refresh below.
    serveList("/customers", "customers", {});
    serveList("/suppliers", "suppliers", {});
    runSync(store->refresh());
    auto* body = open();
    EXPECT_TRUE(body->emptyState()->isVisibleTo(body));
    EXPECT_EQ(body->emptyState()->titleLabel()->text(), QStringLiteral("No customers found"));
    // With nothing typed the advice is to add a party; the earlier test, with a search in the box,
    // gets the advice to try another one.
    EXPECT_EQ(body->emptyState()->messageLabel()->text(), QStringLiteral("Add one from the Ledger first."));
    closeOverlay(body);
    ASSERT_TRUE(spinUntil([&] { return done; }));
}

TEST_F(PartyPickerTest, APartyCardShowsThePlaceholderOrTheParty)
{
    int taps = 0;
    // The third argument is the prompt that stands in the caption line until a party is set; the
    // second takes its place afterwards.
    PartyCard card(nullptr, u"Received from", u"Select a customer or supplier", [&] { ++taps; });
    card.resize(420, 80);
    card.show();
    EXPECT_EQ(card.captionLabel()->text(), QStringLiteral("Select a customer or supplier"));
    EXPECT_EQ(card.nameLabel()->text(), QStringLiteral("No party selected"));
    EXPECT_EQ(card.actionLabel()->text(), QStringLiteral("Select"));
    EXPECT_FALSE(card.detailLabel()->isVisible());
    EXPECT_TRUE(card.findChild<IconBubble*>()->isVisible());

    // One click lands on the card and one on the name label. Both must count, so a label may not
    // swallow the press.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(200, 40));
    QTest::mouseClick(card.nameLabel(), Qt::LeftButton);
    EXPECT_EQ(taps, 2) << "the whole card is the button";

    card.setParty(store->partyFor(QStringLiteral("c3")));
    EXPECT_EQ(card.captionLabel()->text(), QStringLiteral("Received from"));
    EXPECT_EQ(card.nameLabel()->text(), QStringLiteral("Asha Stores"));
    EXPECT_EQ(card.actionLabel()->text(), QStringLiteral("Change"));
    EXPECT_TRUE(card.detailLabel()->isVisible());
    EXPECT_EQ(card.detailLabel()->text(), QStringLiteral("Customer - ")) << "an empty phone keeps the dash";
    EXPECT_TRUE(card.findChild<AvatarInitials*>()->isVisible());

    card.setParty(store->partyFor(QStringLiteral("s1")));
    EXPECT_EQ(card.detailLabel()->text(), QStringLiteral("Supplier - 98765 11111"));
    // The language changes with the party already set. The labels must follow without another
    // setParty, while the phone stays as it is.
    i18n->setCode(QStringLiteral("hi"));
    EXPECT_EQ(card.detailLabel()->text(), QStringLiteral("सप्लायर - 98765 11111"));
    EXPECT_EQ(card.actionLabel()->text(), QStringLiteral("बदलें"));
}

TEST_F(PartyPickerTest, APartyCardShowsTheNameAsTypedAndItsLabelsInTheLanguage)
{
    // A name that is also one of the program's words stays the shopkeeper's name.
    auto cash = std::make_shared<Party>(PartyKind::customer);
    // This party is built by hand and is not in the store, so the card has to work from the object
    // it is given.
    cash->id = QStringLiteral("c9");
    cash->name = QStringLiteral("Cash");
    cash->phone = QStringLiteral("98765 00000");
    PartyCard card(nullptr, u"Received from", u"Select a customer or supplier", [] {});
    i18n->setCode(QStringLiteral("hi"));
    EXPECT_EQ(card.nameLabel()->text(), QStringLiteral("कोई पार्टी नहीं चुनी गई"));
    card.setParty(cash);
    EXPECT_EQ(card.nameLabel()->text(), QStringLiteral("Cash"));
    EXPECT_EQ(card.captionLabel()->text(), QStringLiteral("किससे मिला"));
    // The caption is handed over in English and shows at once in the current language.
    card.setCaption(u"Paying to");
    EXPECT_EQ(card.captionLabel()->text(), QStringLiteral("भुगतान पाने वाला"));
    // A second change of language translates the new caption again and still leaves the name
    // alone.
    i18n->setCode(QStringLiteral("mr"));
    EXPECT_EQ(card.nameLabel()->text(), QStringLiteral("Cash"));
    EXPECT_EQ(card.captionLabel()->text(), QStringLiteral("यांना देत आहे"));
}

}  // namespace
}  // namespace state_test
