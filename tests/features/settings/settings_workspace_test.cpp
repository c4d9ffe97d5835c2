// The settings section inside the real workspace: the navigation table builds the page, and its
// "Compact workspace" switch changes the workspace's own flag.
#include "features/settings/account_settings_view.h"
#include "features/settings/prefs_tab.h"
#include "features/settings/settings.h"
#include "shell/workspace.h"
#include "state/account_store.h"
#include "state/app_session.h"
#include "state/demo_store.h"
#include "state/notification_center.h"
#include "support/fake_service_fixture.h"
#include "ui/app_switch.h"
#include "ui/toggle_row.h"

#include <QJsonArray>

using testing_support::FakeRequest;
using testing_support::FakeResponse;
using namespace std::chrono_literals;

namespace {

// A signed-in shop with empty lists on a scripted service.
class SettingsWorkspaceTest : public testing_support::FakeServiceTest {
protected:
    // The workspace is created with nothing but a section, so the shared instances have to be set
    // before a test builds it. Every path in the list table gets an empty answer, so the first
    // load can complete without any shop data.
    void SetUp() override
    {
        FakeServiceTest::SetUp();
        testing_support::runSync(client->saveTokens(QJsonObject{{"accessToken", "a1"}, {"refreshToken", "r1"}}));
        AppSession::setInstance(session);
        AccountStore::setInstance(account);
        NotificationCenter::setInstance(notifications);
        // The table pairs each path with the key under which its answer holds the list, so a list
        // added to the table is served here without further changes.
        for (const auto& [path, key] : testing_support::kStoreLists)
            serve("GET", path, FakeResponse::ok(QJsonObject{{key, QJsonArray()}}));
        serve("GET", "/products/categories", FakeResponse::ok(QJsonObject{{"categories", QJsonArray()}}));
        serve("GET", "/profile",
              FakeResponse::ok(QJsonObject{{"user", QJsonObject{{"name", "Asha"}, {"phone", "9876543210"}}},
                                           {"business", QJsonObject{{"name", "Asha Stores"}}}}));
        serve("GET", "/notifications",
              FakeResponse::ok(QJsonObject{{"notifications", QJsonArray()}, {"pagination", QJsonObject()}}));
        serve("GET", "/notifications/stream", FakeResponse::stream({}, true));
    }

    void TearDown() override
    {
        // The workspace goes first, while the instances it may use are still set. The notification
        // centre is then stopped, and the event loop runs for a moment so that work already queued
        // can end before the instances are cleared and the base fixture is torn down.
        workspace.reset();
        notifications->stop();
        testing_support::spin(20ms);
        NotificationCenter::setInstance(nullptr);
        AccountStore::setInstance(nullptr);
        AppSession::setInstance(nullptr);
        FakeServiceTest::TearDown();
    }

    std::shared_ptr<AppSession> session = std::make_shared<AppSession>();
    std::shared_ptr<AccountStore> account = AccountStore::create();
    std::shared_ptr<NotificationCenter> notifications =
        NotificationCenter::create(NotificationCenter::Intervals{10s, 10s, 10s});
    // Built by the test after signing in, not by SetUp, so it can still be null when TearDown
    // resets it.
    std::unique_ptr<Workspace> workspace;
};

}  // namespace

// Follows one flag all the way round: the switch on the page asks for the change, the workspace
// stores it, and the page gets it back to show. It is pressed twice, so both directions are
// covered.
TEST_F(SettingsWorkspaceTest, TheCompactSwitchChangesTheWorkspacesFlag)
{
    session->signIn();
    workspace = std::make_unique<Workspace>(Section::settings);
    workspace->resize(1440, 900);
    workspace->show();
    // Both conditions are needed: a store that has not begun its first load is not loading either,
    // so the generation shows that a refresh has taken place.
    testing_support::spinUntil([&] { return workspace->store()->refreshGeneration() > 0 && !workspace->store()->loading(); });

    auto* view = workspace->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr) << "the navigation table builds the settings page";
    view->page()->selectTab(settings::Tab::prefs);
    // The cast gives null if another tab is current, so the check after it also confirms that the
    // preferences tab was selected.
    auto* prefs = qobject_cast<settings::PrefsTab*>(view->page()->currentTab());
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(workspace->state().compactWorkspace());
    EXPECT_FALSE(prefs->compactRow()->value());

    prefs->compactRow()->toggle()->activate();
    EXPECT_TRUE(workspace->state().compactWorkspace());
    EXPECT_TRUE(prefs->compactRow()->value()) << "the switch shows the flag the workspace handed back";
    // The same pointer means that the page was not built anew, which is also why `prefs` can still
    // be used for the second press.
    EXPECT_EQ(workspace->findChild<SettingsView*>(), view) << "the page stays; only the flag reaches it";

    prefs->compactRow()->toggle()->activate();
    EXPECT_FALSE(workspace->state().compactWorkspace());
    EXPECT_FALSE(prefs->compactRow()->value());
}
