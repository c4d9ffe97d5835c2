/*
 * Checks the custom window frame with real widgets on top of a fake window manager and a fake list
 * of screens. Mouse, enter and focus events go to the widgets, and the results are read back from
 * the widgets and from what the manager recorded: its drag count, maximized flag, call list and
 * window options. The later tests run the start-up routine or the frame calculation on made-up
 * screens and compare the size, position and minimum that come out. The flag and both fakes are
 * set for the whole process, so the fixture puts them in before each test and takes them out after
 * it.
 */
#include "support/window_manager_fakes.h"

#include "shell/window_chrome.h"
#include "shell/window_chrome_controls.h"
#include "support/focus_look.h"
#include "support/run_sync.h"
#include "ui/app_button.h"
#include "ui/overlay_layer.h"
#include "ui/side_sheet.h"
#include "ui/tokens/app_colors.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using chrome_detail::CaptionButton;
using chrome_detail::WindowControls;

using testing_support::runSync;

namespace {

class WindowChrome : public testing::Test {
protected:
    // New fakes for each test, so drag counts and call lists start afresh, and the flag is on
    // unless a test turns it off itself.
    void SetUp() override
    {
        manager = std::make_shared<FakeWindowManager>();
        platform::setWindowManager(manager);
        screens = std::make_shared<FakeScreenInfo>();
        platform::setScreenInfo(screens);
        setUseCustomChrome(true);
    }
    // Runs after the test body has ended, so widgets held on its stack or in its smart pointers
    // are already gone when the manager and the screens are taken away.
    void TearDown() override
    {
        setUseCustomChrome(false);
        platform::setWindowManager(nullptr);
        platform::setScreenInfo(nullptr);
    }

    // Press at `from` inside `w`, move by `by`, release.
    static void dragOn(QWidget* w, QPoint from, QPoint by)
    {
        // Positions are in the widget's own coordinates. The move comes in two steps, half way and
        // then the full distance: from (200, 5) by (40, 10) the pointer passes (220, 10) and is
        // released at (240, 15).
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, from + by / 2);
        QTest::mouseMove(w, from + by);
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + by);
    }

    std::shared_ptr<FakeWindowManager> manager;
    std::shared_ptr<FakeScreenInfo> screens;
};

TEST_F(WindowChrome, WithTheFlagOffEverythingPassesThrough)
{
    // Undoes what SetUp switched on. Each builder must then hand back the very widget it was
    // given, with no wrapper around it.
    setUseCustomChrome(false);
    QWidget child;
    EXPECT_EQ(windowChromeBuilder(&child), &child);
    EXPECT_EQ(windowDragArea(&child), &child);
    EXPECT_EQ(windowControlsInset(), 0);
    child.resize(300, 40);
    child.show();
    // The same kind of drag and double click that move and maximize the window when the flag is
    // on; here neither may reach the manager.
    dragOn(&child, {20, 20}, {60, 0});
    QTest::mouseDClick(&child, Qt::LeftButton, {}, {20, 20});
    EXPECT_EQ(manager->drags, 0);
    EXPECT_FALSE(manager->max);
    EXPECT_TRUE(child.findChildren<WindowControls*>().isEmpty());

    // The caller owns the widget returned for a null child, so the smart pointer deletes it.
    std::unique_ptr<QWidget> empty(windowChromeBuilder(nullptr));
    ASSERT_NE(empty, nullptr);  // an empty box stands in for no child
}

TEST_F(WindowChrome, DragAreaDragsOnItsOwnAreaAndDoubleClickTogglesMaximize)
{
    EXPECT_EQ(windowControlsInset(), 140);
    QWidget bar;
    bar.resize(400, 56);
    auto* label = new QLabel(QStringLiteral("Dashboard"), &bar);  // ignores the mouse: still a handle
    label->setGeometry(10, 10, 100, 30);
    auto* button = new CaptionButton(
        AppIcon("close"), QStringLiteral("Close"), [] {}, false, 16, &bar);
    button->move(300, 10);  // takes its presses: never a handle
    // The drag area is the bar itself and not a new parent, so the bar's geometry and children
    // stay as they were.
    ASSERT_EQ(windowDragArea(&bar), &bar);
    bar.show();

    // The count adds up over the whole test: 1 after the bar, 2 after the label, and still 2 after
    // the button and the plain click.
    dragOn(&bar, {200, 5}, {40, 10});
    EXPECT_EQ(manager->drags, 1);
    dragOn(label, {5, 5}, {40, 0});
    EXPECT_EQ(manager->drags, 2);
    dragOn(button, {10, 10}, {40, 0});
    EXPECT_EQ(manager->drags, 2);
    // A press without a move is a click, not a drag.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, {200, 5});
    EXPECT_EQ(manager->drags, 2);

    QTest::mouseDClick(&bar, Qt::LeftButton, {}, {200, 5});
    EXPECT_TRUE(manager->max);
    // The second double click lands on the label and undoes the first, which shows that the label
    // passes double clicks on as well as drags.
    QTest::mouseDClick(label, Qt::LeftButton, {}, {5, 5});
    EXPECT_FALSE(manager->max);
}

TEST_F(WindowChrome, StripAndCaptionButtonsSitAboveThePageAndTheOverlays)
{
    auto* page = new QWidget;
    std::unique_ptr<QWidget> window(windowChromeBuilder(page));
    ASSERT_NE(window.get(), page);
    window->resize(1200, 800);
    window->show();
    QApplication::processEvents();

    auto* strip = window->findChild<QWidget*>(QStringLiteral("windowDragStrip"));
    auto* controls = window->findChild<WindowControls*>();
    ASSERT_TRUE(strip && controls);
    // The strip ends 140 pixels from the right edge and the buttons take 138, so at 1200 wide the
    // strip covers x 0 to 1059, the buttons start at 1062, and two pixels lie between them.
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 1200 - 140, 6));
    EXPECT_EQ(controls->geometry(), QRect(1200 - 138, 0, 138, 38));
    EXPECT_EQ(page->geometry(), window->rect());

    window->resize(1300, 800);
    QApplication::processEvents();
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 1160, 6));
    // QRect counts its right edge as the last pixel inside, so in a window 1300 wide it is 1299.
    EXPECT_EQ(controls->geometry().topRight(), QPoint(1299, 0));

    // An overlay added later (a toast covering the top) still lies below the chrome.
    auto* cover = new QWidget(window.get());
    cover->setGeometry(window->rect());
    OverlayLayer::of(window.get())->addTopEntry(cover);
    cover->show();
    QApplication::processEvents();
    // childAt gives the topmost child at a point, so it would return the cover if that lay above.
    // The buttons now start at 1300 - 138 = 1162, and x 1230 is 68 pixels into them, on the middle
    // one.
    EXPECT_EQ(window->childAt(1230, 10), controls->maximizeButton());
    EXPECT_EQ(window->childAt(500, 2), strip);

    dragOn(strip, {100, 3}, {50, 0});
    EXPECT_EQ(manager->drags, 1);
    // Drags that begin on a caption button must leave the count at 1. They must not maximize
    // either: the double click below toggles the state, and it ends as true only if it was still
    // false.
    dragOn(controls->maximizeButton(), {20, 20}, {50, 0});
    dragOn(controls->closeButton(), {20, 20}, {-30, 0});
    EXPECT_EQ(manager->drags, 1);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, {100, 3});
    EXPECT_TRUE(manager->max);
}

TEST_F(WindowChrome, CaptionButtonsActAndFollowTheMaximizedState)
{
    WindowControls controls;
    controls.show();
    CaptionButton* middle = controls.maximizeButton();
    EXPECT_EQ(middle->tooltipText(), QStringLiteral("Maximize"));
    EXPECT_EQ(middle->icon(), AppIcon("crop_square"));

    // Maximised elsewhere (a shortcut, the window system): the button follows.
    manager->setMaximizedState(true);
    EXPECT_TRUE(controls.maximized());
    EXPECT_EQ(middle->tooltipText(), QStringLiteral("Restore"));
    EXPECT_EQ(middle->icon(), AppIcon("filter_none"));
    manager->setMaximizedState(false);
    EXPECT_EQ(middle->tooltipText(), QStringLiteral("Maximize"));

    // One button works both ways: the first click maximizes and the second restores, with the
    // tooltip following the state.
    QTest::mouseClick(middle, Qt::LeftButton);
    EXPECT_TRUE(manager->max);
    EXPECT_EQ(middle->tooltipText(), QStringLiteral("Restore"));
    QTest::mouseClick(middle, Qt::LeftButton);
    EXPECT_FALSE(manager->max);
    QTest::mouseClick(controls.minimizeButton(), Qt::LeftButton);
    QTest::mouseClick(controls.closeButton(), Qt::LeftButton);
    // The list is compared whole, so it also shows that the two clicks on the middle button added
    // no entry to it.
    EXPECT_EQ(manager->calls, (QStringList{QStringLiteral("minimize"), QStringLiteral("close")}));
    EXPECT_EQ(controls.minimizeButton()->tooltipText(), QStringLiteral("Minimize"));
    EXPECT_EQ(controls.closeButton()->tooltipText(), QStringLiteral("Close"));
}

TEST_F(WindowChrome, ControlsShownOnAMaximizedWindowStartAsRestore)
{
    // Set before the controls exist, so no change is reported to them later; they have to read the
    // state for themselves.
    manager->max = true;
    WindowControls controls;
    controls.show();
    EXPECT_TRUE(controls.maximized());
    EXPECT_EQ(controls.maximizeButton()->tooltipText(), QStringLiteral("Restore"));
}

TEST_F(WindowChrome, OnlyTheCloseButtonTurnsRedUnderThePointer)
{
    WindowControls controls;
    controls.show();
    for (CaptionButton* b : {controls.minimizeButton(), controls.maximizeButton(), controls.closeButton()}) {
        // Checked before the pointer enters, so the colours below come from the enter event and
        // not from the button's resting look.
        EXPECT_EQ(b->fillColor(), QColor(Qt::transparent));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(b, &enter);
        const bool isClose = b == controls.closeButton();
        EXPECT_EQ(b->fillColor(), isClose ? AppColors::windowCloseHover : AppColors::hover);
        EXPECT_EQ(b->glyphColor(), isClose ? AppColors::white : AppColors::muted);
    }
}

TEST_F(WindowChrome, CaptionButtonsAreReachedByTabAndShowTheirFocus)
{
    auto* page = new QWidget;
    auto* pageButton = new AppButton(u"Save", AppButtonVariant::primary, AppButtonSize::md, page);
    pageButton->move(40, 80);
    std::unique_ptr<QWidget> window(windowChromeBuilder(page));
    window->resize(1200, 800);
    window->show();
    // Keyboard focus belongs to the active window, so the walk has to wait until this one is
    // active.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* controls = window->findChild<WindowControls*>();
    ASSERT_NE(controls, nullptr);

    // The walk is given a button of the page, so the caption buttons must be in the same tab order
    // as the page's content.
    const QList<QWidget*> walk = testing_support::tabWalk(pageButton);
    const QList<QWidget*> captions{controls->minimizeButton(), controls->maximizeButton(), controls->closeButton()};
    for (QWidget* caption : captions)
        EXPECT_TRUE(walk.contains(caption)) << testing_support::describeStop(caption).toStdString();
    // The offending stops are joined into one string, so a failure names them; an empty string
    // means that each button shows its focus.
    EXPECT_EQ(testing_support::stopsWithoutFocusLook(captions, pageButton).join(", ").toStdString(), "");
}

TEST_F(WindowChrome, InitSetsUpTheWindowAndLeavesItHidden)
{
    // Turned off first, so that the check after the call proves that the start-up routine turns it
    // on.
    setUseCustomChrome(false);
    screens->all = {{QStringLiteral("main"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0}};
    runSync(initWindowChrome());
    EXPECT_TRUE(useCustomChrome());
    // Shown later, with the root's first frame (start-up).
    EXPECT_EQ(manager->calls, (QStringList{QStringLiteral("init"), QStringLiteral("ready")}));
    const platform::WindowOptions& o = manager->options;
    EXPECT_EQ(o.titleBarStyle, platform::TitleBarStyle::hidden);
    EXPECT_EQ(o.size, QSize(1440, 900));
    // Centred in the available area, not the full screen: (1920 - 1440) / 2 = 240 and (1040 - 900)
    // / 2 = 70.
    EXPECT_EQ(o.position, QPoint(240, 70));
    EXPECT_EQ(o.minimumSize, QSize(1100, 700));
    EXPECT_EQ(o.backgroundColor, QColor(255, 255, 255, 255));
    EXPECT_EQ(o.title, QStringLiteral("Mintora"));
}

TEST_F(WindowChrome, FirstWindowFitsAndIsCentredOnTheScreenItStartsOn)
{
    struct Case {
        const char* name;
        QRect available;
        QRect expected;
    };
    const Case cases[] = {
        {"1366 by 768 with a panel", QRect(0, 0, 1366, 728), QRect(0, 0, 1366, 728)},
        {"1600 by 900 with a top bar", QRect(0, 27, 1600, 873), QRect(80, 27, 1440, 873)},
        {"large", QRect(0, 0, 2560, 1400), QRect(560, 250, 1440, 900)},
        {"second screen", QRect(1920, 0, 1920, 1080), QRect(1920 + 240, 90, 1440, 900)},
        {"smaller than the minimum: filled", QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each side is the smaller of the preferred 1440 by 900 and the available area, and the
        // space left over is halved and added to the area's origin. With 1600 by 873 at y 27 the
        // width stays 1440 and x is 80, while the height is cut to 873 and y stays 27.
        EXPECT_EQ(firstWindowFrame(c.available), c.expected);
    }

    // The window starts on the second screen: that screen's area counts.
    screens->all = {{QStringLiteral("left"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0},
                    {QStringLiteral("right"), QRect(1920, 0, 1366, 768), QRect(1920, 0, 1366, 728), 1.0}};
    // This frame lies wholly on the right screen, whose area is smaller than the preferred size,
    // so the window fills it. The left screen would have given 1440 by 900 at (240, 70).
    manager->frame = QRect(1930, 10, 1280, 720);
    runSync(initWindowChrome());
    EXPECT_EQ(manager->options.size, QSize(1366, 728));
    EXPECT_EQ(manager->options.position, QPoint(1920, 0));
}

TEST_F(WindowChrome, TheWindowFitsTheScreenAtEveryScale)
{
    // The screen's area in logical pixels: a 1920 by 1080 screen at scale 2 is 960 by 540.
    struct Case {
        const char* name;
        platform::Display display;
        // The minimum is cut side by side to the available area, or the window could not shrink to
        // fit the screen: 1100 by 700 in 1280 by 693 becomes 1100 by 693.
        QSize minimum;
        // A null rectangle marks the case in which no position can be worked out.
        QRect frame;
    };
    const Case cases[] = {
        {"1920 by 1080 at scale 1",
         {"main", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0},
         QSize(1100, 700),
         QRect(240, 70, 1440, 900)},
        {"1920 by 1080 at scale 1.5",
         {"main", QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 693), 1.5},
         QSize(1100, 693),
         QRect(0, 0, 1280, 693)},
        {"1920 by 1080 at scale 2",
         {"main", QRect(0, 0, 960, 540), QRect(0, 0, 960, 540), 2.0},
         QSize(960, 540),
         QRect(0, 0, 960, 540)},
        {"unknown screen", {}, QSize(1100, 700), QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screens are replaced and the start-up routine is run again for each case, so the
        // options read below belong to this case.
        screens->all = {c.display};
        runSync(initWindowChrome());
        EXPECT_EQ(manager->options.minimumSize, c.minimum);
        if (c.frame.isNull()) {
            // With no known area the preferred size is kept whole, and the window manager is asked
            // to centre the window instead of being given a position.
            EXPECT_EQ(manager->options.size, QSize(1440, 900));
            EXPECT_TRUE(manager->options.center);
        } else {
            EXPECT_EQ(manager->options.size, c.frame.size());
            EXPECT_EQ(manager->options.position, c.frame.topLeft());
        }
    }
}

TEST_F(WindowChrome, ASideSheetKeepsTheCaptionButtonsCornerFreeAsTheTopBarDoes)
{
    QWidget window;
    window.resize(1200, 800);
    QWidget* root = windowChromeBuilder(new QWidget);
    // The frame becomes a child of the window on the stack, which deletes it. No layout sizes it,
    // so its geometry is set by hand.
    root->setParent(&window);
    root->setGeometry(window.rect());
    window.show();
    openSideSheet(root, [](QWidget*) { return new QLabel(QStringLiteral("Body")); }, u"Bill", 620, {});
    auto* sheet = window.findChild<SideSheet*>();
    ASSERT_NE(sheet, nullptr);
    // The sheet rests at x 1200 - 620 = 580. Its close button is measured only once it is there,
    // since a position taken on the way would prove nothing.
    ASSERT_TRUE(testing_support::spinUntil([&] { return sheet->x() == 1200 - 620; }));
    auto* controls = window.findChild<WindowControls*>();
    ASSERT_NE(controls, nullptr);
    // The two widgets have different parents, so both rectangles are mapped to the window before
    // they are compared.
    const QRect close(sheet->closeButton()->mapTo(&window, QPoint()), sheet->closeButton()->size());
    const QRect captions(controls->mapTo(&window, QPoint()), controls->size());
    // Stricter than the overlap check below: the close button must stay left of the whole reserved
    // column, even at a height the caption buttons do not reach.
    EXPECT_LE(close.right(), 1200 - kWindowControlsInset) << "clear of the caption buttons' column";
    EXPECT_FALSE(close.intersects(captions));
}

}  // namespace
