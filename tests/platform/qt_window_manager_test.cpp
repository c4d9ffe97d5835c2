/*
 * Drives a window manager over a plain QWidget and checks the widget's own state after the calls.
 * Options go in through waitUntilReadyToShow, which is run to its end before the window is looked
 * at; later changes show in signals, isMaximized and the self-moving and self-resizing flags. The
 * last test plays pointer events into the native window, where each step starts from the geometry
 * the step before left.
 */
#include "platform/system/qt_window_manager.h"
#include "support/run_sync.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::runSync;

namespace {

// The drag arithmetic further down starts from this 800 wide window at (50, 40) with its minimum
// width of 500.
platform::WindowOptions chromeOptions()
{
    platform::WindowOptions o;
    o.titleBarStyle = platform::TitleBarStyle::hidden;
    o.size = QSize(800, 600);
    o.position = QPoint(50, 40);
    o.minimumSize = QSize(500, 400);
    o.title = QStringLiteral("Mintora");
    o.backgroundColor = Qt::white;
    return o;
}

TEST(QtWindowManager, AppliesTheOptionsAndReportsMaximizeChanges)
{
    QWidget window;
    // Differs from the options in place and size, so the checks below need the options to have
    // been applied.
    window.setGeometry(10, 10, 1280, 720);
    platform::QtWindowManager manager(&window);
    window.showMaximized();
    runSync(manager.waitUntilReadyToShow(chromeOptions()));
    EXPECT_FALSE(window.isMaximized());  // brought back to normal first
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.size(), QSize(800, 600));
    EXPECT_EQ(window.pos(), QPoint(50, 40));
    EXPECT_EQ(window.minimumSize(), QSize(500, 400));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Mintora"));
    EXPECT_TRUE(window.isVisible());

    // Attached only after the setup, so leaving the maximised state there is not counted.
    QSignalSpy maximized(&manager, &platform::WindowManager::maximized);
    QSignalSpy unmaximized(&manager, &platform::WindowManager::unmaximized);
    manager.maximize();
    EXPECT_TRUE(manager.isMaximized());
    window.showNormal();  // restored by other means
    EXPECT_FALSE(manager.isMaximized());
    EXPECT_EQ(maximized.count(), 1);
    EXPECT_EQ(unmaximized.count(), 1);
}

TEST(QtWindowManager, CentresOnTheScreenWhenNoPositionIsGiven)
{
    QWidget window;
    platform::QtWindowManager manager(&window);
    platform::WindowOptions o;
    o.size = QSize(600, 400);
    o.center = true;
    runSync(manager.waitUntilReadyToShow(o));
    const QRect area = window.screen()->availableGeometry();
    EXPECT_EQ(window.geometry().center(), QRect(area.topLeft(), area.size()).center());
}

// No window manager answers here (offscreen, like Xvfb): the window moves and resizes itself.
TEST(QtWindowManager, MovesAndResizesItselfWhereTheSystemRefuses)
{
    QWidget window;
    platform::QtWindowManager manager(&window);
    runSync(manager.waitUntilReadyToShow(chromeOptions()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();

    // The drag counts from where the pointer is when startDragging is called, (310, 25), not from
    // this press.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseMove(handle, QPoint(310, 25));
    manager.startDragging();
    EXPECT_TRUE(manager.isSelfMoving());
    QTest::mouseMove(handle, QPoint(360, 45));
    // From (310, 25) to (360, 45) is 50 right and 20 down, so (50, 40) becomes (100, 60).
    EXPECT_EQ(window.pos(), QPoint(100, 60));
    // The pointer has not moved on the screen: in the moved window it is back at (310, 25).
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(310, 25));
    EXPECT_EQ(window.pos(), QPoint(100, 60));
    EXPECT_FALSE(manager.isSelfMoving());

    // The right edge, dragged inwards past the minimum width, stops at it.
    EXPECT_EQ(manager.edgesAt(QPoint(798, 300)), Qt::RightEdge);
    EXPECT_EQ(manager.edgesAt(QPoint(1, 1)), Qt::LeftEdge | Qt::TopEdge);
    EXPECT_EQ(manager.edgesAt(QPoint(400, 300)), Qt::Edges());
    // A press in the band starts the resize by itself, with no call to the manager.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(798, 300));
    EXPECT_TRUE(manager.isSelfResizing());
    QTest::mouseMove(handle, QPoint(700, 300));
    // 98 to the left of the press: 800 - 98 = 702.
    EXPECT_EQ(window.width(), 702);
    // 698 to the left would leave 102, so the minimum of 500 holds.
    QTest::mouseMove(handle, QPoint(100, 300));
    EXPECT_EQ(window.width(), 500);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(100, 300));
    EXPECT_FALSE(manager.isSelfResizing());
    EXPECT_EQ(window.pos(), QPoint(100, 60));

    // A maximised window has no resize band.
    manager.maximize();
    EXPECT_EQ(manager.edgesAt(QPoint(1, 1)), Qt::Edges());
}

}  // namespace
