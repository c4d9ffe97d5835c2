// Restore, sign-in, sign-out and clean-up of the account store.
#include "support/account_fixture.h"
#include "support/fake_hold.h"
#include "support/settled_client.h"

#include "platform/secure_storage.h"

#include <QTimer>

#include <functional>

using namespace std::chrono_literals;
using testing_support::apiFailureOf;
using testing_support::FakeResponse;
using testing_support::runSync;
using testing_support::spinUntil;

namespace {

// Fails to delete one key, like a keyring that refuses one item.
class OneKeyFails final : public platform::SecureStorage {
public:
    explicit OneKeyFails(std::shared_ptr<testing_support::MemorySecureStorage> inner, QString key)
        : inner(std::move(inner)), key(std::move(key))
    {}
    QCoro::Task<std::optional<QString>> read(QString k) override { return inner->read(k); }
    QCoro::Task<> write(QString k, QString v) override { return inner->write(k, v); }
    // Because this is a coroutine, the exception is kept in the task and reaches the caller when
    // it awaits the result. The key is taken by value so that it outlives a suspension.
    QCoro::Task<> remove(QString k) override
    {
        if (k == key)
            throw platform::SecureStorageError("keyring refused");
        co_await inner->remove(k);
    }
    // Shared with the fixture, so a test can still look into the storage after deletes went
    // through this wrapper.
    std::shared_ptr<testing_support::MemorySecureStorage> inner;
    QString key;
};

}  // namespace

TEST_F(AccountFixture, RestoreWithNothingUsableStoredStaysSignedOutWithoutAskingTheService)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList keysLeft;
    };
    // keysLeft tells deleting from leaving alone. A stored demo session is wiped, while a lone
    // access token and tokens that could not be read stay where they are, since a keyring that
    // fails now may answer at the next start.
    const Case cases[] = {
        {"nothing stored", [] {}, {}},
        {"access token only",
         [this] { storage->values.insert(QStringLiteral("mintora_access"), QStringLiteral("a1")); },
         {QStringLiteral("mintora_access")}},
        {"demo session", [this] { storeTokens(true); }, {}},
        {"keyring cannot be read",
         [this] {
             storeTokens();
             storage->failReads = true;
         },
         {QStringLiteral("mintora_access"), QStringLiteral("mintora_refresh")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows use the fixture's one storage, so what an earlier row stored or switched on
        // must be undone before the next is arranged.
        storage->values.clear();
        storage->failReads = false;
        c.arrange();
        // A new store for each row, because the busy state checked below belongs to a store that
        // has not restored yet.
        auto fresh = AccountStore::create();
        EXPECT_TRUE(fresh->busy());  // the gate's spinner from the start
        runSync(fresh->restoreSession());
        EXPECT_FALSE(fresh->busy());
        EXPECT_FALSE(fresh->error().has_value());
        EXPECT_FALSE(session->signedIn());
        EXPECT_FALSE(client->hasSession());
        EXPECT_EQ(storage->values.keys(), c.keysLeft);
    }
    // The requests are not cleared between rows, so this one check covers all four.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AccountFixture, RestoreOfAValidSessionSignsInAndLoadsTheAccount)
{
    storeTokens();
    answerProfile();
    server.on("GET", api("/support"), FakeResponse::ok(ticketPage({ticketJson(QStringLiteral("t1"))})));
    // Must stay a reference: the count goes on rising as the store notifies, and a copy would keep
    // the value from this line.
    const int& notifications = countNotifications();

    runSync(store->restoreSession());
    EXPECT_TRUE(session->signedIn());
    EXPECT_EQ(store->phone(), QStringLiteral("9876543210"));
    EXPECT_EQ(store->profile().businessName, QStringLiteral("Asha Stores"));
    EXPECT_FALSE(store->busy());
    EXPECT_EQ(server.requestsTo(api("/profile")).first().header("Authorization"), QByteArray("Bearer a1"));
    // The tickets are not part of what the restore waits for. They may arrive after it has
    // returned, so the test waits for them here.
    EXPECT_TRUE(spinUntil([&] { return store->tickets().size() == 1; }));
    EXPECT_GE(notifications, 3);  // busy on, profile, busy off (and the tickets)
}

TEST_F(AccountFixture, RestoreWhileTheServiceIsUnreachableKeepsTheTokensAndTheError)
{
    storeTokens();
    server.on("GET", api("/profile"), FakeResponse::drop());
    // No answer says nothing about whether the session is still good, so the tokens stay both in
    // the client and in storage. Compare the refused session in the next test, where they are
    // deleted.
    runSync(store->restoreSession());
    EXPECT_FALSE(session->signedIn());
    EXPECT_FALSE(store->busy());
    ASSERT_TRUE(store->error().has_value());
    EXPECT_FALSE(store->error()->isEmpty());
    EXPECT_TRUE(client->hasSession());  // the gate offers to retry
    EXPECT_EQ(storage->values.value(QStringLiteral("mintora_refresh")), QStringLiteral("r1"));
}

TEST_F(AccountFixture, ARefusedSessionIsDeletedAndStaysSignedOut)
{
    storeTokens();
    server.on("GET", api("/profile"), FakeResponse::refuse(401, QStringLiteral("Token expired")));
    // The 401 on the profile makes the client try the refresh token first. Just when that is
    // refused too is the session given up, and the error shown is the one from the refresh, not
    // "Token expired".
    server.on("POST", api("/auth/refresh-token"), FakeResponse::refuse(401, QStringLiteral("Session revoked")));
    runSync(store->restoreSession());
    EXPECT_FALSE(session->signedIn());
    EXPECT_FALSE(client->hasSession());
    EXPECT_TRUE(storage->values.isEmpty());
    EXPECT_EQ(store->error(), QStringLiteral("Session revoked"));
}

// A keyring waiting for its password at start-up: the page says so while it waits (not at once:
// a keyring that answers by itself takes a moment), and the saved session is used once it answers.
TEST_F(AccountFixture, TheRestoreSaysWhileTheKeyringWaitsForItsPassword)
{
    storeTokens();
    answerProfile();
    // Reads now wait until open() is called, which stands for a keyring that shows a prompt.
    storage->holdReads = true;
    const int& notifications = countNotifications();

    // The task is kept and not run to its end, so the test can look at the store while the read is
    // still pending.
    auto restoring = store->restoreSession();
    EXPECT_FALSE(store->keyringWaiting());
    EXPECT_TRUE(spinUntil([&] { return store->keyringWaiting(); }));
    EXPECT_TRUE(store->busy());
    // An exact count: the wait must be announced once, and not again while it lasts.
    EXPECT_EQ(notifications, 2);  // busy, then waiting for the keyring

    storage->open();
    runSync(std::move(restoring));
    EXPECT_FALSE(store->keyringWaiting());
    EXPECT_TRUE(session->signedIn());
    EXPECT_FALSE(store->keyringNotice().has_value());
}

// A read the keyring refuses or never answers is said, not passed over as "nothing saved".
TEST_F(AccountFixture, ARestoreTheKeyringGivesUpOnSaysSo)
{
    struct Case {
        platform::SecureStorageTrouble trouble;
        std::optional<QString> notice;
    };
    // The notice depends on why the read failed. It is kept apart from error(), which stays empty
    // in each row, so a keyring problem is not shown as a failed request.
    const Case cases[] = {
        {platform::SecureStorageTrouble::locked,
         QStringLiteral("The keyring stayed locked, so your saved sign-in could not be read. Sign in to continue.")},
        {platform::SecureStorageTrouble::noAnswer,
         QStringLiteral("The keyring did not answer, so your saved sign-in could not be read. Sign in to continue.")},
        // No keyring at all: nothing can have been saved, so there is nothing to explain.
        {platform::SecureStorageTrouble::unavailable, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.trouble));
        // Stored again for each row, so that the last check speaks about a read that failed and
        // not about storage that was empty.
        storeTokens();
        storage->failReads = true;
        storage->trouble = c.trouble;
        auto fresh = AccountStore::create();
        runSync(fresh->restoreSession());
        EXPECT_EQ(fresh->keyringNotice(), c.notice);
        EXPECT_FALSE(fresh->keyringWaiting());
        EXPECT_FALSE(fresh->error().has_value());
        EXPECT_FALSE(session->signedIn());
        EXPECT_EQ(storage->values.value(QStringLiteral("mintora_refresh")), QStringLiteral("r1"));  // kept
    }
}

// A keyring prompt nobody answered at start-up is not opened again by the sign-in: the person
// meets one wait, not two, and the sign-in lives in memory.
TEST_F(AccountFixture, ASignInAfterAStartUpReadThatGaveUpDoesNotWaitForTheKeyringAgain)
{
    storeTokens();
    // Holding and failing together make the read wait first and then give up as noAnswer when
    // open() is called.
    storage->holdReads = true;
    storage->failReads = true;
    storage->trouble = platform::SecureStorageTrouble::noAnswer;
    auto restoring = store->restoreSession();
    ASSERT_TRUE(spinUntil([&] { return store->keyringWaiting(); }));
    storage->open();  // the read's time limit passes: it gives up
    runSync(std::move(restoring));
    EXPECT_EQ(storage->waitsStarted, 1);

    // Reads would work again from here, and a write would be held. If the sign-in went to the
    // keyring after all, it would start a second wait and hang until the limit below.
    storage->failReads = false;
    storage->holdWrites = true;  // a write would wait for the prompt again
    server.on("POST", api("/auth/verify-otp"),
              FakeResponse::ok(QJsonObject{{"accessToken", "a9"}, {"refreshToken", "r9"}}));
    answerProfile();
    bool verified = false;
    // The callback is tied to this object. Using it with spinUntil and a limit, in place of
    // runSync, turns a sign-in that hangs into a failed check and not a test that does not end.
    QObject context;
    QCoro::connect(store->verify(QStringLiteral("9876543210"), QStringLiteral("123456"), false), &context,
                   [&] { verified = true; });
    EXPECT_TRUE(spinUntil([&] { return verified; }, 3s));
    EXPECT_EQ(storage->waitsStarted, 1);
    EXPECT_FALSE(store->keyringSaving());
    EXPECT_TRUE(client->hasSession());
    EXPECT_EQ(store->keyringNotice(),
              "The keyring did not answer, so this sign-in will not be remembered. You will need to sign in again "
              "the next time you open Mintora.");
    // The new refresh token "r9" lives in the client's memory alone; the storage still holds "r1"
    // from the earlier session.
    EXPECT_EQ(storage->values.value(QStringLiteral("mintora_refresh")), QStringLiteral("r1"));  // as it was
    storage->open();
}

// The code is spent once the service answers: a keyring that cannot keep the session must not
// turn a good sign-in into a failure. The page is told the session will not be remembered.
TEST_F(AccountFixture, ASignInTheKeyringCannotKeepSucceedsAndSaysItWillNotBeRemembered)
{
    server.on("POST", api("/auth/verify-otp"),
              FakeResponse::ok(QJsonObject{{"accessToken", "a9"}, {"refreshToken", "r9"}}));
    answerProfile();
    struct Case {
        platform::SecureStorageTrouble trouble;
        QString notice;
    };
    // The sign-in goes through in each row and just the explanation changes. Here a missing
    // keyring has a text too, unlike at restore: there nothing could have been saved, here
    // something is being lost.
    const Case cases[] = {
        {platform::SecureStorageTrouble::unavailable,
         "This computer has no keyring to keep your sign-in safe, so you will need to sign in again the next time you "
         "open Mintora."},
        {platform::SecureStorageTrouble::locked,
         "The keyring stayed locked, so this sign-in will not be remembered. You will need to sign in again the next "
         "time you open Mintora."},
        {platform::SecureStorageTrouble::noAnswer,
         "The keyring did not answer, so this sign-in will not be remembered. You will need to sign in again the next "
         "time you open Mintora."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.trouble));
        storage->failWrites = true;
        storage->trouble = c.trouble;
        // The same store signs in again for each row, so each notice has to replace the one before
        // it.
        runSync(store->verify(QStringLiteral("9876543210"), QStringLiteral("123456"), false));
        EXPECT_TRUE(client->hasSession());
        EXPECT_EQ(store->phone(), QStringLiteral("9876543210"));
        EXPECT_EQ(store->keyringNotice(), c.notice);
        EXPECT_TRUE(storage->values.isEmpty());
    }

    // The last failed write was a noAnswer one, and still the next sign-in tries the keyring
    // again. Success must clear the notice, or the page would go on saying that the session is not
    // remembered.
    storage->failWrites = false;
    runSync(store->verify(QStringLiteral("9876543210"), QStringLiteral("123456"), false));
    EXPECT_FALSE(store->keyringNotice().has_value());
    EXPECT_EQ(storage->values.value(QStringLiteral("mintora_refresh")), QStringLiteral("r9"));
}

TEST_F(AccountFixture, VerifySavesTheTokensAndLoadsTheProfile)
{
    server.on("POST", api("/auth/verify-otp"),
              FakeResponse::ok(QJsonObject{{"accessToken", "a9"}, {"refreshToken", "r9"}}));
    answerProfile(profileAnswer(QJsonObject{{"language", "hi"}}));
    // Read before the sign-in, because verify must move it on by exactly one.
    const int epoch = store->epoch();

    runSync(store->verify(QStringLiteral("9876543210"), QStringLiteral("123456"), true));
    // The final true of verify gives the purpose "verify_phone"; with false it is "login", as the
    // next test shows.
    EXPECT_EQ(server.requestsTo(api("/auth/verify-otp")).first().json(),
              (QJsonObject{{"phone", "9876543210"},
                           {"otp", "123456"},
                           {"purpose", "verify_phone"},
                           {"platform", "desktop"},
                           {"deviceName", "Mintora panel"}}));
    EXPECT_EQ(store->epoch(), epoch + 1);
    EXPECT_EQ(storage->values.value(QStringLiteral("mintora_refresh")), QStringLiteral("r9"));
    // The first profile request already carries the new token, so the tokens have to be in place
    // before the profile is asked for.
    EXPECT_EQ(server.requestsTo(api("/profile")).first().header("Authorization"), QByteArray("Bearer a9"));
    EXPECT_EQ(store->phone(), QStringLiteral("9876543210"));
    EXPECT_EQ(i18n.code(), QStringLiteral("hi"));  // the account's language wins
    EXPECT_FALSE(session->signedIn());  // the sign-in flow switches the session
    // As with a restore, the tickets are fetched without holding up the sign-in, so the request
    // may come after verify has returned.
    EXPECT_TRUE(spinUntil([&] { return server.countOf("GET", api("/support")) == 1; }));
}

TEST_F(AccountFixture, AFailedVerificationKeepsItsStatusAndStoresNothing)
{
    server.on("POST", api("/auth/verify-otp"), FakeResponse::refuse(403, QStringLiteral("Account blocked")));
    // The status has to survive next to the message, so a caller can tell a blocked account (403)
    // from an answer that did not arrive (0).
    const ApiException failure = apiFailureOf(store->verify(QStringLiteral("9876543210"), QStringLiteral("1"), false));
    EXPECT_EQ(failure.status(), 403);
    EXPECT_EQ(failure.message(), QStringLiteral("Account blocked"));
    EXPECT_EQ(server.requestsTo(api("/auth/verify-otp")).first().json().value("purpose"), QJsonValue("login"));
    EXPECT_TRUE(storage->values.isEmpty());

    // A successful answer without a refresh token is not half a sign-in: it is turned into a
    // failure with its own message.
    server.on("POST", api("/auth/verify-otp"), FakeResponse::ok(QJsonObject{{"accessToken", "a9"}}));
    EXPECT_EQ(apiFailureOf(store->verify(QStringLiteral("9876543210"), QStringLiteral("1"), false)).message(),
              QStringLiteral("The server returned an incomplete session."));
}

// The service may have spent the code (or sent one) when the answer is lost: each step is sent
// once and says what to do next, not that the connection failed.
TEST_F(AccountFixture, ACodeStepWhoseAnswerIsLostIsSentOnceAndSaysWhatToDo)
{
    const QString phone = QStringLiteral("9876543210");
    // The step is a function and not a ready task, so the request starts inside the loop, after
    // the dropped answer has been set up for its path.
    struct Case {
        const char* name;
        QString path;
        std::function<QCoro::Task<>()> step;
        QString message;
    };
    const std::vector<Case> cases{
        {"verify", "/auth/verify-otp", [&] { return store->verify(phone, QStringLiteral("123456"), false); },
         "No answer came for this code. If it is not accepted now, request a new OTP."},
        {"send a code", "/auth/send-otp", [&] { return store->sendOtp(phone); },
         "No answer came from Mintora. If no OTP arrives, try again."},
        {"register", "/auth/register",
         [&] { return store->register_(QStringLiteral("Asha Stores"), QStringLiteral("Asha"), phone); },
         "No answer came from Mintora. If no OTP arrives, try again."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        server.on("POST", api(test.path), FakeResponse::drop());
        const ApiException failure = apiFailureOf(test.step());
        EXPECT_EQ(failure.message(), test.message);
        // Zero means that no HTTP answer came, which keeps this case apart from a refusal by the
        // service.
        EXPECT_EQ(failure.status(), 0);
        testing_support::settleClient(server, *client);  // a resend would have arrived by now
        EXPECT_EQ(server.countOf("POST", api(test.path)), 1);
    }
    // A lost answer to verify must not leave a partial session behind, either in storage or in the
    // client.
    EXPECT_TRUE(storage->values.isEmpty());
    EXPECT_FALSE(client->hasSession());
}

TEST_F(AccountFixture, OneTimeCodeAndRegistrationBodies)
{
    server.on("POST", api("/auth/send-otp"), FakeResponse::ok());
    server.on("POST", api("/auth/register"), FakeResponse::ok());
    runSync(store->sendOtp(QStringLiteral("9876543210")));
    // The optional second argument marks a code for a new account and changes the purpose from
    // "login" to "verify_phone".
    runSync(store->sendOtp(QStringLiteral("9876543210"), true));
    runSync(store->register_(QStringLiteral("Asha Stores"), QStringLiteral("Asha"), QStringLiteral("9876543210")));
    const auto otp = server.requestsTo(api("/auth/send-otp"));
    EXPECT_EQ(otp.at(0).json(), (QJsonObject{{"phone", "9876543210"}, {"purpose", "login"}}));
    EXPECT_EQ(otp.at(1).json(), (QJsonObject{{"phone", "9876543210"}, {"purpose", "verify_phone"}}));
    EXPECT_EQ(server.requestsTo(api("/auth/register")).first().json(),
              (QJsonObject{{"phone", "9876543210"},
                           {"name", "Asha"},
                           {"businessName", "Asha Stores"},
                           {"platform", "desktop"},
                           {"deviceName", "Mintora panel"}}));
}

TEST_F(AccountFixture, CountdownCallsBack45TimesEndingWithZero)
{
    QList<int> seen;
    // A 1 ms step in place of the normal pace. The callback gets the seconds left after each tick:
    // the first call says 44, the 45th says 0, and then the timer stops itself.
    auto timer = AccountStore::countdown([&](int left) { seen.append(left); }, 1ms);
    ASSERT_TRUE(spinUntil([&] { return !timer->isActive(); }));  // stopped: it calls no more
    ASSERT_EQ(seen.size(), 45);
    EXPECT_EQ(seen.first(), 44);
    EXPECT_EQ(seen.last(), 0);

    // Dropping the timer cancels it, even from inside its own callback.
    int calls = 0;
    // Declared before the timer is made, because the callback refers to it. The callback runs from
    // the event loop inside spinUntil, by which time the pointer holds the timer it is about to
    // delete.
    std::unique_ptr<QTimer> early;
    early = AccountStore::countdown(
        [&](int) {
            ++calls;
            early.reset();
        },
        1ms);
    ASSERT_TRUE(spinUntil([&] { return early == nullptr; }));  // gone: it calls no more
    // Gives a tick that might still be queued its chance to arrive, so that the count of one means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST_F(AccountFixture, SignOutTellsTheServiceForgetsTheAccountAndIgnoresASecondCall)
{
    loadAccount();
    server.on("POST", api("/auth/logout"), FakeResponse::ok());
    auto hold = std::make_shared<testing_support::FakeHold>();
    // Keeps the answer to the logout back, so the first sign-out is still running when the second
    // one is called.
    testing_support::holdAnswers(server, "POST", api("/auth/logout"), hold);
    auto first = store->signOut();
    EXPECT_TRUE(store->busy());
    // If this call waited for the first, the test would stop here, because the answer is released
    // on the next line.
    runSync(store->signOut());  // returns at once while the first runs
    hold->release();
    runSync(std::move(first));

    EXPECT_EQ(server.countOf("POST", api("/auth/logout")), 1);
    // The logout needs the old access token, so it has to be sent before the tokens are deleted.
    EXPECT_EQ(server.requestsTo(api("/auth/logout")).first().header("Authorization"), QByteArray("Bearer a1"));
    EXPECT_FALSE(store->busy());
    EXPECT_FALSE(store->phone().has_value());
    EXPECT_EQ(store->profile(), BusinessProfile());
    EXPECT_TRUE(storage->values.isEmpty());

    // The guard is down again: a later sign-out runs (nothing left to tell the service).
    server.clearRequests();
    runSync(store->signOut());
    EXPECT_FALSE(store->busy());
    EXPECT_EQ(server.countOf("POST", api("/auth/logout")), 0);
}

TEST_F(AccountFixture, SignOutAfterTheClientEndedTheSessionSendsNoLogoutAndStillEmptiesTheStore)
{
    loadAccount();
    runSync(client->clearSession());  // what a refused refresh does before the sign-out hook
    // The session is already gone, but the account's data is still in the store. Sign-out must
    // clear it on its own and not depend on there being a session to end.
    runSync(store->signOut());
    EXPECT_EQ(server.countOf("POST", api("/auth/logout")), 0);
    EXPECT_FALSE(store->phone().has_value());
    EXPECT_TRUE(store->tickets().isEmpty());
}

TEST_F(AccountFixture, SignOutFinishesEvenWhenTheKeyringFails)
{
    loadAccount();
    server.on("POST", api("/auth/logout"), FakeResponse::drop());
    // Both halves go wrong here: the logout gets no answer and the storage refuses changes. The
    // account still has to leave the screen, and busy has to end, or the guard would block later
    // sign-outs.
    storage->failWrites = true;
    const int& notifications = countNotifications();

    runSync(store->signOut());  // never fails
    EXPECT_FALSE(store->busy());
    EXPECT_FALSE(store->phone().has_value());
    EXPECT_GE(notifications, 3);  // busy on, cleaned up, busy off

    // Once the keyring works again, the next sign-out may run.
    storage->failWrites = false;
    // The deletes are tried again although the client has no session any more. This is what
    // removes the tokens that the failing keyring kept.
    runSync(store->signOut());
    EXPECT_TRUE(storage->values.isEmpty());
}

TEST_F(AccountFixture, CleanUpTriesEveryDeleteAndPassesTheFirstFailureOn)
{
    auto failing = std::make_shared<OneKeyFails>(storage, QStringLiteral("mintora_access"));
    // A second client on the same service, with the failing storage underneath. The store reaches
    // its client through the shared instance, so this one has to be installed before the clean-up.
    auto local = std::make_unique<ApiClient>(server.origin(), failing);
    ApiClient::setInstance(local.get());
    runSync(local->saveTokens(QJsonObject{{"accessToken", "a1"}, {"refreshToken", "r1"}}));
    // A third key, next to the two tokens, so the check below covers the demo mark as well.
    storage->values.insert(QStringLiteral("mintora_demo"), QStringLiteral("1"));

    // The access token's delete throws. The clean-up carries on with the other keys and passes
    // that failure on at the end, so the caller knows that something stayed behind.
    EXPECT_THROW(runSync(store->signOutCleanup()), platform::SecureStorageError);
    // The refresh token must not survive to be restored at the next start.
    EXPECT_EQ(storage->values.keys(), QStringList{QStringLiteral("mintora_access")});
    // The session in memory ends even though one stored token could not be deleted.
    EXPECT_FALSE(local->hasSession());
    // The instance is a plain pointer and local is destroyed when the test ends, so the fixture's
    // client must be put back first. The checks above are EXPECT and not ASSERT, because an early
    // return would skip this line.
    ApiClient::setInstance(client.get());
}

TEST_F(AccountFixture, AnOlderProfileAnswerIsDroppedAfterACleanUp)
{
    signIn();
    answerProfile();
    server.on("GET", api("/profile"), FakeResponse::ok(profileAnswer()));
    auto hold = std::make_shared<testing_support::FakeHold>();
    testing_support::holdAnswers(server, "GET", api("/profile"), hold);
    // The request is on its way before the clean-up starts, but its answer is held, so it belongs
    // to an account that has been cleaned away by the time it arrives.
    auto loading = store->loadProfile();
    runSync(store->signOutCleanup());
    hold->release();  // the answer comes after the clean-up
    // The late load ends without an exception: its answer is ignored and not reported. Had it been
    // applied, the phone and profile of the former account would be back.
    runSync(std::move(loading));
    EXPECT_FALSE(store->phone().has_value());
    EXPECT_EQ(store->profile(), BusinessProfile());
}

TEST_F(AccountFixture, DeleteAccountSendsTheConfirmationAndCleansUp)
{
    loadAccount();
    server.on("DELETE", api("/profile"), FakeResponse::ok());
    // The phone is sent as typed for the service to compare. After success the same clean-up as
    // for a sign-out follows, since the tokens belong to an account that no longer exists.
    runSync(store->deleteAccount(QStringLiteral("9876543210")));
    EXPECT_EQ(server.requestsTo(api("/profile")).first().json(), (QJsonObject{{"phoneConfirmation", "9876543210"}}));
    EXPECT_FALSE(store->phone().has_value());
    EXPECT_TRUE(storage->values.isEmpty());

    // The first half removed the account from the store, so it is loaded again for the refusal.
    loadAccount();
    server.on("DELETE", api("/profile"), FakeResponse::refuse(400, QStringLiteral("Phone does not match")));
    EXPECT_EQ(apiFailureOf(store->deleteAccount(QStringLiteral("1"))).message(),
              QStringLiteral("Phone does not match"));
    // A refused deletion must leave the person signed in, so the clean-up may start just after the
    // service has agreed.
    EXPECT_TRUE(store->phone().has_value());
}
