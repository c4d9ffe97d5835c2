// Recording from the ledger end to end against the local service: "You gave" on a new
// customer's ledger page shows in the list, the balance card and the Transactions tab.
#include "features/parties/parties.h"
#include "features/parties/party_entry_sheet.h"
#include "features/parties/party_ledger_page.h"
#include "features/parties/party_list_model.h"
#include "features/parties/party_list_view.h"
#include "features/parties/party_transactions_model.h"
#include "features/parties/party_transactions_section.h"
#include "features/parties/ledger_cards.h"

#include "support/demo_shop_window.h"
#include "support/overlay_controls.h"
#include "support/shown_window.h"

#include "state/change_intent.h"
#include "ui/app_button.h"
#include "ui/fields/app_text_field.h"
#include "ui/money_text.h"
#include "ui/table/app_table.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spinUntil;

// Each test starts with the demo shop open and a window of its own. If the shop can't be opened,
// setup returns early and the window stays null, which the test checks before anything else.
class EntriesOnLocalService : public testing_support::DemoShopWindowTest {
protected:
    void SetUp() override
    {
        if (!openDemoShop())
            return;
        window = std::make_unique<MainWindow>(QSize(1400, 900));
    }
};

TEST_F(EntriesOnLocalService, YouGaveFromTheLedgerShowsEverywhere)
{
    ASSERT_NE(window, nullptr);
    auto customer = std::make_shared<Party>(PartyKind::customer);
    // The id is taken from the store before saving, so the test can find the customer again in the
    // ledger, the list and the balance.
    customer->id = store->nextId();
    customer->name = QStringLiteral("Entry Road Stores");
    customer->phone = QStringLiteral("9123400500");
    runSync(store->saveParty(customer, std::make_shared<ChangeIntent>()));
    ASSERT_EQ(customer->id.size(), 24);

    // The workspace gets its entry sheet and its Transactions tab through these functions. When
    // the caller names no direction, the sheet opens on the increasing side, the one "You gave"
    // uses.
    PartyOpeners openers;
    openers.entrySheet = [](QWidget* from, std::shared_ptr<DemoStore> s, PartyPtr party,
                            std::optional<bool> increases) {
        return showPartyEntrySheet(from, std::move(s), std::move(party), increases.value_or(true));
    };
    openers.transactionsTab = [](std::shared_ptr<DemoStore> s, QString partyId, QWidget* parent) {
        return partyTransactionsSection(std::move(s), std::move(partyId), {}, parent);
    };
    // Created without a parent; adding it to the layout hands it to the window's widget, which
    // then owns it.
    auto* screen = new PartyWorkspace(store, PartyKind::customer, customer->id, openers);
    (new QVBoxLayout(&window->widget))->addWidget(screen);
    parties::PartyLedgerPage* page = screen->ledgerPage();
    ASSERT_NE(page, nullptr);

    auto* gave = page->findChild<AppButton*>(QStringLiteral("ledgerGave"));
    ASSERT_NE(gave, nullptr);
    // A mouse click lands on the middle of the widget, so the button must be visible and laid out
    // with a real size first.
    ASSERT_TRUE(spinUntil([&] { return gave->isVisible() && !gave->size().isEmpty(); }));
    QTest::mouseClick(gave, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !window->layer->openRoutes().isEmpty(); }));
    // The sheet just opened is the last route, and its body is found by type inside it.
    auto* body = window->layer->openRoutes().last()->findChild<parties::EntryBody*>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->increases());
    body->amountField()->editor()->setFocus();
    QTest::keyClicks(body->amountField()->editor(), QStringLiteral("500"));
    QTest::mouseClick(topOverlayButton(window->layer, QStringLiteral("Save transaction")), Qt::LeftButton);
    // The sheet closes once the entry is saved. That goes through the service, so it gets 20
    // seconds.
    ASSERT_TRUE(spinUntil([&] { return window->layer->openRoutes().isEmpty(); }, 20s));

    // The ledger page: its balance card and the tab's one row with its running balance.
    EXPECT_DOUBLE_EQ(page->balanceCard()->amount()->value(), 500);
    auto* tab = page->findChild<PartyTransactionsSection*>();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->table()->rows().size(), 1);
    EXPECT_DOUBLE_EQ(tab->table()->rowAt(0).entry->amount, 500);
    EXPECT_DOUBLE_EQ(tab->table()->rowAt(0).balance, 500);
    EXPECT_EQ(tab->table()->rowAt(0).particulars, QStringLiteral("Amount given"));

    // The list, after a reload from the service and back from the page.
    runSync(store->refresh());
    QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("ledgerBack")), Qt::LeftButton);
    // Going back is complete when the ledger page is gone and the list is visible. The page and
    // tab pointers are not used after this.
    ASSERT_TRUE(spinUntil([&] { return screen->ledgerPage() == nullptr && screen->listView()->isVisible(); }));
    // Starts at a value the check can't accept, so a customer missing from the list fails the test
    // instead of passing unnoticed.
    double listed = -1;
    for (const parties::PartyRow& row : screen->listView()->table()->rows())
        if (row.party->id == customer->id)
            listed = row.balance;
    EXPECT_DOUBLE_EQ(listed, 500);
    EXPECT_DOUBLE_EQ(store->balanceFor(customer->id), 500);
}

}  // namespace
