// The settings row of the navigation table: the workspace builds the settings page, and the
// page's "Compact workspace" switch changes the workspace's own flag.
#include "workspace_fixture.h"

#include "features/settings/account_settings_view.h"
#include "features/settings/prefs_tab.h"
#include "features/settings/settings.h"
#include "ui/app_switch.h"
#include "ui/toggle_row.h"

namespace workspace_test {

TEST_F(WorkspaceTest, TheCompactSwitchOfTheSettingsPageChangesTheWorkspacesFlag)
{
    Workspace& shown = open(Section::settings);
    auto* view = shown.findChild<SettingsView*>();
    ASSERT_NE(view, nullptr) << "the navigation table builds the settings page";
    view->page()->selectTab(settings::Tab::prefs);
    auto* prefs = qobject_cast<settings::PrefsTab*>(view->page()->currentTab());
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(shown.state().compactWorkspace());
    EXPECT_FALSE(prefs->compactRow()->value());

    prefs->compactRow()->toggle()->activate();
    EXPECT_TRUE(shown.state().compactWorkspace());
    EXPECT_TRUE(prefs->compactRow()->value()) << "the switch shows the flag the workspace handed back";
    EXPECT_EQ(shown.findChild<SettingsView*>(), view) << "the page stays; only the flag reaches it";

    prefs->compactRow()->toggle()->activate();
    EXPECT_FALSE(shown.state().compactWorkspace());
    EXPECT_FALSE(prefs->compactRow()->value());
}

}  // namespace workspace_test
