/*
 * Checks how the host swaps one visible page as the session's signed-in flag changes. The fixture
 * plugs two counting builders into it, one through the global gate builder and one through the
 * workspace factory, and both return labels whose text tells which page is up. Each test builds a
 * host on the fixture's session, signs in or out, then reads the stacked layout's current page and
 * the counters, which show whether a page was rebuilt or kept.
 */
#include "state/account_store.h"
#include "shell/app_gate_host.h"
#include "state/app_session.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>

#include <gtest/gtest.h>

namespace {

class GateHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        authGateBuilder() = [this](QWidget* parent, AppSession& given) -> QWidget* {
            EXPECT_EQ(&given, session.get());
            ++gatesBuilt;
            return new QLabel(QStringLiteral("sign in"), parent);
        };
    }
    // The stored builder captures this fixture, so it must not stay in the global slot once the
    // fixture is gone.
    void TearDown() override { authGateBuilder() = nullptr; }

    AppGateHost::WorkspaceFactory factory()
    {
        return [this](QWidget* parent) -> QWidget* {
            // Counting comes before the label is made, so the first workspace reads "workspace 1".
            ++workspacesBuilt;
            return new QLabel(QStringLiteral("workspace %1").arg(workspacesBuilt), parent);
        };
    }

    static QString shown(AppGateHost& host)
    {
        auto* layout = host.findChild<QStackedLayout*>();
        auto* label = qobject_cast<QLabel*>(layout->currentWidget());
        return label ? label->text() : QString();
    }

    std::shared_ptr<AppSession> session = std::make_shared<AppSession>();
    int gatesBuilt = 0;
    int workspacesBuilt = 0;
};

}  // namespace

TEST_F(GateHost, ShowsTheGateWhileSignedOutAndAFreshWorkspaceAtEachSignIn)
{
    AppGateHost host(factory(), *session);
    EXPECT_EQ(shown(host), QStringLiteral("sign in"));
    EXPECT_EQ(workspacesBuilt, 0);

    session->signIn();
    EXPECT_EQ(shown(host), QStringLiteral("workspace 1"));
    QPointer<QWidget> first = host.workspace();

    session->signOut();
    EXPECT_EQ(shown(host), QStringLiteral("sign in"));
    EXPECT_FALSE(first->isVisible());
    // A deferred delete waits for an event loop and none runs here, so the test delivers it by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());  // destroyed, not kept hidden

    session->signIn();
    EXPECT_EQ(shown(host), QStringLiteral("workspace 2"));
    // One gate came with the host and one with the sign-out.
    EXPECT_EQ(gatesBuilt, 2);
}

TEST_F(GateHost, NothingButTheSignedInFlagSwitchesTheScreen)
{
    AppGateHost host(factory(), *session);
    QPointer<QWidget> gate = host.gate();
    session->signOut();  // no change of the flag: no notification, the gate keeps its state
    emit session->changed();  // even a stray notification rebuilds nothing
    emit AccountStore::instance().changed();  // the gate screen follows the account, not the host
    EXPECT_EQ(host.gate(), gate.data());
    EXPECT_EQ(gatesBuilt, 1);

    session->signIn();
    QPointer<QWidget> workspace = host.workspace();
    emit session->changed();
    EXPECT_EQ(host.workspace(), workspace.data());
    EXPECT_EQ(workspacesBuilt, 1);
}

TEST_F(GateHost, WithoutAGateBuilderTheWorkspaceShows)
{
    authGateBuilder() = nullptr;
    AppGateHost host(factory(), *session);
    EXPECT_EQ(shown(host), QStringLiteral("workspace 1"));
}
