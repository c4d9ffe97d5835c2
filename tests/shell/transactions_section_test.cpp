// The transactions row of the navigation table: the workspace builds the hub over its store, with
// the transaction form handed in for its add controls.
#include "workspace_fixture.h"

#include "features/transactions/transactions.h"
#include "features/transactions/transactions_hub.h"
#include "features/transactions/transactions_hub_table.h"
#include "ui/page_header.h"
#include "ui/tr.h"

namespace workspace_test {

TEST_F(WorkspaceTest, TheTransactionsSectionIsTheHubOverTheWorkspacesStore)
{
    lists["/customers"] = QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Ravi"}}};
    lists["/transactions"] = QJsonArray{
        QJsonObject{{"_id", remoteId(4)},
                    {"party", QJsonObject{{"partyId", remoteId(1)}}},
                    {"totalAmount", 20},
                    {"type", "credit"},
                    {"transactionDate", "2026-01-10T10:00:00"}},
    };
    Workspace& shown = open(Section::transactions);
    auto* view = qobject_cast<TransactionsWorkspaceView*>(shown.sectionView());
    ASSERT_NE(view, nullptr) << "the navigation table builds the hub";
    transactions::TransactionsHub* hub = view->hub();
    EXPECT_EQ(hub->table()->rows().size(), 1);
    EXPECT_EQ(hub->header()->subtitleLabel()->text(), "1 entry in your ledger");
    EXPECT_NE(hub->addButton(), nullptr) << "the transaction form is connected";
    EXPECT_TRUE(hub->addOptions()->isVisibleTo(hub));

    // The hub follows the store it was given.
    lists["/transactions"] = QJsonArray();
    runSync(shown.store()->refresh());
    EXPECT_TRUE(hub->table()->rows().isEmpty());
    EXPECT_EQ(shown.sectionView(), view);
}

}  // namespace workspace_test
