// The composed application records entries: the ledger page gets its Transactions tab and its
// quick entry buttons, and the workspace edits an entry through the transaction form.
#include "workspace_fixture.h"

#include "features/parties/parties.h"
#include "features/parties/party_ledger_page.h"
#include "features/parties/party_transactions_section.h"
#include "ui/app_button.h"
#include "ui/table/app_table.h"

using namespace workspace_test;

namespace {

class EntryOpeners : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        lists["/customers"] = QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Ravi"}}};
        lists["/transactions"] = QJsonArray{QJsonObject{{"_id", remoteId(5)},
                                                        {"party", QJsonObject{{"partyId", remoteId(1)}}},
                                                        {"type", "debit"},
                                                        {"remark", "Tea"},
                                                        {"totalAmount", 20}}};
    }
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
    EXPECT_EQ(page->offeredTabs(), (QList<Tab>{Tab::transactions, Tab::bills, Tab::reminders}));
    auto* tab = page->findChild<PartyTransactionsSection*>();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->table()->rows().size(), 1);
    EXPECT_EQ(tab->table()->rows().first().particulars, QStringLiteral("Tea"));
    EXPECT_NE(page->findChild<AppButton*>(QStringLiteral("ledgerGave")), nullptr);
    EXPECT_NE(page->findChild<AppButton*>(QStringLiteral("ledgerGot")), nullptr);
    EXPECT_TRUE(page->menuValues().contains(QStringLiteral("itemized")));
    EXPECT_TRUE(static_cast<bool>(workspaceRecordSheets().editEntry));
}
