// The composed application records entries: the ledger page gets its Transactions tab and its
// quick entry buttons, and the workspace edits an entry through the transaction form.
#include "workspace_fixture.h"

#include "features/parties/parties.h"
#include "features/parties/party_ledger_page.h"
#include "features/parties/party_transactions_section.h"
#include "features/transactions/transaction_detail.h"
#include "support/overlay_controls.h"
#include "support/toast_texts.h"
#include "ui/app_button.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_search_field.h"
#include "ui/overlay_layer.h"
#include "ui/table/app_table.h"

#include <QLineEdit>
#include <QPointer>

using namespace workspace_test;

namespace {

// A shop with one customer, Ravi, and one debit entry of his, so his ledger has a single row to
// show. The layer stays null until ravisPage() installs it; a test that opens the workspace by
// itself leaves it null, and TearDown allows for that.
class EntryOpeners : public WorkspaceTest {
protected:
    void SetUp() override
    {
        // The base sets itself up first, then the lists are replaced, and only after that does a
        // test open the workspace on them.
        WorkspaceTest::SetUp();
        lists["/customers"] = QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Ravi"}}};
        // The entry belongs to Ravi through the same id as his record above. Its remark is the
        // text the tests expect as the row's particulars.
        lists["/transactions"] = QJsonArray{QJsonObject{{"_id", remoteId(5)},
                                                        {"party", QJsonObject{{"partyId", remoteId(1)}}},
                                                        {"type", "debit"},
                                                        {"remark", "Tea"},
                                                        {"totalAmount", 20}}};
    }

    // The ledger page of Ravi in the Customers section, in a window that shows overlays.
    parties::PartyLedgerPage* ravisPage()
    {
        Workspace& ws = open(Section::customers);
        // Confirmations and detail sheets open in this layer, so it has to be there before a test
        // runs a menu action or opens a row.
        layer = OverlayLayer::install(&ws);
        ws.state().selectParty(remoteId(1));
        auto* screen = qobject_cast<PartyWorkspace*>(ws.sectionView());
        // Null when the section's view is not a PartyWorkspace; the tests assert on the result
        // before using it.
        return screen ? screen->ledgerPage() : nullptr;
    }

    void TearDown() override
    {
        // The conditional yields a list of its own, so closing a route does not disturb the loop,
        // and with no layer there is nothing to walk.
        for (OverlayRoute* route : layer ? layer->openRoutes() : QList<OverlayRoute*>())
            closeOverlay(route);
        testing_support::dismissToasts();
        WorkspaceTest::TearDown();
    }

    OverlayLayer* layer = nullptr;
};

}  // namespace

TEST_F(EntryOpeners, TheLedgerPageRecordsEntries)
{
    Workspace& ws = open(Section::customers);
    ws.state().selectParty(remoteId(1));
    auto* screen = qobject_cast<PartyWorkspace*>(ws.sectionView());
    ASSERT_NE(screen, nullptr);
    parties::PartyLedgerPage* page = screen->ledgerPage();
    ASSERT_NE(page, nullptr);
    using Tab = parties::PartyLedgerPage::Tab;
    // The whole list is compared, so an extra tab, a lost one or another order fails as well.
    EXPECT_EQ(page->offeredTabs(), (QList<Tab>{Tab::transactions, Tab::bills, Tab::reminders}));
    auto* tab = page->findChild<PartyTransactionsSection*>();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->table()->rows().size(), 1);
    EXPECT_EQ(tab->table()->rows().first().particulars, QStringLiteral("Tea"));
    EXPECT_NE(page->findChild<AppButton*>(QStringLiteral("ledgerGave")), nullptr);
    EXPECT_NE(page->findChild<AppButton*>(QStringLiteral("ledgerGot")), nullptr);
    EXPECT_TRUE(page->menuValues().contains(QStringLiteral("itemized")));
    // Only checks that the opener has been filled in; it is not called here.
    EXPECT_TRUE(static_cast<bool>(workspaceRecordSheets().editEntry));
}

TEST_F(EntryOpeners, DeletingThePartyFromItsLedgerPageSaysSoAfterThePageIsGone)
{
    // A QPointer turns null when its widget is deleted, so the last check can ask about the page
    // without touching a dead object.
    QPointer<parties::PartyLedgerPage> page = ravisPage();
    ASSERT_NE(page.data(), nullptr);
    // The service's answer empties both lists, so a reload after the delete finds neither Ravi nor
    // his entry.
    serve("DELETE", "/customers/" + remoteId(1), [this](const FakeRequest&) {
        lists["/customers"] = QJsonArray();
        lists["/transactions"] = QJsonArray();
        return FakeResponse::ok();
    });
    page->runMenu(QStringLiteral("delete"));
    ASSERT_TRUE(spinUntil([&] { return topOverlayButton(layer, QStringLiteral("Delete")) != nullptr; }));
    QTest::mouseClick(topOverlayButton(layer, QStringLiteral("Delete")), Qt::LeftButton);
    // Deleted widgets go as the running program's loop lets them go, while the delete finishes.
    ASSERT_TRUE(spinUntil([] {
        // Flushing inside the wait lets the page die while the delete is still finishing, so the
        // toast cannot depend on the page being alive.
        flushDeletes();
        return !testing_support::toastLines().isEmpty();
    }));
    EXPECT_EQ(testing_support::toastLines(), QStringList({"Deleted: Ravi removed"}));
    EXPECT_TRUE(page.isNull()) << "the reload took the page away";
}

TEST_F(EntryOpeners, TheTransactionsTabStartsWithoutFiltersEachTimeItIsOpened)
{
    parties::PartyLedgerPage* page = ravisPage();
    ASSERT_NE(page, nullptr);
    auto* tab = page->findChild<PartyTransactionsSection*>();
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(tab->typeTabs()->segmentWidget(1), Qt::LeftButton);
    QTest::keyClicks(tab->searchField()->editor(), QStringLiteral("rice"));
    const QDate from(2026, 3, 1), to(2026, 3, 31);
    // The value is set and the signal is then emitted by hand, so the section hears of the date as
    // it would of a pick.
    tab->fromField()->setValue(from);
    emit tab->fromField()->changed(from);
    tab->toField()->setValue(to);
    emit tab->toField()->changed(to);
    // Without filters known to be set first, the empty ones found after reopening would prove
    // nothing.
    ASSERT_EQ(tab->filters().increases, std::optional<bool>(true));
    ASSERT_EQ(tab->filters().search, QStringLiteral("rice"));
    ASSERT_TRUE(tab->filters().from && tab->filters().to);

    using Tab = parties::PartyLedgerPage::Tab;
    page->chooseTab(Tab::bills);
    page->chooseTab(Tab::transactions);
    // The section left behind must be gone before the lookup below, or findChild could return that
    // one. From here on `tab` is not used.
    workspace_test::flushDeletes();
    auto* shown = page->findChild<PartyTransactionsSection*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->filters().increases, std::nullopt);
    EXPECT_EQ(shown->filters().search, QString());
    EXPECT_EQ(shown->filters().from, std::nullopt);
    EXPECT_EQ(shown->filters().to, std::nullopt);
    EXPECT_EQ(shown->searchField()->text(), QString());
    // The table is checked beside the filter values: the one entry is "Tea", so a search for
    // "rice" still in force should not leave it listed.
    EXPECT_EQ(shown->table()->rows().size(), 1);
}

TEST_F(EntryOpeners, AnEntryOpenedFromItsPartysLedgerOffersNoWayToThatParty)
{
    parties::PartyLedgerPage* page = ravisPage();
    ASSERT_NE(page, nullptr);
    auto* tab = page->findChild<PartyTransactionsSection*>();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->table()->rows().size(), 1);
    tab->open(tab->table()->rows().first());
    auto* detail = openOverlayBody<transactions::TransactionDetailBody>(layer);
    ASSERT_NE(detail, nullptr);
    // An entry must be loaded, so that the missing button below is a choice and not the look of an
    // empty sheet.
    ASSERT_NE(detail->entry(), nullptr);
    EXPECT_EQ(detail->viewPartyButton(), nullptr);
    EXPECT_EQ(topOverlayButton(layer, QStringLiteral("View customer")), nullptr);
}
