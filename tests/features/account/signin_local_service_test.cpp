// The sign-in screens end to end against the local service program.
#include "gate_host.h"

#include "features/account/account.h"
#include "features/account/auth_flow.h"
#include "features/account/auth_gate.h"
#include "features/account/auth_steps.h"
#include "features/account/otp_step.h"
#include "features/account/text_link.h"
#include "state/account_store.h"
#include "support/local_session_fixture.h"
#include "support/run_sync.h"
#include "ui/app_button.h"
#include "ui/fields/app_text_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::spinUntil;

namespace {

// Drives the sign-in gate through a running local service, from registering a shop to signing out
// and back in, and then with a number the service does not know. The fixture starts the service
// and shows a window, and a test then puts the gate host into that window. From there flow() and
// step() find the current page by walking down from the host, so nothing holds on to a page that
// the flow has replaced. Answers arrive asynchronously, so a test waits for the next step before
// it reads widgets from it.
const QString kPhone = QStringLiteral("9812345670");

class SigninOnLocalService : public testing_support::LocalSessionTest {
protected:
    void SetUp() override
    {
        // Shorter than the 15 seconds of waitFor, so a request that runs into its limit can still
        // show its outcome before the wait gives up.
        limits = ApiClient::Limits{std::chrono::seconds(10), std::chrono::seconds(10), std::chrono::seconds(10)};
        // Without the service no window is made. TearDown still runs then, and resetting an empty
        // pointer does nothing.
        if (!startService({}))
            return;
        AccountStore::setInstance(store);
        // The instance outlives the test object, so it is cleared for the tests that follow.
        undoAtTearDown([] { AccountStore::setInstance(nullptr); });
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        window->show();
    }

    void TearDown() override
    {
        // The gate in this window was built on the session, so the widgets go before the base
        // class takes down what they refer to.
        window.reset();
        LocalSessionTest::TearDown();
    }

    static bool waitFor(const std::function<bool()>& done) { return spinUntil(done, 15s); }

    // Null when there is no host, when the gate has gone after signing in, or when it shows
    // another face than the flow.
    AccountAuthFlow* flow() const
    {
        auto* gate = host ? qobject_cast<AuthGate*>(host->gate()) : nullptr;
        return gate && gate->face() == AuthGate::Face::flow ? qobject_cast<AccountAuthFlow*>(gate->current()) : nullptr;
    }

    // Null also when the flow shows a different step, which lets the waits below poll for a step
    // by its type.
    template <typename Step>
    Step* step() const
    {
        return flow() ? qobject_cast<Step*>(flow()->stepWidget()) : nullptr;
    }

    static void type(AppTextField* field, const QString& text)
    {
        field->editor()->setFocus();
        QTest::keyClicks(field->editor(), text);
    }

    // Types the code the service sent and verifies it.
    void enterTheCode()
    {
        // Expects the code step to be showing, so callers wait for it first. The whole code goes
        // in as one paste into the first box.
        auto* otp = step<account::OtpStep>();
        QGuiApplication::clipboard()->setText(testCode);
        otp->box(0)->setFocus();
        otp->box(0)->paste();
        otp->verifyButton()->activate();
    }

    std::shared_ptr<AccountStore> store = AccountStore::create();
    std::unique_ptr<QWidget> window;
    AppGateHost* host = nullptr;
};

}  // namespace

TEST_F(SigninOnLocalService, RegisterVerifySignOutAndLogBackIn)
{
    installAccountAuth();
    host = showGateHost(*session, window.get());
    ASSERT_TRUE(waitFor([&] { return step<account::LoginStep>() != nullptr; }));

    // A new shop.
    for (TextLink* link : step<account::LoginStep>()->findChildren<TextLink*>())
        if (link->english() == QStringLiteral("Register here"))
            link->activate();
    // Read without a wait: activating the link has to change the step at once.
    auto* registering = step<account::RegisterStep>();
    ASSERT_NE(registering, nullptr);
    type(registering->nameField(), QStringLiteral("Meera Joshi"));
    type(registering->shopField(), QStringLiteral("Joshi Kirana"));
    type(registering->mobileField(), kPhone);
    registering->actionButton()->activate();
    ASSERT_TRUE(waitFor([&] { return step<account::OtpStep>() != nullptr; }));
    // Both paths share the code step, and this flag tells them apart: true here, false after the
    // login step below.
    EXPECT_TRUE(flow()->registration());

    enterTheCode();
    ASSERT_TRUE(waitFor([&] { return session->signedIn(); }));
    // Signing in swaps the gate for the workspace, so flow() and step() give null from here until
    // the sign-out.
    EXPECT_NE(host->workspace(), nullptr);
    EXPECT_EQ(host->gate(), nullptr);
    EXPECT_EQ(store->phone(), kPhone);
    EXPECT_EQ(store->profile().businessName, QStringLiteral("Joshi Kirana"));
    EXPECT_EQ(store->profile().ownerName, QStringLiteral("Meera Joshi"));
    EXPECT_TRUE(storage->values.contains(QStringLiteral("mintora_refresh")));

    // Out, and back in with the login step.
    accountSignOut();
    EXPECT_FALSE(session->signedIn());
    ASSERT_TRUE(waitFor([&] { return step<account::LoginStep>() != nullptr; }));
    EXPECT_FALSE(client->hasSession());
    EXPECT_FALSE(store->phone().has_value());

    auto* login = step<account::LoginStep>();
    type(login->mobileField(), kPhone);
    // Submits with Return, where the registration above used its button.
    QTest::keyClick(login->mobileField()->editor(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return step<account::OtpStep>() != nullptr; }));
    EXPECT_FALSE(flow()->registration());
    enterTheCode();
    ASSERT_TRUE(waitFor([&] { return session->signedIn(); }));
    EXPECT_EQ(store->phone(), kPhone);
    // Just the number was typed this time, so the name must come from the earlier registration.
    EXPECT_EQ(store->profile().businessName, QStringLiteral("Joshi Kirana"));
}

TEST_F(SigninOnLocalService, AnUnknownNumberGetsTheServiceMessageOnTheLoginStep)
{
    installAccountAuth();
    host = showGateHost(*session, window.get());
    ASSERT_TRUE(waitFor([&] { return step<account::LoginStep>() != nullptr; }));

    auto* login = step<account::LoginStep>();
    type(login->mobileField(), QStringLiteral("9000012345"));
    login->actionButton()->activate();
    // Also guards the dereference below, since the error is an optional.
    ASSERT_TRUE(waitFor([&] { return login->errorText().has_value(); }));
    EXPECT_EQ(*login->errorText(), QStringLiteral("No account is registered with this number. Please register first."));
    EXPECT_EQ(flow()->step(), AccountAuthFlow::Step::login);
}
