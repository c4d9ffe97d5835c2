/*
 * Runs a signed-in workspace against a fake server and checks what it loads, and what is left
 * after signing out or removing it. The fixture registers the server's answers and loads the
 * account profile first, so each test opens its workspace on a known shop. Payment details and the
 * payment profile are reached through statics and a shared instance, not through the workspace, so
 * tests read them there and TearDown empties them. What arrives through the event loop, such as
 * notifications and the event stream, is awaited with spinUntil.
 */
#include "workspace_fixture.h"

#include "state/payment_profile.h"
#include "state/payment_service.h"

using namespace workspace_test;

namespace {

class WorkspaceSession : public WorkspaceTest {
protected:
    // The answers must be in place before the last line, which requests the profile and waits for
    // it. One customer, one payment and one notification are served, and the tests count on those
    // sizes.
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        lists["/customers"] = QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Ravi"}}};
        lists["/payments"] = QJsonArray{QJsonObject{{"_id", remoteId(3)}, {"amount", 50}}};
        server.on(
            "GET", kApi + "/notifications",
            FakeResponse::ok(QJsonObject{{"notifications", QJsonArray{QJsonObject{{"_id", "n1"}, {"title", "Hi"}}}},
                                         {"pagination", QJsonObject()}}));
        serveProfile("shop@upi", "Asha Stores");
        runSync(account->loadProfile());
    }

    void TearDown() override
    {
        // This state belongs to the process, not the fixture, so without clearing it the next test
        // would start with this one's payment details and bank data.
        PaymentService::clear();
        PaymentProfile::instance().load(QJsonObject());
        WorkspaceTest::TearDown();
    }

    // Sets what the next profile request gets; the account sees it only after another
    // loadProfile(). Calling it again with the same path replaces the earlier answer, which is how
    // a test changes the UPI ID midway.
    void serveProfile(const QString& upi, const QString& shop)
    {
        const QJsonObject bank{
            {"accountHolderName", "Asha"}, {"accountNumber", "1234"}, {"ifsc", "SBIN0001"}, {"bankName", "SBI"}};
        server.on("GET", kApi + "/profile",
                  FakeResponse::ok(
                      QJsonObject{{"user", QJsonObject{{"name", "Asha"}, {"phone", "9876543210"}}},
                                  {"business", QJsonObject{{"name", shop}, {"upiId", upi}, {"bankDetails", bank}}}}));
    }

    // A cached payment detail, as the payments screens leave one.
    void cachePaymentDetail()
    {
        DemoPayment payment;
        payment.id = remoteId(3);
        payment.raw = QJsonObject{{"_id", remoteId(3)}, {"upiId", "ravi@upi"}};
        // Called for its side effect: it caches the detail under the payment's id, and the result
        // is not needed. The check after it matters because a later comparison with an empty
        // PaymentMeta would also pass if nothing had been cached.
        PaymentService::hydratedMeta(payment);
        ASSERT_EQ(PaymentService::metaFor(remoteId(3)).upiId, "ravi@upi");
    }

    // Looks at every connection the server holds, not at the stream by name, so it turns false
    // only when the last one closes.
    bool streamOpen() const { return server.openConnections() > 0; }
};

}  // namespace

TEST_F(WorkspaceSession, SigningInLoadsTheShopAndStartsTheNotifications)
{
    Workspace& ws = open();
    EXPECT_EQ(ws.store()->businessName(), "Asha Stores") << "seeded from the account";
    EXPECT_EQ(ws.store()->parties().size(), 1);
    EXPECT_EQ(account->profile().upiId, "shop@upi");
    EXPECT_TRUE(spinUntil([this] { return notifications->items().size() == 1; }));
    EXPECT_TRUE(spinUntil([this] { return count("GET", "/notifications/stream") == 1 && streamOpen(); }));

    EXPECT_EQ(PaymentProfile::instance().upiId(), "shop@upi");
    EXPECT_EQ(PaymentProfile::instance().accountHolderName(), "Asha");
    EXPECT_EQ(PaymentProfile::instance().accountNumber(), "1234");
    EXPECT_EQ(PaymentProfile::instance().ifsc(), "SBIN0001");
    EXPECT_EQ(PaymentProfile::instance().bankName(), "SBI");

    // The account changes while the workspace is shown: the payment profile follows.
    serveProfile("new@upi", "Asha Stores");
    // The workspace is not reopened here, and the check below does not wait, so the new UPI ID
    // must have reached the payment profile by the time runSync returns.
    runSync(account->loadProfile());
    EXPECT_EQ(PaymentProfile::instance().upiId(), "new@upi");
}

// Compares positions in the server's request log: customers at index 2 and the dashboard at index
// 5 would pass, the reverse would fail.
TEST_F(WorkspaceSession, TheShopIsAskedForBeforeTheSectionBuildsAndAsksForItsOwn)
{
    // The service answers the shop's lists while the workspace and its first section build.
    open(Section::dashboard);
    // -1 stands for not seen yet. The loop fills each index once, so later repeats of a request do
    // not move it.
    qsizetype firstList = -1;
    qsizetype dashboard = -1;
    const QList<FakeRequest> requests = server.requests();
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (firstList < 0 && requests[i].path == kApi + "/customers")
            firstList = i;
        if (dashboard < 0 && requests[i].path == kApi + "/dashboard")
            dashboard = i;
    }
    // Both must be found before they are compared, since a missing customers request would leave
    // -1, which is less than any real index and would pass.
    ASSERT_GE(firstList, 0);
    ASSERT_GE(dashboard, 0) << "the dashboard asks for its figures";
    EXPECT_LT(firstList, dashboard);
}

TEST_F(WorkspaceSession, SigningOutClearsTheShopThePaymentsAndStopsTheNotifications)
{
    Workspace& ws = open();
    // Both must have arrived before signing out, or the checks for an empty list and a closed
    // stream could pass without anything having been stopped.
    ASSERT_TRUE(spinUntil([this] { return notifications->items().size() == 1 && streamOpen(); }));
    cachePaymentDetail();
    const std::shared_ptr<DemoStore> store = ws.store();

    session->signOut();
    EXPECT_TRUE(store->parties().isEmpty());
    EXPECT_TRUE(store->payments().isEmpty());
    EXPECT_FALSE(store->disposed()) << "the workspace still owns it until it is removed";
    EXPECT_EQ(PaymentService::metaFor(remoteId(3)), PaymentMeta{});
    EXPECT_TRUE(PaymentProfile::instance().upiId().isEmpty());
    EXPECT_TRUE(PaymentProfile::instance().bankName().isEmpty());
    EXPECT_TRUE(notifications->items().isEmpty());
    EXPECT_TRUE(spinUntil([this] { return !streamOpen(); })) << "the event stream is closed";

    // Nothing waits that could reconnect or reload after the stop.
    const int requests = server.requests().size();
    EXPECT_FALSE(notifications->reconnectPending());
    EXPECT_FALSE(notifications->loading());
    EXPECT_EQ(server.requests().size(), requests) << "nothing reconnects after the stop";
}

TEST_F(WorkspaceSession, RemovingTheWorkspaceDisposesItsStore)
{
    Workspace& ws = open();
    ASSERT_TRUE(spinUntil([this] { return streamOpen(); }));
    cachePaymentDetail();
    // This shared pointer keeps the store alive after the workspace is gone, so that disposed()
    // can still be read.
    const std::shared_ptr<DemoStore> store = ws.store();

    // Nobody signs out here: removing the workspace must by itself dispose the store, clear the
    // payment data and close the stream.
    workspace.reset();
    EXPECT_TRUE(store->disposed());
    EXPECT_EQ(PaymentService::metaFor(remoteId(3)), PaymentMeta{});
    EXPECT_TRUE(PaymentProfile::instance().upiId().isEmpty());
    EXPECT_TRUE(spinUntil([this] { return !streamOpen(); }));
}

TEST_F(WorkspaceSession, EverySignInGetsItsOwnStoreAndChoices)
{
    Workspace& first = open(Section::ledger);
    first.toggleSidebar();
    first.context().setCompactWorkspace(true);
    // Holding the first store also keeps its address in use, so the second store cannot be given
    // the same one and the comparison below is meaningful.
    const std::shared_ptr<DemoStore> firstStore = first.store();
    // The reference named first dangles from here on; only firstStore may be used.
    workspace.reset();
    session->signOut();

    Workspace& second = open(Section::ledger);
    EXPECT_NE(second.store(), firstStore);
    EXPECT_TRUE(firstStore->disposed());
    EXPECT_FALSE(second.state().compactWorkspace());
    // nullopt means no choice has been made, which differs from a stored false: the width decides
    // again.
    EXPECT_EQ(second.state().sidebarCollapsed(), std::nullopt);
    EXPECT_EQ(second.store()->parties().size(), 1);
    EXPECT_TRUE(spinUntil([this] { return streamOpen(); })) << "the new workspace starts the notifications again";
}

TEST_F(WorkspaceSession, AnOlderWorkspaceRemovedLateLeavesTheNewOnesNotificationsRunning)
{
    open();
    // Moved out of the fixture, the first workspace stays alive while the second open() fills the
    // member, so the two overlap and the older one is destroyed last.
    auto older = std::move(workspace);
    open();
    ASSERT_TRUE(spinUntil([this] { return notifications->items().size() == 1; }));
    older.reset();
    EXPECT_EQ(notifications->items().size(), 1);
}
