/*
 * Drives the account gate through its faces against a scripted server and checks what the root
 * shows at each point: spinner, restore failure, login step or workspace. The fixture puts a gate
 * builder into the slot, showHost builds the host, and the tests then move the account store by a
 * restore, a sign-out or a refused request and read the face again. Server answers and saved
 * tokens have to be in place before the call that starts the restore. Checks right after a call
 * demand an immediate change, while those inside waitFor let the event loop run.
 */
#include "gate_host.h"
#include "signin_fixture.h"

#include "features/account/account.h"
#include "features/account/auth_flow.h"
#include "features/account/auth_gate.h"
#include "features/account/progress_spinner.h"
#include "ui/app_button.h"
#include "ui/inline_notice.h"
#include "support/detached_tasks.h"

#include <QTest>

using testing_support::FakeResponse;
using namespace std::chrono_literals;

namespace {

class GateTest : public SigninFixture {
protected:
    void SetUp() override
    {
        // The base runs first, so the builder assigned below is the one left in the slot.
        SigninFixture::SetUp();
        // What installAccountAuth puts in the slot, without starting a restore.
        authGateBuilder() = [](QWidget* parent, AppSession& s) -> QWidget* { return new AuthGate(s, parent); };
    }

    // The root's gate, as the application builds it after installing.
    void showHost() { host = showGateHost(*session, window.get()); }

    // Null before showHost, while the host shows no gate, and when the gate is of another type, so
    // callers can ask at any time.
    AuthGate* gate() const { return host ? qobject_cast<AuthGate*>(host->gate()) : nullptr; }
    // Unlike gate(), this dereferences the host unchecked: call showHost first.
    bool showsWorkspace() const { return host->workspace() && !host->gate(); }

    // The face the gate shows, or -1 while no gate is shown.
    int face() const { return gate() ? static_cast<int>(gate()->face()) : -1; }
    // Turns a face into an int so that it compares with face(), where -1 stands for no gate; a
    // missing gate then fails a check instead of crashing it.
    static int face(AuthGate::Face f) { return static_cast<int>(f); }

    bool showsLoginStep() const
    {
        // This check also guards the next step: without a gate face() is -1, and gate()->current()
        // is not reached.
        if (face() != face(AuthGate::Face::flow))
            return false;
        auto* flow = qobject_cast<AccountAuthFlow*>(gate()->current());
        return flow && flow->step() == AccountAuthFlow::Step::login;
    }

    // Looks only inside the face on show and needs a gate. An unknown name gives null, which the
    // tests would dereference, so the object names must match those in the gate.
    AppButton* gateButton(const char* name) const
    {
        return gate()->current()->findChild<AppButton*>(QString::fromLatin1(name));
    }

    // A saved session whose restore cannot reach the service.
    void failRestore()
    {
        // The tokens go in first, as a restore needs a saved session to try. runSync waits for the
        // restore to end, and clearing the requests afterwards lets the tests count from zero.
        storeTokens();
        server.on("GET", api("/profile"), FakeResponse::drop());
        testing_support::runSync(store->restoreSession());
        server.clearRequests();
    }

    // Null until showHost; gate() relies on that.
    AppGateHost* host = nullptr;
};

}  // namespace

TEST_F(GateTest, FacesFollowTheAccountStore)
{
    // A store is busy from its creation: the spinner.
    showHost();
    ASSERT_NE(gate(), nullptr);
    EXPECT_EQ(face(), face(AuthGate::Face::spinner));
    EXPECT_NE(gate()->current()->findChild<account::ProgressSpinner*>(), nullptr);

    // A saved session that could not be restored (error, refresh token, no phone).
    failRestore();
    ASSERT_EQ(face(), face(AuthGate::Face::restoreFailure));
    auto* notice = gate()->current()->findChild<InlineNotice*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->tone(), BadgeTone::danger);
    // An absent error and an empty message would pass as equal here, so the next check asks for
    // some text as well.
    EXPECT_EQ(notice->message(), store->error().value_or(QString()));
    EXPECT_FALSE(notice->message().isEmpty());
    EXPECT_EQ(gate()->current()->findChild<QWidget*>(QStringLiteral("restoreColumn"))->width(), 460);
    // The notice must be at least as tall as its wrapped text needs at this width, or lines would
    // be cut off.
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));

    // The same error once the refresh token is gone: the flow.
    testing_support::runSync(client->clearSession());
    // The session was cleared on the client, so the store's change is raised by hand to make the
    // gate look again. The error is still set afterwards, which shows that the refresh token
    // decides between the two faces.
    store->changed();
    EXPECT_TRUE(showsLoginStep());
    EXPECT_TRUE(store->error().has_value());
}

TEST_F(GateTest, TheRestoreFailureTellsTheConnectionErrorInMarathi)
{
    // The language is chosen before the gate is built and before the restore fails, so the message
    // is made in Marathi from the start.
    i18n.setCode(QStringLiteral("mr"));
    showHost();
    failRestore();
    ASSERT_EQ(face(), face(AuthGate::Face::restoreFailure));
    auto* notice = gate()->current()->findChild<InlineNotice*>(QStringLiteral("restoreError"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), QStringLiteral("Mintora शी संपर्क होऊ शकला नाही. तुमचे कनेक्शन तपासा आणि पुन्हा प्रयत्न करा."));
}

TEST_F(GateTest, RefusedRestoreGoesStraightToTheLoginStep)
{
    storeTokens();
    server.on("GET", api("/profile"), FakeResponse::refuse(401, QStringLiteral("Session expired")));
    // The refused profile makes the client try a refresh, and that is refused too. An error
    // remains in the store, yet the face is the login step and not the restore failure.
    server.on("POST", api("/auth/refresh-token"), FakeResponse::refuse(401, QStringLiteral("Session expired")));
    showHost();
    testing_support::runSync(store->restoreSession());
    EXPECT_TRUE(store->error().has_value());
    EXPECT_TRUE(showsLoginStep());
}

TEST_F(GateTest, RetryShowsTheSpinnerAndReturnsToTheFailure)
{
    showHost();
    failRestore();
    ASSERT_EQ(face(), face(AuthGate::Face::restoreFailure));

    // An answer, not a dropped connection: Qt sends a read again by itself when its connection
    // closes unanswered, which would count twice here.
    server.on("GET", api("/profile"), FakeResponse::refuse(503, QStringLiteral("Try later")));
    gateButton("retryConnection")->activate();
    // Read without waiting: the spinner must be up by the time activate() returns.
    EXPECT_EQ(face(), face(AuthGate::Face::spinner));
    ASSERT_TRUE(waitFor([&] { return face() == face(AuthGate::Face::restoreFailure); }));
    // failRestore cleared its own requests, so the one counted is the retry's.
    EXPECT_EQ(server.countOf("GET", api("/profile")), 1);
    EXPECT_FALSE(session->signedIn());
}

TEST_F(GateTest, UseAnotherAccountForgetsTheSessionWithoutARequest)
{
    showHost();
    failRestore();
    ASSERT_EQ(face(), face(AuthGate::Face::restoreFailure));

    gateButton("useAnotherAccount")->activate();
    ASSERT_TRUE(waitFor([&] { return showsLoginStep(); }));
    // Waits for background work to end before the requests are checked; a late one would otherwise
    // go unseen.
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(client->hasSession());
    EXPECT_FALSE(storage->values.contains(QStringLiteral("mintora_refresh")));
    EXPECT_FALSE(storage->values.contains(QStringLiteral("mintora_access")));
}

TEST_F(GateTest, InstallWithNothingSavedLeadsToTheLoginStep)
{
    installAccountAuth();
    showHost();
    // With no tokens stored the restore ends without asking the server, as the empty request list
    // below confirms.
    ASSERT_TRUE(waitFor([&] { return showsLoginStep(); }));
    EXPECT_FALSE(session->signedIn());
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_TRUE(static_cast<bool>(authGateBuilder()));
    ASSERT_TRUE(static_cast<bool>(client->onSignedOut));
}

TEST_F(GateTest, InstallRestoresASavedSessionIntoTheWorkspace)
{
    // Tokens and profile answer come before the install, because installing starts the restore.
    storeTokens();
    answerProfile();
    installAccountAuth();
    showHost();
    ASSERT_TRUE(waitFor([&] { return session->signedIn(); }));
    EXPECT_TRUE(showsWorkspace());
    EXPECT_EQ(store->phone(), QStringLiteral("9876543210"));
}

TEST_F(GateTest, SignOutShowsTheSpinnerUntilTheStoreIsDoneThenTheLoginStep)
{
    installAccountAuth();
    showHost();
    ASSERT_TRUE(waitFor([&] { return showsLoginStep(); }));
    loadAccount();
    session->signIn();
    ASSERT_TRUE(showsWorkspace());

    server.on("POST", api("/auth/logout"), FakeResponse::ok());
    // A QCoro task starts running when called, so a ready task means the function has already
    // returned. The logout request is still under way, and the spinner covers that time.
    QCoro::Task<> signOut = accountSignOut();
    EXPECT_TRUE(signOut.isReady());  // returns before the request finishes
    EXPECT_FALSE(session->signedIn());
    // The workspace goes at once with the sign-out, before the service has answered.
    EXPECT_EQ(host->workspace(), nullptr);
    EXPECT_EQ(face(), face(AuthGate::Face::spinner));

    ASSERT_TRUE(waitFor([&] { return showsLoginStep(); }));
    EXPECT_EQ(server.countOf("POST", api("/auth/logout")), 1);
    EXPECT_FALSE(client->hasSession());
    EXPECT_FALSE(store->phone().has_value());
}

TEST_F(GateTest, ARefusedSessionInTheMiddleOfWorkSignsOutThroughTheHook)
{
    storeTokens();
    answerProfile();
    installAccountAuth();
    showHost();
    ASSERT_TRUE(waitFor([&] { return session->signedIn(); }));
    ASSERT_TRUE(testing_support::detachedTasksEnd());  // what the sign-in set off has ended
    server.clearRequests();

    server.on("GET", api("/parties"), FakeResponse::refuse(401, QStringLiteral("Token expired")));
    // Refusing the refresh as well leaves the client no way to renew the session, so the work
    // request ends in a sign-out.
    server.on("POST", api("/auth/refresh-token"), FakeResponse::refuse(401, QStringLiteral("Session expired")));
    bool failed = false;
    // Client and flag are parameters, not captures: a coroutine copies its parameters into its own
    // frame, while captures stay in the lambda object.
    auto request = [](ApiClient* client, bool* failed) -> QCoro::Task<> {
        try {
            co_await client->get(QStringLiteral("/parties"));
        } catch (const std::exception&) {
            *failed = true;
        }
    };
    QCoro::Task<> running = request(client.get(), &failed);
    ASSERT_TRUE(waitFor([&] { return !session->signedIn(); }));
    EXPECT_EQ(host->workspace(), nullptr);
    ASSERT_TRUE(waitFor([&] { return showsLoginStep(); }));
    // The coroutine writes to a local of this test, so the test waits for that write before it
    // ends.
    ASSERT_TRUE(waitFor([&] { return failed; }));
    // The tokens were already gone: nothing to tell the service.
    EXPECT_EQ(server.countOf("POST", api("/auth/logout")), 0);
    EXPECT_FALSE(store->phone().has_value());
}
