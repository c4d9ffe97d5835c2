/*
 * Tests the window's top bar inside a small main window with an overlay layer: its geometry,
 * search launcher, breadcrumb, bell and profile menu. The bar receives a section, a user name and
 * a side margin through setState and answers user input with signals or the sign-out callback.
 * Menu choices arrive late, after the menu has closed, so the tests spin until they are delivered.
 * Several cases replace process-wide objects such as the window manager, the notification center
 * or the gate builder, and put them back at the end.
 */
#include "shell/app_top_bar.h"

#include "shell/app_gate_host.h"
#include "shell/sidebar_parts.h"
#include "shell/window_chrome.h"
#include "state/notification_center.h"
#include "support/detached_tasks.h"
#include "support/fake_http_server.h"
#include "support/gtest_printers.h"
#include "support/run_sync.h"
#include "support/scoped_api_client.h"
#include "support/window_manager_fakes.h"
#include "ui/app_icon_button.h"
#include "ui/breadcrumbs.h"
#include "ui/count_badge.h"
#include "ui/interactive.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::FakeResponse;
using testing_support::runSync;
using testing_support::spin;
using testing_support::spinUntil;

namespace {

// A main window with its overlay layer and the top bar along its top.
class TopBarWindow {
public:
    // The layout makes the window the bar's parent, and the stretch below keeps the bar at the top
    // at its own height. The overlay layer has to be installed before a menu is opened, since
    // menuOpen() asks it for open routes.
    explicit TopBarWindow(int width = 1300)
    {
        window.resize(width, 700);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bar);
        column->addStretch(1);
        OverlayLayer::install(&window);
    }

    // Searches from the window and not from the bar, because the menu's panel opens in the overlay
    // layer, outside the bar.
    template <typename T = QWidget>
    T* part(const char* name) const
    {
        return window.findChild<T*>(QString::fromLatin1(name));
    }
    Interactive* menuEntry(const char* value) const
    {
        return window.findChild<Interactive*>(QStringLiteral("profileMenu.") + QString::fromLatin1(value));
    }
    // Asks for the entries in a fixed order, so the result tells which ones exist, not how they
    // are arranged on screen. With the menu closed and gone the list is empty.
    QStringList menuValues() const
    {
        QStringList values;
        for (const char* value : {"settings", "help", "legal", "signout"}) {
            if (menuEntry(value))
                values << QString::fromLatin1(value);
        }
        return values;
    }
    bool menuOpen() const { return OverlayLayer::of(&window)->hasOpenRoute(); }
    // The fatal check leaves only this helper, so a test whose menu did not open still runs its
    // next line.
    void openMenu()
    {
        QTest::mouseClick(part("profileMenu"), Qt::LeftButton);
        ASSERT_TRUE(menuOpen());
    }
    // Chooses an entry and lets the closed menu hand its choice over.
    void choose(const char* value)
    {
        QTest::mouseClick(menuEntry(value), Qt::LeftButton);
        // Waits for the route to close and also for the entry to be destroyed, so that the next
        // opening cannot find a leftover entry of the old menu.
        ASSERT_TRUE(spinUntil([&] { return !menuOpen() && !menuEntry(value); }, 2s));
        QCoreApplication::processEvents();  // the choice the closed menu posted
    }

    QWidget window;
    // A plain pointer is enough: the constructor adds the bar to the window's layout, and the
    // window then deletes it as its child.
    AppTopBar* bar = new AppTopBar;
};

// Reads the first argument of the recorded call. The index must be below the spy's count, so
// callers assert the count first.
Section sectionAt(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).value<Section>();
}

}  // namespace

// Compares the bar under the custom frame with the bar under the native one. The chrome flag and
// the window manager are process-wide, so each half builds a new window after the switch, and both
// are reset by the end.
TEST(TopBar, KeepsRoomForTheCaptionButtonsAndDragsTheWindowWhileTheFrameIsCustom)
{
    // The fake counts drags and remembers whether the window was maximised, so nothing depends on
    // the desktop the test runs on.
    auto manager = std::make_shared<FakeWindowManager>();
    platform::setWindowManager(manager);
    setUseCustomChrome(true);
    {
        TopBarWindow frame(1300);
        frame.bar->setState(Section::customers, QStringLiteral("Ravi Sharma"), 18);
        frame.window.show();
        // Lets the layout settle, since the positions read below are only final after that.
        QApplication::processEvents();
        ASSERT_EQ(frame.bar->width(), 1300);
        EXPECT_EQ(frame.bar->height(), 60);
        // The account button ends where the free strip for the caption buttons begins.
        auto* profile = frame.part("profileMenu");
        // QRect::right() is the last pixel inside, so one is added to get the edge: 1300 - 158 =
        // 1142. On this side the strip for the caption buttons replaces the margin of 18, which
        // still applies on the left.
        EXPECT_EQ(profile->geometry().right() + 1, 1300 - 158);
        EXPECT_EQ(frame.part("topBarCrumbs")->mapTo(frame.bar, QPoint()).x(), 18);
        // The launcher takes the free width up to its maximum.
        EXPECT_EQ(frame.part("searchLauncher")->width(), 300);

        // The bar is the window's handle: a drag on what takes no press itself moves the window,
        // a drag that starts on a control does not, and a double-click maximises.
        const auto dragOn = [](QWidget* w, QPoint from) {
            // Moves in two steps of 30 px, far enough to count as a drag and not as a click with a
            // slight slip.
            QTest::mousePress(w, Qt::LeftButton, {}, from);
            QTest::mouseMove(w, from + QPoint(30, 0));
            QTest::mouseMove(w, from + QPoint(60, 0));
            QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(60, 0));
        };
        dragOn(frame.part("topBarStatus"), QPoint(5, 5));
        EXPECT_EQ(manager->drags, 1);
        dragOn(frame.part("topBarBell"), QPoint(5, 5));
        dragOn(frame.part("searchLauncher"), QPoint(5, 5));
        // The count is still 1 from the status badge, so neither the bell nor the launcher started
        // a drag.
        EXPECT_EQ(manager->drags, 1);
        QTest::mouseDClick(frame.bar, Qt::LeftButton, {}, QPoint(400, 30));
        EXPECT_TRUE(manager->isMaximized());
    }
    setUseCustomChrome(false);
    {
        TopBarWindow frame(1300);
        frame.bar->setState(Section::customers, QStringLiteral("Ravi Sharma"), 28);
        frame.window.show();
        QApplication::processEvents();
        // With the native frame no strip is reserved, and the given margin of 28 holds on both
        // sides: the button ends at 1300 - 28 = 1272.
        EXPECT_EQ(frame.part("profileMenu")->geometry().right() + 1, 1300 - 28);
        EXPECT_EQ(frame.part("topBarCrumbs")->mapTo(frame.bar, QPoint()).x(), 28);
    }
    platform::setWindowManager(nullptr);
}

// Tests the threshold first on the launcher alone, then through a window narrow enough to squeeze
// it.
TEST(TopBar, SearchLauncherBelow140ShowsOnlyItsIcon)
{
    TopBarWindow frame;
    frame.bar->setState(Section::dashboard, QStringLiteral("Ravi"), 28);
    frame.window.show();
    QWidget* launcher = frame.part("searchLauncher");
    ASSERT_NE(launcher, nullptr);
    auto* hint = launcher->findChild<Tr*>(QStringLiteral("searchLauncherHint"));
    auto* keys = launcher->findChild<QWidget*>(QStringLiteral("searchLauncherKeys"));
    ASSERT_TRUE(hint && keys);
    EXPECT_EQ(hint->english(), QStringLiteral("Search parties, bills, products..."));
    EXPECT_EQ(keys->accessibleName(), QStringLiteral("Ctrl K"));

    // The pair 140 and 139 pins the limit: at 140 the hint and the key caps still show, one pixel
    // less hides both.
    const struct {
        int width;
        bool hint;
    } cases[] = {{300, true}, {140, true}, {139, false}, {36, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Resized directly and not through the bar's layout, so that the exact width can be set.
        launcher->resize(c.width, launcher->height());
        EXPECT_EQ(hint->isVisibleTo(launcher), c.hint);
        EXPECT_EQ(keys->isVisibleTo(launcher), c.hint);
        // The key caps must stay clear of the right edge: at width 140 their last pixel may be at
        // 130 at most.
        if (c.hint)
            EXPECT_LE(keys->geometry().right(), c.width - 10);
    }

    // Squeezed by a narrow window, the launcher gives up its hint instead of pushing the bar's
    // controls out.
    frame.window.resize(680, 700);
    QApplication::processEvents();
    EXPECT_LT(launcher->width(), 140);
    EXPECT_FALSE(hint->isVisibleTo(launcher));
    // At this width the account button must still end by 680 - 28 = 652, so it is the launcher
    // that gives way.
    EXPECT_LE(frame.part("profileMenu")->geometry().right() + 1, 680 - 28);
}

// Follows the breadcrumb through a click and through section changes, including when it is rebuilt
// and when it is left alone.
TEST(TopBar, BreadcrumbOfTheSectionAndTheFirstCrumbOpensTheDashboard)
{
    TopBarWindow frame;
    frame.bar->setState(Section::customers, QStringLiteral("Ravi"), 28);
    frame.window.show();
    QSignalSpy selected(frame.bar, &AppTopBar::sectionSelected);
    auto* crumbs = frame.part<Breadcrumbs>("topBarCrumbs");
    ASSERT_NE(crumbs, nullptr);
    EXPECT_EQ(frame.bar->breadcrumb(), (QStringList{"Mintora", "Khata", "Customers"}));
    EXPECT_EQ(crumbs->itemCount(), 3);
    // The first translated label found in the breadcrumb is the current page, the last of the
    // three crumbs.
    EXPECT_EQ(crumbs->findChild<Tr*>()->english(), QStringLiteral("Customers"));

    // Crumbs count from 0, so this is the middle one. The click must leave the spy empty.
    QTest::mouseClick(crumbs->pressableItem(1), Qt::LeftButton);  // the group leads nowhere
    EXPECT_EQ(selected.count(), 0);
    // The workspace answers a selection by handing the bar its new section at once.
    QObject::connect(frame.bar, &AppTopBar::sectionSelected, frame.bar,
                     [&](Section section) { frame.bar->setState(section, QStringLiteral("Ravi"), 28); });
    // The handler connected above changes the section while this click is still being delivered,
    // so the bar replaces its breadcrumb during one of that breadcrumb's own events and must not
    // delete it on the spot.
    QTest::mouseClick(crumbs->pressableItem(0), Qt::LeftButton);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(sectionAt(selected, 0), Section::dashboard);
    EXPECT_EQ(frame.bar->breadcrumb(), (QStringList{"Mintora", "Overview", "Dashboard"}));

    // Another section replaces the breadcrumb; the same section again keeps it.
    frame.bar->setState(Section::bills, QStringLiteral("Ravi"), 28);
    EXPECT_EQ(frame.bar->breadcrumb(), (QStringList{"Mintora", "Billing", "Bills & invoices"}));
    // Delivers the pending deleteLater() calls. Until then the replaced breadcrumb may still be a
    // child with the same object name, and the lookup below could return it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* bills = frame.part<Breadcrumbs>("topBarCrumbs");
    EXPECT_EQ(bills->findChild<Tr*>()->english(), QStringLiteral("Bills & invoices"));
    frame.bar->setState(Section::bills, QStringLiteral("Ravi"), 28);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The same pointer as before shows that an unchanged section does not rebuild the breadcrumb,
    // and the next check shows that no old one was left behind.
    EXPECT_EQ(frame.part<Breadcrumbs>("topBarCrumbs"), bills);
    EXPECT_EQ(frame.window.findChildren<Breadcrumbs*>().size(), 1);
}

// Runs the bell against a real notification center with scripted replies, then presses each
// control and compares the order of the reported sections.
TEST(TopBar, ControlsOpenTheirSectionsAndTheBellFollowsTheUnreadCount)
{
    testing_support::FakeHttpServer server;
    testing_support::ScopedApiClient api(server);
    api.signIn();
    server.on("GET", QStringLiteral("/api/app/notifications/stream"), FakeResponse::stream({}, true));
    auto center = NotificationCenter::create({10s, 10s, 10s});
    NotificationCenter::setInstance(center);
    // Replaces the scripted list and refreshes. All notices here are unread, so the length of the
    // list is the count the bell should follow.
    const auto setUnread = [&](int unread) {
        QJsonArray notices;
        for (int i = 0; i < unread; ++i)
            notices.append(QJsonObject{{"_id", QStringLiteral("n%1").arg(i)}, {"isRead", false}});
        server.on("GET", QStringLiteral("/api/app/notifications"),
                  FakeResponse::ok(QJsonObject{{"notifications", notices}}));
        runSync(center->refresh());
    };
    {
        // The block ends the window's life before the center is stopped and uninstalled below.
        TopBarWindow frame;
        frame.bar->setState(Section::notifications, QStringLiteral("Ravi"), 28);
        frame.window.show();
        auto* bell = frame.part<AppIconButton>("topBarBell");
        auto* help = frame.part<AppIconButton>("topBarHelp");
        ASSERT_TRUE(bell && help);
        EXPECT_EQ(bell->fillColor(), AppColors::brandSoft);  // drawn active on its own section
        EXPECT_EQ(help->fillColor(), QColor(Qt::transparent));
        EXPECT_EQ(frame.part<StatusBadge>("topBarStatus")->shownText(), QStringLiteral("Connected"));
        EXPECT_EQ(frame.part<StatusBadge>("topBarStatus")->tone(), BadgeTone::brand);

        // The bell has little room, so 12 becomes 9+, while 0 gives an empty text, also after a
        // number has been shown.
        const struct {
            int unread;
            const char* text;
        } counts[] = {{0, ""}, {3, "3"}, {12, "9+"}, {0, ""}};
        for (const auto& c : counts) {
            SCOPED_TRACE(c.unread);
            setUnread(c.unread);
            EXPECT_EQ(bell->badge()->text(), QString::fromLatin1(c.text));
        }

        // Moving to another section must clear the bell's active fill as well as set the one on
        // the help button.
        frame.bar->setState(Section::help, QStringLiteral("Ravi"), 28);
        EXPECT_EQ(bell->fillColor(), QColor(Qt::transparent));
        EXPECT_EQ(help->fillColor(), AppColors::brandSoft);

        QSignalSpy selected(frame.bar, &AppTopBar::sectionSelected);
        QTest::mouseClick(frame.part("searchLauncher"), Qt::LeftButton);
        QTest::mouseClick(bell, Qt::LeftButton);
        QTest::mouseClick(help, Qt::LeftButton);
        frame.part("searchLauncher")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(frame.part("searchLauncher"), Qt::Key_Return);
        // Three mouse clicks and one Return on the focused launcher; the launcher therefore
        // appears twice, at index 0 and index 3.
        ASSERT_EQ(selected.count(), 4);
        EXPECT_EQ(sectionAt(selected, 0), Section::search);
        EXPECT_EQ(sectionAt(selected, 1), Section::notifications);
        EXPECT_EQ(sectionAt(selected, 2), Section::help);
        EXPECT_EQ(sectionAt(selected, 3), Section::search);
    }
    center->stop();
    NotificationCenter::setInstance(nullptr);
}

// Opens the menu three times on the same bar: without a gate, with a gate and a callback, and with
// a gate but no callback. Sign-out may appear only in the second case.
TEST(TopBar, ProfileMenuOffersSignOutOnlyWithTheGateAndACallback)
{
    // The builder is reached by reference and shared by the whole process, so it is copied here
    // and written back at the end.
    const AuthGateBuilder saved = authGateBuilder();
    authGateBuilder() = nullptr;
    TopBarWindow frame;
    frame.bar->setState(Section::dashboard, QStringLiteral("Ravi Sharma"), 28);
    frame.window.show();
    int signOuts = 0;
    // The callback is set although no gate exists yet, so the first menu shows that a callback
    // alone is not enough.
    frame.bar->setSignOut([&] { ++signOuts; });

    // No gate installed: the three places to go, and no way to sign out.
    frame.openMenu();
    EXPECT_EQ(frame.menuValues(), (QStringList{"settings", "help", "legal"}));
    EXPECT_EQ(frame.part("profileMenuSignOutDivider"), nullptr);
    EXPECT_EQ(frame.part<sidebar_detail::NameLabel>("profileMenuName")->text(), QStringLiteral("Ravi Sharma"));
    // The menu opens 44 px below the button's top.
    EXPECT_EQ(frame.part("profileMenuPanel")->mapTo(&frame.window, QPoint()).y(),
              frame.part("profileMenu")->mapTo(&frame.window, QPoint()).y() + 44);
    QTest::keyClick(frame.part("profileMenuPanel"), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !frame.menuOpen(); }, 2s));

    // The menu needs only the presence of a builder, so a plain widget will do. It is installed
    // after the bar was built, which shows that the entries are decided anew at each opening.
    authGateBuilder() = [](QWidget* parent, AppSession&) { return new QWidget(parent); };
    frame.openMenu();
    EXPECT_EQ(frame.menuValues(), (QStringList{"settings", "help", "legal", "signout"}));
    EXPECT_NE(frame.part("profileMenuSignOutDivider"), nullptr);
    frame.choose("signout");
    // Sign-out runs through the callback, once, after the menu has closed and handed its choice
    // over.
    EXPECT_TRUE(spinUntil([&] { return signOuts == 1; }, 2s));

    // A gate without a sign-out to call offers none.
    frame.bar->setSignOut(nullptr);
    frame.openMenu();
    EXPECT_EQ(frame.menuValues(), (QStringList{"settings", "help", "legal"}));
    QTest::keyClick(frame.part("profileMenuPanel"), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !frame.menuOpen(); }, 2s));
    authGateBuilder() = saved;
}

// Covers the three ways a menu can end: a clicked entry, a click outside and a choice by keyboard.
TEST(TopBar, ProfileMenuEntriesOpenTheirSectionsAndDismissingDoesNothing)
{
    TopBarWindow frame;
    frame.bar->setState(Section::dashboard, QStringLiteral("Ravi Sharma"), 28);
    frame.window.show();
    QSignalSpy selected(frame.bar, &AppTopBar::sectionSelected);

    const struct {
        const char* value;
        Section section;
    } entries[] = {{"settings", Section::settings}, {"help", Section::help}, {"legal", Section::legal}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.value);
        frame.openMenu();
        frame.choose(e.value);
        // The choice is handed over once the menu has finished closing.
        ASSERT_TRUE(spinUntil([&] { return selected.count() == 1; }, 2s));
        EXPECT_EQ(sectionAt(selected, 0), e.section);
        // Emptied after each round, so that a count of 1 means this round's choice and not an
        // earlier one.
        selected.clear();
    }

    // A click outside the menu closes it and chooses nothing.
    const int running = detachedTasksRunning();
    frame.openMenu();
    // The guarded pointer turns null once the route is destroyed, which the test uses below to
    // tell a finished close from one still under way. An empty list gives null too, hence the
    // check that follows.
    QPointer<OverlayRoute> route = OverlayLayer::of(&frame.window)->openRoutes().value(0);
    ASSERT_NE(route, nullptr);
    // Clicks the route itself at a point well to the left of the menu, which hangs below the
    // account button at the right.
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(200, 400));
    ASSERT_TRUE(spinUntil([&] { return !frame.menuOpen(); }, 2s));
    // The menu has finished closing and its task has taken the outcome: a choice would have been
    // handed over by now.
    ASSERT_TRUE(spinUntil([&] { return route.isNull(); }, 2s));
    // The number of running tasks was taken before the menu opened, so returning to it means the
    // menu's task has ended and no late choice can follow.
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_EQ(selected.count(), 0);

    // The keyboard walks the entries and Enter chooses.
    frame.openMenu();
    QWidget* panel = frame.part("profileMenuPanel");
    // One step down chooses help, the second entry, so the walk starts from settings. Return goes
    // to whichever widget holds the focus by then, not to the panel.
    QTest::keyClick(panel, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return selected.count() == 1; }, 2s));
    EXPECT_EQ(sectionAt(selected, 0), Section::help);
}
