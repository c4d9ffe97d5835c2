// Two windows of the program on one keyring: each renews the session they share.
#include "api_fixture.h"
#include "rotating_tokens.h"

using testing_support::FakeResponse;
using testing_support::runSync;
using testing_support::spinUntil;

class SharedKeyring : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        service.serve("GET", api("/a"), "A");
        signIn(service.access(), service.refresh());
        second = makeClient(server.origin());
        runSync(second->restoreTokens());
    }

    QString refreshSent(int index) const
    {
        return server.requestsTo(RotatingTokens::refreshPath).at(index).json().value("refreshToken").toString();
    }

    RotatingTokens service{server};
    std::unique_ptr<ApiClient> second;
};

// The window that renews second takes the pair the first stored instead of renewing with the
// token the service has just replaced.
TEST_F(SharedKeyring, AWindowTakesThePairAnotherWindowRenewed)
{
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        service.expireAccess();
        EXPECT_EQ(runSync(client->get("/a")), QJsonValue("A"));
        EXPECT_EQ(runSync(second->get("/a")), QJsonValue("A"));
        EXPECT_EQ(service.renewals, round);
    }
    EXPECT_EQ(storage->values.value("mintora_access"), service.access());
    EXPECT_EQ(storage->values.value("mintora_refresh"), service.refresh());
    EXPECT_TRUE(client->hasSession());
    EXPECT_TRUE(second->hasSession());
    EXPECT_EQ(signOuts, 0);
}

// Both renew at once with the same token and the service refuses the later one: that window
// reads the keyring again and takes the winner's pair instead of signing out.
TEST_F(SharedKeyring, TheWindowThatLosesARenewalRaceTakesTheWinnersPair)
{
    service.grace = false;
    service.holdRenewals = true;
    service.expireAccess();
    // Both sent before either is awaited, so that both meet the expired token.
    auto both = textsOf(client->get("/a"), second->get("/a"));
    // Both renewals are on their way before either is answered.
    ASSERT_TRUE(spinUntil([&] { return service.renewalHolds.size() == 2; }));
    service.renewalHolds[0]->release();
    ASSERT_TRUE(spinUntil([&] { return storage->values.value("mintora_refresh") == service.refresh(); }));
    service.renewalHolds[1]->release();  // the refusal, once the winner's pair is stored
    EXPECT_EQ(runSync(std::move(both)), (QStringList{"A", "A"}));
    ASSERT_EQ(server.countOf("POST", RotatingTokens::refreshPath), 2);
    EXPECT_EQ(refreshSent(0), QStringLiteral("r1"));
    EXPECT_EQ(refreshSent(1), QStringLiteral("r1"));
    EXPECT_EQ(service.renewals, 1);
    EXPECT_EQ(storage->values.value("mintora_refresh"), service.refresh());
    EXPECT_EQ(signOuts, 0);

    // Both go on with the one pair.
    service.holdRenewals = false;
    service.expireAccess();
    EXPECT_EQ(runSync(second->get("/a")), QJsonValue("A"));
    EXPECT_EQ(runSync(client->get("/a")), QJsonValue("A"));
    EXPECT_EQ(signOuts, 0);
}

// Both renew at once with the same token and the service takes the later one within its grace,
// voiding the pair it gave the earlier one: that window, refused with its new pair, takes the
// later pair from the keyring instead of signing out.
TEST_F(SharedKeyring, AWindowWhoseRenewedPairIsVoidedTakesTheNewerPair)
{
    service.holdRenewals = true;
    service.expireAccess();
    auto both = textsOf(client->get("/a"), second->get("/a"));
    // Both renewals carried out before either is answered; then answered in the order carried out.
    ASSERT_TRUE(spinUntil([&] { return service.renewalHolds.size() == 2; }));
    EXPECT_EQ(service.renewals, 2);
    service.holdRefusals = true;
    service.renewalHolds[0]->release();
    // The earlier pair's window is refused with it; its refusal waits until the later pair is stored.
    ASSERT_TRUE(spinUntil([&] { return service.refusalHolds.size() == 1; }));
    service.renewalHolds[1]->release();
    ASSERT_TRUE(spinUntil([&] { return storage->values.value("mintora_refresh") == service.refresh(); }));
    service.refusalHolds[0]->release();
    EXPECT_EQ(runSync(std::move(both)), (QStringList{"A", "A"}));
    EXPECT_EQ(service.renewals, 2);
    EXPECT_EQ(storage->values.value("mintora_refresh"), service.refresh());
    EXPECT_TRUE(client->hasSession());
    EXPECT_TRUE(second->hasSession());
    EXPECT_EQ(signOuts, 0);
}

// A window whose session the service refuses deletes only the pair it holds: a pair another
// window stored since (here a new sign-in) stays in the keyring.
TEST_F(SharedKeyring, ARefusedWindowLeavesAnotherWindowsPairInTheKeyring)
{
    auto third = makeClient(server.origin());
    runSync(third->saveTokens(tokens("other-access", "other-refresh")));
    server.on("POST", RotatingTokens::refreshPath, FakeResponse::refuse(401, "Session expired"));
    service.expireAccess();

    EXPECT_EQ(testing_support::apiFailureOf(second->get("/a")).status(), 401);
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(second->hasSession());
    EXPECT_EQ(storage->values.value("mintora_refresh"), QStringLiteral("other-refresh"));
    EXPECT_EQ(storage->values.value("mintora_access"), QStringLiteral("other-access"));

    // The window that holds the stored pair deletes it when refused.
    EXPECT_EQ(testing_support::apiFailureOf(third->get("/a")).status(), 401);
    EXPECT_TRUE(storage->values.isEmpty());
}

// A pair another window stored for a new sign-in (perhaps another account) is not this session's.
TEST_F(SharedKeyring, APairOfAnotherSignInIsNotTaken)
{
    auto third = makeClient(server.origin());
    runSync(third->saveTokens(tokens("other-access", "other-refresh")));
    service.expireAccess();

    EXPECT_EQ(runSync(second->get("/a")), QJsonValue("A"));
    ASSERT_EQ(server.countOf("POST", RotatingTokens::refreshPath), 1);
    EXPECT_EQ(refreshSent(0), QStringLiteral("r1"));
    EXPECT_EQ(storage->values.value("mintora_refresh"), service.refresh());
    EXPECT_EQ(signOuts, 0);
}
