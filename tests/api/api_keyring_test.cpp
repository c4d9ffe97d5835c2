// A sign-in when the keyring cannot keep it: the one-time code is spent, so the session lives on
// in memory for this run.
#include "api_fixture.h"

#include "platform/services.h"

using platform::SecureStorageTrouble;
using testing_support::FakeResponse;
using testing_support::runSync;

TEST_F(ApiFixture, ASignInTheKeyringCannotKeepLivesInMemory)
{
    for (const SecureStorageTrouble trouble :
         {SecureStorageTrouble::unavailable, SecureStorageTrouble::locked, SecureStorageTrouble::noAnswer}) {
        SCOPED_TRACE(int(trouble));
        storage->values.clear();
        storage->failWrites = true;
        storage->trouble = trouble;

        runSync(client->saveTokens(tokens("a1", "r1")));
        EXPECT_TRUE(client->hasSession());
        EXPECT_FALSE(client->sessionRemembered());
        EXPECT_EQ(client->keyringTrouble(), trouble);
        EXPECT_TRUE(storage->values.isEmpty());

        // The session works: it renews, in memory, without asking the keyring again.
        server.on("GET", api("/a"), [](const testing_support::FakeRequest& request) {
            return request.header("Authorization") == "Bearer a2" ? FakeResponse::ok("A")
                                                                  : FakeResponse::refuse(401, "Token expired");
        });
        server.on("POST", api("/auth/refresh-token"), FakeResponse::ok(tokens("a2", "r2")));
        storage->log.clear();
        EXPECT_EQ(runSync(client->get("/a")), QJsonValue("A"));
        EXPECT_TRUE(storage->log.isEmpty());
        EXPECT_EQ(signOuts, 0);

        // A new sign-in tries the keyring again.
        storage->failWrites = false;
        runSync(client->saveTokens(tokens("a3", "r3")));
        EXPECT_TRUE(client->sessionRemembered());
        EXPECT_EQ(client->keyringTrouble(), std::nullopt);
        EXPECT_EQ(storage->values.value("mintora_refresh"), QStringLiteral("r3"));
        runSync(client->clearSession());
    }
}

// A session the service refuses ends with the service's reason, even when the keyring that never
// held it cannot delete anything.
TEST_F(ApiFixture, ARefusedSessionInMemoryEndsWithTheServicesReason)
{
    storage->failWrites = true;
    runSync(client->saveTokens(tokens("a1", "r1")));
    server.on("GET", api("/a"), FakeResponse::refuse(401, "Token expired"));
    server.on("POST", api("/auth/refresh-token"), FakeResponse::refuse(401, "Session revoked"));

    const ApiException error = testing_support::apiFailureOf(client->get("/a"));
    EXPECT_EQ(error.message(), QStringLiteral("Session revoked"));
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(client->hasSession());
}

// The real keyring on a machine without a session bus (run by
// tests/support/without-session-bus.sh): the calls fail at once, and the sign-in still holds.
TEST(NoSessionBus, ASignInLivesInMemoryAndNothingWaits)
{
    if (qEnvironmentVariableIsEmpty("MINTORA_NO_SESSION_BUS"))
        GTEST_SKIP() << "runs under tests/support/without-session-bus.sh (ctest: keyring_without_session_bus)";

    testing_support::FakeHttpServer server;
    platform::setSecureStorage(nullptr);  // the real one
    ApiClient client(server.origin(), platform::secureStorageHandle());
    // Nothing waits: each call has ended before the event loop turns once, so no bus, prompt or
    // time-out can be in between.
    QCoro::Task<> saving = client.saveTokens(QJsonObject{{"accessToken", "a1"}, {"refreshToken", "r1"}});
    EXPECT_TRUE(saving.isReady()) << "the save waited";
    runSync(std::move(saving));
    EXPECT_TRUE(client.hasSession());
    EXPECT_FALSE(client.sessionRemembered());
    EXPECT_EQ(client.keyringTrouble(), SecureStorageTrouble::unavailable);

    // A read fails the same way, at once: nothing is stored, and nothing waits for a bus.
    QCoro::Task<std::optional<QString>> reading = platform::secureStorage().read(QStringLiteral("mintora_refresh"));
    EXPECT_TRUE(reading.isReady()) << "the read waited";
    try {
        runSync(std::move(reading));
        ADD_FAILURE() << "read without a session bus";
    } catch (const platform::SecureStorageError& failure) {
        EXPECT_EQ(failure.trouble(), SecureStorageTrouble::unavailable);
    }
}
