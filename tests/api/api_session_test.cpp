/*
 * Follows a client's session from sign-in to its end: saving and restoring tokens, renewing them
 * after a 401, and clearing them on a refusal or a logout. The tests script the fake server's
 * answers, run client calls to their end, and then compare the requests received, the stored
 * values, the storage log and the sign-out count. Where two things must overlap, a FakeHold keeps
 * an answer back until the other has happened, and it has to be released before the pending call
 * is awaited. The last test covers the process-wide client instead.
 */
#include "api_fixture.h"
#include "rotating_tokens.h"
#include "support/fake_hold.h"
#include "support/settled_client.h"

using namespace std::chrono_literals;
using testing_support::apiFailureOf;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runSync;
using testing_support::spinUntil;

namespace {

const QString kRefreshPath = QStringLiteral("/api/app/auth/refresh-token");

// Answers like a service whose tokens were renewed to `fresh`: older bearers get 401.
testing_support::FakeHttpServer::Handler acceptsOnly(const QByteArray& fresh, QJsonValue data)
{
    // Both values are captured by copy, because the server calls the handler after this function
    // has returned. With fresh set to "new", "Bearer old" gets the 401 that leads to a renewal,
    // and "Bearer new" gets the data.
    return [fresh, data](const FakeRequest& request) {
        return request.header("Authorization") == "Bearer " + fresh ? FakeResponse::ok(data)
                                                                    : FakeResponse::refuse(401, "Token expired");
    };
}

}  // namespace

TEST_F(ApiFixture, TwoExpiredRequestsShareOneRefreshAndAreEachRepeatedOnce)
{
    signIn(QStringLiteral("old"), QStringLiteral("r1"));
    const int generation = client->sessionGeneration();
    server.on("GET", api("/a"), acceptsOnly("new", "A"));
    server.on("GET", api("/b"), acceptsOnly("new", "B"));
    server.on("POST", kRefreshPath, FakeResponse::ok(tokens("new", "r2")));
    // The held answer keeps the renewal running until both requests have reached the server.
    // Without it the first request could finish renewing before the second was refused, and
    // nothing would be shared.
    auto renewal = std::make_shared<testing_support::FakeHold>();
    testing_support::holdAnswers(server, "POST", kRefreshPath, renewal);

    auto both = textsOf(client->get("/a"), client->get("/b"));
    // Both refused before the renewal is answered.
    ASSERT_TRUE(spinUntil([&] {
        return server.countOf("GET", api("/a")) == 1 && server.countOf("GET", api("/b")) == 1 &&
            server.countOf("POST", kRefreshPath) == 1;
    }));
    renewal->release();
    EXPECT_EQ(runSync(std::move(both)), (QStringList{"A", "B"}));

    // A second renewal would send r1 again after the first had already exchanged it for r2.
    ASSERT_EQ(server.requestsTo(kRefreshPath).size(), 1);
    EXPECT_EQ(server.requestsTo(kRefreshPath).first().json(), (QJsonObject{{"refreshToken", "r1"}}));
    for (const QString& path : {api("/a"), api("/b")}) {
        const QList<FakeRequest> sent = server.requestsTo(path);
        ASSERT_EQ(sent.size(), 2) << path.toStdString();
        EXPECT_EQ(sent.at(0).header("Authorization"), QByteArray("Bearer old"));
        EXPECT_EQ(sent.at(1).header("Authorization"), QByteArray("Bearer new"));
    }
    EXPECT_EQ(storage->values.value("mintora_access"), QStringLiteral("new"));
    EXPECT_EQ(storage->values.value("mintora_refresh"), QStringLiteral("r2"));
    EXPECT_EQ(client->sessionGeneration(), generation);  // a refresh keeps the session
    EXPECT_EQ(signOuts, 0);
}

TEST_F(ApiFixture, A401OnTheFourExemptPathsReachesTheCallerUnchanged)
{
    // The client holds a refresh token here, so a renewal would be possible if one of these paths
    // asked for it.
    signIn();
    for (const QString path : {"/auth/refresh-token", "/auth/register", "/auth/send-otp", "/auth/verify-otp"}) {
        SCOPED_TRACE(path.toStdString());
        server.on("POST", api(path), FakeResponse::refuse(401, "Wrong code"));
        const ApiException error =
            apiFailureOf(client->post(path, QJsonObject{{"phone", "9876543210"}}, ChangeTags::none()));
        EXPECT_EQ(error.message(), QStringLiteral("Wrong code"));
        EXPECT_EQ(error.status(), 401);
        // A single request shows that the 401 led neither to a renewal nor to a repeat. The list
        // is emptied after each path so that the count starts again.
        EXPECT_EQ(server.requests().size(), 1);
        server.clearRequests();
    }
    EXPECT_TRUE(client->hasSession());
    // signIn left the log empty, so the stored tokens were neither rewritten nor deleted by the
    // four refusals.
    EXPECT_TRUE(storage->log.isEmpty());
    EXPECT_EQ(signOuts, 0);
}

TEST_F(ApiFixture, ARefusedRefreshDeletesTheThreeKeysAndSignsOutOnce)
{
    // Either status from the renewal counts as a refusal of the session. A 500 does not, as the
    // next test shows.
    for (const int refusal : {401, 403}) {
        SCOPED_TRACE(refusal);
        // The fixture is not rebuilt between the two passes, so the counter is set back by hand.
        signOuts = 0;
        storage->values.insert("mintora_demo", "1");
        signIn();
        server.on("GET", api("/a"), FakeResponse::refuse(401, "Token expired"));
        server.on("POST", kRefreshPath, FakeResponse::refuse(refusal, "Session revoked"));

        const ApiException error = apiFailureOf(client->get("/a"));
        EXPECT_EQ(error.message(), QStringLiteral("Session revoked"));
        EXPECT_EQ(error.status(), refusal);
        EXPECT_EQ(signOuts, 1);
        EXPECT_FALSE(client->hasSession());
        EXPECT_TRUE(storage->values.isEmpty());
        // signIn clears the log, so these deletes come from the refusal. The comparison is exact:
        // it fixes their order and that each key is deleted once.
        EXPECT_EQ(storage->log.filter("delete"),
                  QStringList({"delete mintora_access", "delete mintora_refresh", "delete mintora_demo",
                               "delete mintora_session"}));
    }
}

TEST_F(ApiFixture, ARefreshThatFailsWithoutARefusalKeepsBothTokens)
{
    struct Case {
        const char* name;
        FakeResponse refreshAnswer;
        QString message;
        // Zero when no HTTP answer arrived, otherwise the status the service gave to the renewal.
        int status;
    };
    const std::vector<Case> cases{
        // A renewal sent and not answered is reported as no connection: it changed nothing the
        // user asked for, and the next request renews again.
        {"time-out", FakeResponse::hang(), "Unable to reach Mintora. Check your connection and try again.", 0},
        {"server error", FakeResponse::refuse(500, "Try later"), "Try later", 500},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        signIn();
        server.on("GET", api("/a"), FakeResponse::refuse(401, "Token expired"));
        server.on("POST", kRefreshPath, test.refreshAnswer);

        const ApiException error = apiFailureOf(client->get("/a"));
        EXPECT_EQ(error.message(), test.message);
        EXPECT_EQ(error.status(), test.status);
        // A failure that is no refusal says nothing about r1, so the pair must stay, both in
        // memory and in storage, for a later request to renew with.
        EXPECT_TRUE(client->hasSession());
        EXPECT_EQ(storage->values.value("mintora_access"), QStringLiteral("old"));
        EXPECT_EQ(storage->values.value("mintora_refresh"), QStringLiteral("r1"));
        EXPECT_EQ(signOuts, 0);
    }
}

// The service renews and the answer is lost: sent again by itself, the renewal would carry the
// token just replaced, be refused, and sign the user out.
TEST_F(ApiFixture, ARenewalWhoseAnswerIsLostKeepsTheSession)
{
    RotatingTokens service(server);
    service.serve("GET", api("/a"), "A");
    // The access token is one the service refuses while the refresh token is its current one, so
    // the first request has to go through a renewal.
    signIn(QStringLiteral("expired"), service.refresh());

    service.loseAnswers = true;
    const ApiException lost = apiFailureOf(client->get("/a"));
    EXPECT_EQ(lost.message(), QStringLiteral("Unable to reach Mintora. Check your connection and try again."));
    EXPECT_EQ(lost.status(), 0);
    testing_support::settleClient(server, *client);  // a resend would have arrived by now
    EXPECT_EQ(service.renewals, 1);
    EXPECT_TRUE(client->hasSession());
    EXPECT_EQ(signOuts, 0);

    // The next request renews again with the token the service has just replaced, once more.
    service.loseAnswers = false;
    EXPECT_EQ(runSync(client->get("/a")), QJsonValue("A"));
    EXPECT_EQ(service.renewals, 2);
    // Client and service hold the same pair again after the second renewal, so the lost answer
    // leaves no lasting difference between them.
    EXPECT_EQ(storage->values.value("mintora_access"), service.access());
    EXPECT_EQ(storage->values.value("mintora_refresh"), service.refresh());
    EXPECT_EQ(signOuts, 0);
}

TEST_F(ApiFixture, ARepeatedRequestRefusedAgainClearsTheSessionAndSignsOutOnce)
{
    signIn();
    server.on("GET", api("/a"), FakeResponse::refuse(401, "Account blocked"));
    server.on("POST", kRefreshPath, FakeResponse::ok(tokens("new", "r2")));

    const ApiException error = apiFailureOf(client->get("/a"));
    EXPECT_EQ(error.message(), QStringLiteral("Account blocked"));
    EXPECT_EQ(error.status(), 401);
    // The request goes out with "old", is refused, and goes out once more with "new". The second
    // 401 starts no further renewal, otherwise a blocked account would renew and repeat without
    // end.
    EXPECT_EQ(server.countOf("GET", api("/a")), 2);
    EXPECT_EQ(server.countOf("POST", kRefreshPath), 1);
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(client->hasSession());
    // The renewal itself succeeded, but the pair it brought is removed as well.
    EXPECT_TRUE(storage->values.isEmpty());
}

// Every request that meets the refused session fails; the application is signed out once.
TEST_F(ApiFixture, ARefusedSessionSignsOutOnceWhateverIsStillRunning)
{
    signIn();
    server.on("GET", api("/a"), FakeResponse::refuse(401, "Token expired"));
    server.on("POST", kRefreshPath, FakeResponse::refuse(401, "Session revoked"));
    auto refusal = std::make_shared<testing_support::FakeHold>();
    testing_support::holdAnswers(server, "POST", kRefreshPath, refusal);

    // Inside this lambda api is the client and hides the fixture's path helper of the same name,
    // so the request takes the path without its prefix.
    auto burst = [](ApiClient& api, int count) -> QCoro::Task<int> {
        std::vector<QCoro::Task<QJsonValue>> running;
        for (int i = 0; i < count; ++i)
            running.push_back(api.get("/a"));
        // The loop above has started every request before the first one is awaited here, so they
        // overlap. An error of another type is not caught and would end the burst.
        int failed = 0;
        for (auto& request : running) {
            try {
                co_await std::move(request);
            } catch (const ApiException& error) {
                EXPECT_EQ(error.status(), 401);
                ++failed;
            }
        }
        co_return failed;
    };
    auto first = burst(*client, 5);
    // All five in flight together when the session is refused.
    ASSERT_TRUE(
        spinUntil([&] { return server.countOf("GET", api("/a")) == 5 && server.countOf("POST", kRefreshPath) >= 1; }));
    refusal->release();
    EXPECT_EQ(runSync(std::move(first)), 5);
    EXPECT_EQ(runSync(burst(*client, 3)), 3);  // started after it ended
    // The count covers both bursts: the first five requests ended one session, and the later three
    // found none left to end.
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(client->hasSession());
}

TEST_F(ApiFixture, WithoutARefreshTokenA401AsksToLogInAgain)
{
    // With an access token alone the client has a bearer to send but nothing to renew with.
    storage->values.insert("mintora_access", "old");
    runSync(client->restoreTokens());
    server.on("GET", api("/a"), FakeResponse::refuse(401, "Token expired"));

    const ApiException error = apiFailureOf(client->get("/a"));
    EXPECT_EQ(error.message(), QStringLiteral("Please log in again."));
    EXPECT_EQ(error.status(), 401);
    EXPECT_EQ(server.countOf("POST", kRefreshPath), 0);
    EXPECT_EQ(signOuts, 1);
    // The access token is deleted too, so a later restore does not bring back a session that
    // cannot be renewed.
    EXPECT_TRUE(storage->values.isEmpty());
}

TEST_F(ApiFixture, A401AfterANewSignInSaysTheSessionChanged)
{
    signIn(QStringLiteral("old"), QStringLiteral("r1"));
    server.on("GET", api("/a"), FakeResponse::refuse(401, "Token expired"));
    // Holding the 401 leaves time for another sign-in between the sending of the request and its
    // refusal.
    auto refusal = std::make_shared<testing_support::FakeHold>();
    testing_support::holdAnswers(server, "GET", api("/a"), refusal);

    auto pending = client->get("/a");
    // The request must have arrived with the old token before the new one is saved, or it would
    // carry "other" and test nothing.
    ASSERT_TRUE(server.waitForRequests(1));
    runSync(client->saveTokens(tokens("other", "r9")));  // someone signed in meanwhile
    refusal->release();

    const ApiException error = apiFailureOf(std::move(pending));
    EXPECT_EQ(error.message(), QStringLiteral("Session changed. Please retry."));
    EXPECT_EQ(error.status(), 401);
    // The 401 concerns a token that is no longer in use. Renewing would spend r9, and signing out
    // would end a session that was not refused, so the caller is just told to retry.
    EXPECT_EQ(server.countOf("POST", kRefreshPath), 0);
    EXPECT_EQ(signOuts, 0);
    EXPECT_EQ(storage->values.value("mintora_access"), QStringLiteral("other"));
}

TEST_F(ApiFixture, ARefreshOutlivedByItsSessionEndsWithoutStoringTokens)
{
    signIn();
    server.on("GET", api("/a"), FakeResponse::refuse(401, "Token expired"));
    server.on("POST", kRefreshPath, FakeResponse::ok(tokens("new", "r2")));
    auto renewal = std::make_shared<testing_support::FakeHold>();
    testing_support::holdAnswers(server, "POST", kRefreshPath, renewal);

    auto pending = client->get("/a");
    // The renewal has to be under way before the session is cleared, as the test is about an
    // answer that comes too late.
    ASSERT_TRUE(spinUntil([&] { return server.countOf("POST", kRefreshPath) == 1; }));
    runSync(client->clearSession());  // the user signed out meanwhile
    renewal->release();

    const ApiException error = apiFailureOf(std::move(pending));
    EXPECT_EQ(error.message(), QStringLiteral("Session ended."));
    EXPECT_EQ(error.status(), 401);
    EXPECT_FALSE(client->hasSession());
    // The late answer brings a valid pair, "new" and "r2". Storing it would sign the user back in
    // after they had signed out.
    EXPECT_FALSE(storage->values.contains("mintora_access"));
    // A session the caller ends itself is not reported through onSignedOut, as the logout test
    // also shows.
    EXPECT_EQ(signOuts, 0);
}

// One client goes through an incomplete answer, a sign-in over a demo session, a refresh and a
// second sign-in. Each step builds on the state the one before it left, so their order matters.
TEST_F(ApiFixture, SaveTokens)
{
    // An incomplete answer changes nothing.
    const int before = client->sessionGeneration();
    const ApiException incomplete = apiFailureOf(client->saveTokens(QJsonObject{{"accessToken", "a"}}));
    EXPECT_EQ(incomplete.message(), QStringLiteral("The server returned an incomplete session."));
    EXPECT_EQ(incomplete.status(), 0);
    // A refresh token that is present but null is treated like an absent one.
    EXPECT_EQ(apiFailureOf(client->saveTokens(QJsonObject{{"accessToken", "a"}, {"refreshToken", QJsonValue::Null}}))
                  .status(),
              0);
    EXPECT_EQ(client->sessionGeneration(), before);
    // The pair is checked before storage is touched, so half an answer cannot replace part of a
    // stored session.
    EXPECT_TRUE(storage->log.isEmpty());
    EXPECT_FALSE(client->hasSession());

    // A sign-in over a demo session drops the demo marker and starts a new generation.
    storage->values.insert("mintora_demo", "1");
    runSync(client->restoreTokens());
    EXPECT_TRUE(client->isDemo());
    storage->log.clear();
    runSync(client->saveTokens(tokens("a1", "r1")));
    EXPECT_FALSE(client->isDemo());
    // Restoring and signing in move the generation by one step together, not by two.
    EXPECT_EQ(client->sessionGeneration(), before + 1);
    // The session's mark goes first, so that another window never reads the new pair with the old mark.
    EXPECT_EQ(
        storage->log,
        QStringList({"delete mintora_demo", "write mintora_session", "write mintora_access", "write mintora_refresh"}));
    // The mark is not known beforehand, so the test reads it back, checks its length, and uses it
    // in the comparison of the whole storage.
    const QString mark = storage->values.value("mintora_session");
    EXPECT_EQ(mark.size(), 36);
    EXPECT_EQ(storage->values,
              (QMap<QString, QString>{{"mintora_access", "a1"}, {"mintora_refresh", "r1"}, {"mintora_session", mark}}));

    // Tokens from a refresh keep the generation.
    runSync(client->saveTokens(tokens("a2", "r2"), true));
    // The second argument marks the pair as coming from a refresh: the tokens are replaced, while
    // the generation and the stored mark stay as they were.
    EXPECT_EQ(client->sessionGeneration(), before + 1);
    EXPECT_EQ(storage->values.value("mintora_access"), QStringLiteral("a2"));
    EXPECT_EQ(storage->values.value("mintora_session"), mark);

    // A new sign-in is a new session.
    runSync(client->saveTokens(tokens("a3", "r3")));
    // The mark changes with the sign-in, which tells the new pair from a refreshed pair of the old
    // session.
    EXPECT_NE(storage->values.value("mintora_session"), mark);
}

TEST_F(ApiFixture, RestoreTokensReadsTheStoredSession)
{
    struct Case {
        const char* name;
        QMap<QString, QString> stored;
        bool session;
        bool demo;
    };
    // The last row stores no access token, and still the refresh token alone makes a session. Its
    // demo marker is present but does not count, because the value has to be exactly 1.
    const std::vector<Case> cases{
        {"nothing stored", {}, false, false},
        {"a session", {{"mintora_access", "a"}, {"mintora_refresh", "r"}}, true, false},
        {"a demo session", {{"mintora_access", "a"}, {"mintora_refresh", "r"}, {"mintora_demo", "1"}}, true, true},
        {"a demo marker that is not 1", {{"mintora_refresh", "r"}, {"mintora_demo", "true"}}, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        storage->values = test.stored;
        // A new client for each row, so that nothing held in memory from the previous row can
        // satisfy the checks. It shares the fixture's storage, where the row has just been placed.
        auto fresh = makeClient(server.origin());
        runSync(fresh->restoreTokens());
        EXPECT_EQ(fresh->hasSession(), test.session);
        EXPECT_EQ(fresh->isDemo(), test.demo);
    }
}

TEST_F(ApiFixture, LogoutTellsTheServiceThenClearsTheSession)
{
    // Without a refresh token nothing is sent and nothing is cleared.
    storage->values.insert("mintora_access", "a");
    runSync(client->restoreTokens());
    storage->log.clear();
    runSync(client->logout());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(storage->log.isEmpty());

    signIn(QStringLiteral("tok"));
    server.on("POST", api("/auth/logout"), FakeResponse::ok());
    runSync(client->logout());
    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest& request = server.requests().first();
    // The logout request still carries the bearer, so the tokens may be cleared only after it has
    // been built.
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer tok"));
    // The request has no body, so it names no content type either.
    EXPECT_FALSE(request.hasHeader("Content-Type"));
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_FALSE(client->hasSession());
    EXPECT_TRUE(storage->values.isEmpty());

    // A failed logout still clears, and tells the caller.
    signIn(QStringLiteral("tok"));
    server.on("POST", api("/auth/logout"), FakeResponse::refuse(500, "Logout failed"));
    EXPECT_EQ(apiFailureOf(client->logout()).message(), QStringLiteral("Logout failed"));
    // The error reaches the caller without skipping the clean-up: a 500 from the service must not
    // leave the user signed in on this machine.
    EXPECT_FALSE(client->hasSession());
    EXPECT_TRUE(storage->values.isEmpty());
    EXPECT_EQ(signOuts, 0);
}

TEST(ApiClientInstance, TestsCanSubstituteTheProcessWideClient)
{
    auto storage = std::make_shared<testing_support::MemorySecureStorage>();
    // Nothing is sent through this client. The test compares addresses, so the origin does not
    // have to answer.
    ApiClient substitute(QStringLiteral("http://127.0.0.1:1"), storage);
    ApiClient::setInstance(&substitute);
    EXPECT_EQ(&ApiClient::instance(), &substitute);
    // The instance set above is a local object, so it has to be taken back before the test
    // returns, or later callers would reach a destroyed client.
    ApiClient::setInstance(nullptr);
    EXPECT_NE(&ApiClient::instance(), &substitute);
    // Repeated calls return the same object, so callers across the process share one session.
    EXPECT_EQ(&ApiClient::instance(), &ApiClient::instance());
    EXPECT_TRUE(ApiClient::instance().baseUrl().endsWith(QStringLiteral("/api/app")));
}
