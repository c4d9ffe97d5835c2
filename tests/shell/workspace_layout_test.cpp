/*
 * Drives a whole workspace at chosen window widths and server answers, and checks what its frame
 * shows: sidebar, sideways scroll, section view, loading bar, notice and error rows. A test sets
 * the fake server's answers before it opens the workspace, because the load reads them. A new
 * width reaches the sidebar's state at once, but the geometry is laid out by a posted event, so
 * the tests that measure widgets run processEvents after a resize or a change of the compact flag.
 */
#include "workspace_fixture.h"

#include "shell/app_sidebar.h"
#include "shell/app_top_bar.h"
#include "ui/app_button.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"
#include "support/fake_hold.h"

#include <QLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace workspace_test;

namespace {

class WorkspaceLayout : public WorkspaceTest {
protected:
    Workspace& shown(int width, Section section = Section::dashboard)
    {
        // The size is set before the first show, so the first visible layout is already made for
        // the wanted width.
        Workspace& ws = open(section);
        ws.resize(width, 800);
        ws.show();
        return ws;
    }
};

void pressRetry(AppButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

}  // namespace

TEST_F(WorkspaceLayout, TheSidebarCollapsesBelow1280UntilTheUserChooses)
{
    Workspace& ws = shown(1279);
    EXPECT_TRUE(ws.state().collapsed());
    EXPECT_TRUE(ws.sidebar()->state().collapsed);
    ws.resize(1280, 800);
    EXPECT_FALSE(ws.state().collapsed());
    EXPECT_FALSE(ws.sidebar()->state().collapsed);

    // At 1440 the width alone leaves the sidebar open, so this toggle collapses it. The loop then
    // crosses 1280 both ways to show that the choice now wins over the width.
    ws.resize(1440, 800);
    ws.toggleSidebar();
    for (int width : {1440, 1279, 1000, 1920}) {
        ws.resize(width, 800);
        EXPECT_TRUE(ws.sidebar()->state().collapsed) << width;
    }
    ws.toggleSidebar();
    // 1100 is below 1280, where the width rule would collapse the sidebar; it stays open because
    // the second toggle is a choice too, not a return to the width rule.
    ws.resize(1100, 800);
    EXPECT_FALSE(ws.state().collapsed()) << "the second toggle also holds at every width";
}

TEST_F(WorkspaceLayout, ANarrowWindowScrollsTheWorkspaceSideways)
{
    Workspace& ws = shown(1000);
    QCoreApplication::processEvents();  // the posted layout
    // The frame does not shrink below 1100, so a window of 1000 leaves 1100 - 1000 = 100 to
    // scroll. The state keeps the window's width, not the frame's.
    EXPECT_EQ(ws.frame()->width(), 1100);
    EXPECT_EQ(ws.sidewaysScroll()->horizontalScrollBar()->maximum(), 100);
    EXPECT_EQ(ws.state().lastWidth(), 1000);

    ws.resize(1500, 800);
    QCoreApplication::processEvents();  // the posted layout
    EXPECT_EQ(ws.frame()->width(), 1500);
    EXPECT_EQ(ws.sidewaysScroll()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(WorkspaceLayout, TheSectionViewIsCentredAtMost1360WideInsideThePadding)
{
    Workspace& ws = shown(1900, Section::customers);
    QCoreApplication::processEvents();  // the posted layout
    QWidget* view = ws.sectionView();
    ASSERT_NE(view, nullptr);
    QWidget* page = ws.sectionScroll()->widget();
    const QRect inPage(view->mapTo(page, QPoint(0, 0)), view->size());
    EXPECT_EQ(inPage.width(), Workspace::kMaxContentWidth);
    // The tolerance covers integer rounding: QRect::center() of a view at x 0 and 1360 wide gives
    // 679, while half of a page that wide is 680.
    EXPECT_NEAR(inPage.center().x(), page->width() / 2, 1);
    EXPECT_EQ(inPage.top(), 28);

    ws.context().setCompactWorkspace(true);
    QCoreApplication::processEvents();  // the posted layout
    EXPECT_EQ(view->mapTo(page, QPoint(0, 0)).y(), 18);

    ws.resize(1100, 800);
    QCoreApplication::processEvents();  // the posted layout
    EXPECT_EQ(view->width(), page->width() - 2 * 18) << "narrower pages give the view all but the padding";
}

TEST_F(WorkspaceLayout, TheLoadingBarShowsWhileTheStoreLoads)
{
    server.on("GET", kApi + "/customers", FakeResponse::ok(QJsonObject{{"customers", QJsonArray()}}));
    // The hold must be in place before the sign-in and the workspace's construction, or the
    // customers could arrive before the bar is checked in the middle of the load.
    auto hold = std::make_shared<testing_support::FakeHold>();
    testing_support::holdAnswers(server, "GET", kApi + "/customers", hold);
    session->signIn();
    workspace = std::make_unique<Workspace>(Section::dashboard);
    workspace->resize(1440, 800);
    workspace->show();
    EXPECT_TRUE(workspace->loadingBar()->isVisible());
    EXPECT_EQ(workspace->loadingBar()->maximum(), 0) << "indeterminate";
    hold->release();
    waitLoaded();
    EXPECT_FALSE(workspace->loadingBar()->isVisible());
}

TEST_F(WorkspaceLayout, RefusedListsShowEachMessageOnce)
{
    // Two of the three refusals carry the same text, so the row shows it once and joins the other
    // text with a space. A refusal counts as a notice and leaves the error row hidden.
    refused["/bills"] = "Billing is not part of your plan.";
    refused["/estimates"] = "Billing is not part of your plan.";
    refused["/payments"] = "Payments are switched off.";
    Workspace& ws = shown(1440);
    ASSERT_TRUE(ws.noticeRow()->isVisible());
    EXPECT_EQ(ws.noticeRow()->text(), "Billing is not part of your plan. Payments are switched off.");
    EXPECT_FALSE(ws.errorRow()->isVisible());

    refused.clear();
    // The notice follows the latest load: once a refresh meets no refusal, the row hides again.
    runSync(ws.store()->refresh());
    EXPECT_FALSE(ws.noticeRow()->isVisible());
}

TEST_F(WorkspaceLayout, TheErrorRowOffersRetryUntilALoadSucceeds)
{
    server.onSequence("GET", kApi + "/customers",
                      {FakeResponse::refuse(500, "The service is resting."),
                       FakeResponse::ok(QJsonObject{{"customers", QJsonArray()}})});
    Workspace& ws = shown(1440);
    ASSERT_TRUE(ws.errorRow()->isVisible());
    EXPECT_EQ(ws.errorText()->text(), "The service is resting.");
    EXPECT_EQ(ws.errorText()->textStyle()->color, AppColors::danger);
    EXPECT_EQ(ws.retryButton()->label(), "Retry");

    const int before = count("GET", "/customers");
    pressRetry(ws.retryButton());
    // Both conditions are needed: loading() may still be false just after the click, so the wait
    // also asks for a new request before it trusts that the load has ended.
    EXPECT_TRUE(spinUntil([&] { return count("GET", "/customers") > before && !ws.store()->loading(); }));
    EXPECT_FALSE(ws.errorRow()->isVisible());
}

TEST_F(WorkspaceLayout, TheWorkspaceSitsOnTheCanvasAndTakesTheFocus)
{
    Workspace& ws = shown(1440);
    ws.activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus can be checked only after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ws));
    EXPECT_EQ(ws.palette().color(QPalette::Window), AppColors::canvas);
    EXPECT_TRUE(ws.autoFillBackground());
    EXPECT_TRUE(ws.isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &ws);
}

TEST_F(WorkspaceLayout, TheBarsFollowTheWorkspace)
{
    Workspace& ws = shown(1440, Section::customers);
    const AppSidebarState& sidebar = ws.sidebar()->state();
    EXPECT_EQ(sidebar.section, Section::customers);
    EXPECT_EQ(sidebar.businessName, "Asha Stores");
    EXPECT_EQ(sidebar.userName, "Asha");
    EXPECT_FALSE(sidebar.compact);
    EXPECT_EQ(AppSidebar::widthFor(sidebar), AppSidebar::kWidth);

    ws.context().setCompactWorkspace(true);
    EXPECT_TRUE(ws.sidebar()->state().compact);
    EXPECT_EQ(AppSidebar::widthFor(ws.sidebar()->state()), AppSidebar::kCompactWidth);

    // Their own selections and the toggle come back through the workspace.
    emit ws.sidebar()->sectionSelected(Section::payments);
    EXPECT_EQ(ws.state().section(), Section::payments);
    EXPECT_EQ(ws.sidebar()->state().section, Section::payments);
    emit ws.topBar()->sectionSelected(Section::help);
    EXPECT_EQ(ws.state().section(), Section::help);
    emit ws.sidebar()->toggleRequested();
    EXPECT_TRUE(ws.sidebar()->state().collapsed);
    // Only switches are reported: neither the section the workspace was opened with nor the
    // sidebar's toggle adds an entry.
    EXPECT_EQ(reported, (QList<Section>{Section::payments, Section::help}));
}
