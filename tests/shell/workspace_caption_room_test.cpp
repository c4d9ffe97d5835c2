// The top bar of a small window (1920 by 1080 at scale 2 is 960 by 540): the workspace keeps its
// minimum width and scrolls sideways, and the caption buttons stay at the window's edge, so the
// top bar keeps their room where they are on screen whatever the scroll.
#include "workspace_fixture.h"

#include "platform/window_manager.h"
#include "shell/window_chrome.h"
#include "shell/window_chrome_controls.h"
#include "support/window_manager_fakes.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

using namespace workspace_test;

namespace {

class CaptionRoom : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        platform::setWindowManager(manager);
        setUseCustomChrome(true);
    }
    void TearDown() override
    {
        window.reset();
        setUseCustomChrome(false);
        platform::setWindowManager(nullptr);
        WorkspaceTest::TearDown();
    }

    // The workspace in the application's frame, shown at `size`.
    Workspace& openFramed(QSize size)
    {
        open(Section::dashboard);
        window.reset(windowChromeBuilder(workspace.release()));
        window->resize(size);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window->findChild<Workspace*>();
    }

    QRect inWindow(const QWidget* w) const { return QRect(w->mapTo(window.get(), QPoint()), w->size()); }

    std::shared_ptr<FakeWindowManager> manager = std::make_shared<FakeWindowManager>();
    std::unique_ptr<QWidget> window;
};

}  // namespace

TEST_F(CaptionRoom, NoTopBarControlLiesUnderTheCaptionButtonsWhateverTheSidewaysScroll)
{
    Workspace& ws = openFramed(QSize(960, 540));
    auto* controls = window->findChild<chrome_detail::WindowControls*>();
    ASSERT_NE(controls, nullptr);
    const QRect caption = controls->geometry();
    ASSERT_EQ(caption.right(), 959);
    QScrollBar* sideways = ws.sidewaysScroll()->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0) << "below 1100 pixels the workspace scrolls sideways";

    const char* parts[] = {"topBarCrumbs", "searchLauncher", "topBarBell", "topBarHelp", "topBarStatus", "profileMenu"};
    for (int value : {0, sideways->maximum() / 2, sideways->maximum()}) {
        sideways->setValue(value);
        QApplication::processEvents();
        for (const char* name : parts) {
            auto* part = ws.findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(part, nullptr) << name;
            EXPECT_FALSE(inWindow(part).intersects(caption))
                << name << " at scroll " << value << ": " << inWindow(part).x() << "+" << inWindow(part).width();
            EXPECT_LE(inWindow(part).right(), caption.left()) << name << " is on screen, left of the buttons";
        }
    }

    // A click on the account button, where the window shows it, opens its menu.
    sideways->setValue(0);
    QApplication::processEvents();
    auto* profile = ws.findChild<QWidget*>(QStringLiteral("profileMenu"));
    const QPoint at = inWindow(profile).center();
    QTest::mouseMove(window->windowHandle(), at);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(spinUntil([&] { return window->findChild<QWidget*>(QStringLiteral("profileMenuPanel")) != nullptr; }));
}

TEST_F(CaptionRoom, AWideWindowKeepsTheUsualRoom)
{
    Workspace& ws = openFramed(QSize(1440, 800));
    EXPECT_EQ(ws.sidewaysScroll()->horizontalScrollBar()->maximum(), 0);
    auto* profile = ws.findChild<QWidget*>(QStringLiteral("profileMenu"));
    EXPECT_EQ(inWindow(profile).right() + 1, 1440 - 28 - kWindowControlsInset);
}
