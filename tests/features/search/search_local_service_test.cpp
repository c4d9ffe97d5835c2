// The search section end to end: the workspace of a shop signed in to the local service program,
// a customer's name typed into the box, the hit opened with Enter.
#include "features/search/search_results.h"

#include "shell/workspace.h"
#include "state/account_store.h"
#include "state/demo_store.h"
#include "state/notification_center.h"
#include "support/local_session_fixture.h"
#include "support/run_sync.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spinUntil;

namespace {

// Starts the local service with demo data, signs its shop in, and drives a full Workspace by
// keyboard from the search box to the ledger. SetUp publishes the account store and notification
// center as global instances before signing in, and the test builds the workspace only afterwards.
class SearchOnLocalService : public testing_support::LocalSessionTest {
protected:
    void SetUp() override
    {
        limits = ApiClient::Limits{20s, 20s, 20s};
        if (!startService({"--seed-demo"}))
            return;
        AccountStore::setInstance(account);
        // Each undo is registered right after its instance is set, so a failed assertion further
        // down still leaves no global pointer behind.
        undoAtTearDown([] { AccountStore::setInstance(nullptr); });
        NotificationCenter::setInstance(notifications);
        undoAtTearDown([this] {
            notifications->stop();
            NotificationCenter::setInstance(nullptr);
        });
        // The ten digits are read from the service's own output, so no number is fixed here.
        const QString phone = service.waitForOutput(QStringLiteral("Demo shop: sign in with (\\d{10})"));
        ASSERT_FALSE(phone.isEmpty()) << service.output().toStdString();
        runSync(account->sendOtp(phone));
        runSync(account->verify(phone, testCode, false));
        ASSERT_TRUE(client->hasSession());
        session->signIn();  // as the sign-in flow does once the code is verified
    }

    void TearDown() override
    {
        // The workspace must go first, while what it was built on is still in place; the base
        // teardown follows.
        workspace.reset();
        LocalSessionTest::TearDown();
    }

    std::shared_ptr<AccountStore> account = AccountStore::create();
    std::shared_ptr<NotificationCenter> notifications =
        NotificationCenter::create(NotificationCenter::Intervals{60s, 60s, 60s});
    std::unique_ptr<Workspace> workspace;
};

TEST_F(SearchOnLocalService, ACustomersNameOpensTheLedgerWithThatParty)
{
    workspace = std::make_unique<Workspace>(Section::search);
    Workspace& ws = *workspace;
    ws.resize(1440, 900);
    ws.show();
    ws.activateWindow();
    // Without an active window, QApplication::focusWidget() is null and the focus check below
    // could not pass.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ws));
    // Not loading is also true before the first refresh starts, hence the generation check.
    ASSERT_TRUE(spinUntil([&] { return ws.store()->refreshGeneration() > 0 && !ws.store()->loading(); }, 20s));

    QString sunita;
    for (const PartyPtr& party : ws.store()->parties()) {
        if (party->name == QLatin1String("Sunita Deshmukh"))
            sunita = party->id;
    }
    ASSERT_FALSE(sunita.isEmpty());

    QLineEdit* entry = ws.sectionView()->findChild<QWidget*>("searchBox")->findChild<QLineEdit*>();
    ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() == entry; }));
    // Spaces and lower case show that the query is trimmed and matched regardless of case.
    QTest::keyClicks(entry, "  sunita ");
    auto* list = ws.sectionView()->findChild<search::ResultList*>();
    ASSERT_TRUE(spinUntil([&] { return list->isVisible() && list->hitCount() > 0; }, 20s));
    EXPECT_EQ(list->shownTitle(0), "Sunita Deshmukh") << "customers come first";

    // Enter goes to the text box, not the list, and opens the first hit. The checks follow without
    // waiting, so the switch must happen within the key press.
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(ws.state().section(), Section::ledger);
    EXPECT_EQ(ws.state().selectedPartyId(), sunita);
}

}  // namespace
