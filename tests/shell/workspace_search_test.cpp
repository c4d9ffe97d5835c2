// The search section in the workspace: the launcher and Ctrl+K land in its box, a hit opens its
// record, and the recent searches go with the session.
#include "workspace_fixture.h"

#include "features/search/search_recents.h"
#include "features/search/search_results.h"
#include "shell/app_top_bar.h"
#include "ui/interactive.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace workspace_test;

namespace {

// Gives each test its own store of recent searches, registered as the shared instance before a
// workspace is opened. The helpers look the search widgets up afresh on each call, because the
// section view is replaced when the section changes, and they accept a missing view, so they can
// be polled while a switch is under way.
class WorkspaceSearch : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SearchRecents::setInstance(&recents);
    }

    void TearDown() override
    {
        // The workspace goes first, while the instance it may use is still registered. The pointer
        // is then cleared before the member it points to is destroyed.
        WorkspaceTest::TearDown();
        SearchRecents::setInstance(nullptr);
    }

    // The search box's entry of the section shown; null outside the search section.
    static QLineEdit* searchEntry(Workspace& ws)
    {
        QWidget* box = ws.sectionView() ? ws.sectionView()->findChild<QWidget*>("searchBox") : nullptr;
        return box ? box->findChild<QLineEdit*>() : nullptr;
    }

    // The hits the search section shows.
    static int hitsShown(Workspace& ws)
    {
        auto* list = ws.sectionView() ? ws.sectionView()->findChild<search::ResultList*>() : nullptr;
        // A hidden list counts as 0 hits, so a wait is not met by results that are not on the
        // screen.
        return list && list->isVisible() ? list->hitCount() : 0;
    }

    static bool searchFocused(Workspace& ws)
    {
        QLineEdit* entry = searchEntry(ws);
        return entry && QApplication::focusWidget() == entry;
    }

    SearchRecents recents;
};

}  // namespace

TEST_F(WorkspaceSearch, TheLauncherAndCtrlKOpenSearchWithTheBoxFocused)
{
    Workspace& ws = openShown(Section::dashboard);
    auto* launcher = ws.topBar()->findChild<Interactive*>("searchLauncher");
    ASSERT_NE(launcher, nullptr);
    launcher->activate();
    EXPECT_EQ(ws.state().section(), Section::search);
    EXPECT_TRUE(spinUntil([&] { return searchFocused(ws); }));

    // Already on search, with the focus elsewhere: the box takes it again.
    ws.setFocus();
    // The focus must be seen to leave first, or the next wait would pass on the old focus without
    // Ctrl+K doing anything.
    ASSERT_TRUE(spinUntil([&] { return !searchFocused(ws); }));
    QTest::keyClick(&ws, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(spinUntil([&] { return searchFocused(ws); }));
    ws.setFocus();
    launcher->activate();
    EXPECT_TRUE(spinUntil([&] { return searchFocused(ws); }));

    ws.go(Section::customers);
    // From another section the shortcut has to switch first and then focus the box of a newly
    // built search view.
    QTest::keyClick(&ws, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(ws.state().section(), Section::search);
    EXPECT_TRUE(spinUntil([&] { return searchFocused(ws); }));
}

TEST_F(WorkspaceSearch, AHitOpensItsRecordThroughTheWorkspace)
{
    lists["/customers"] = QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Ravi Kumar"}}};
    serve("GET", "/search",
          FakeResponse::ok(QJsonObject{
              {"results",
               QJsonObject{{"customers", QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Ravi Kumar"}}}},
                           {"reminders", QJsonArray{QJsonObject{{"_id", remoteId(7)}, {"title", "Ravi's rent"}}}}}}}));
    Workspace& ws = openShown(Section::search);
    ASSERT_TRUE(spinUntil([&] { return searchFocused(ws); }));
    QTest::keyClicks(searchEntry(ws), "ravi");
    // One customer and one reminder make the 2 hits.
    ASSERT_TRUE(spinUntil([&] { return hitsShown(ws) == 2; }, 3s));
    // The first hit is current from the start, so one Down moves from the customer to the
    // reminder, and Return opens that one.
    QTest::keyClick(searchEntry(ws), Qt::Key_Down);
    QTest::keyClick(searchEntry(ws), Qt::Key_Return);
    EXPECT_EQ(ws.state().section(), Section::reminders);
    ASSERT_TRUE(spinUntil([&] { return !sheets.calls.isEmpty(); }));  // after the frame
    EXPECT_EQ(sheets.calls, QStringList{"details reminders " + remoteId(7)});

    ws.go(Section::search);
    ASSERT_NE(searchEntry(ws), nullptr);
    QTest::keyClicks(searchEntry(ws), "ravi");
    ASSERT_TRUE(spinUntil([&] { return hitsShown(ws) == 2; }, 3s));
    // Without a Down the first hit opens. It was served under customers but leads to the ledger
    // with that party selected. Key_Enter is the keypad's key and works like Return.
    QTest::keyClick(searchEntry(ws), Qt::Key_Enter);
    EXPECT_EQ(ws.state().section(), Section::ledger);
    EXPECT_EQ(ws.state().selectedPartyId(), remoteId(1));
}

TEST_F(WorkspaceSearch, RecentSearchesGoWhenTheSessionSignsOut)
{
    Workspace& ws = open(Section::search);
    recents.record("Ravi 98765 43210");
    ws.go(Section::dashboard);
    EXPECT_EQ(recents.items(), QStringList{"Ravi 98765 43210"}) << "kept while the shop is signed in";
    // The search view is already gone here, so the clearing cannot depend on it; it also happens
    // within signOut(), before any event is processed.
    session->signOut();
    EXPECT_TRUE(recents.items().isEmpty());
}
