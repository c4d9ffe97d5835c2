/*
 * Drives the navigation sidebar by handing it state structs and checks what it then shows and
 * reports: widths, labels, tooltips, the unread count, language and scrolling. Child widgets are
 * looked up by object name, and visibility is judged relative to the sidebar, so several cases
 * never show a window. Unread counts travel the real path, from a scripted HTTP reply through the
 * notification center to the badge. Clicks and keys are observed as signals, and the test itself
 * plays the workspace that answers them with a new state. Widths and scroll positions that may
 * still be moving are awaited with a time limit.
 */
#include "shell/app_sidebar.h"

#include "i18n/i18n.h"
#include "shell/nav_items.h"
#include "shell/sidebar_parts.h"
#include "state/notification_center.h"
#include "support/fake_http_server.h"
#include "support/gtest_printers.h"
#include "support/run_sync.h"
#include "support/scoped_api_client.h"
#include "ui/app_icon_button.h"
#include "ui/avatar_initials.h"
#include "ui/interactive.h"
#include "ui/plain_text.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::FakeResponse;
using testing_support::runSync;
using testing_support::spinUntil;

namespace {

const QString kNotices = QStringLiteral("/api/app/notifications");

// Fixes both names so that a case varies only what it is about. Compact is the third parameter
// here but the last field of the state, after the two names.
AppSidebarState stateOf(Section section, bool collapsed = false, bool compact = false)
{
    return {section, collapsed, QStringLiteral("Sharma Kirana Store"), QStringLiteral("Ravi Sharma"), compact};
}

// A process-wide notification center whose unread count the test sets through a scripted service.
class UnreadNotices {
public:
    // The session and the stream route are in place before the center becomes the process-wide
    // instance, so whatever picks it up from there finds both ready.
    UnreadNotices()
    {
        api.signIn();
        server.on("GET", QStringLiteral("/api/app/notifications/stream"), FakeResponse::stream({}, true));
        NotificationCenter::setInstance(center);
    }
    // Runs while the members are still alive, so the center is stopped before the API client and
    // the server it talks to are destroyed.
    ~UnreadNotices()
    {
        center->stop();
        NotificationCenter::setInstance(nullptr);
    }

    // Scripts the list reply, refreshes the center and confirms the count before the test looks at
    // a widget. A fatal assertion returns from this method only, and the calling test carries on.
    void set(int unread)
    {
        QJsonArray notices;
        // Two read notices follow the unread ones, so the list length never equals the count. For
        // set(3) the list is n0 to n4, with n3 and n4 read; counting entries instead of unread
        // ones would give 5.
        for (int i = 0; i < unread + 2; ++i)
            notices.append(
                QJsonObject{{"_id", QStringLiteral("n%1").arg(i)}, {"title", "Paid"}, {"isRead", i >= unread}});
        server.on("GET", kNotices, FakeResponse::ok(QJsonObject{{"notifications", notices}}));
        runSync(center->refresh());
        ASSERT_EQ(center->unreadCount(), unread);
    }

    // The order matters: the client is built on the server, and members are destroyed in reverse,
    // which releases the center first and the server last.
    testing_support::FakeHttpServer server;
    testing_support::ScopedApiClient api{server};
    std::shared_ptr<NotificationCenter> center = NotificationCenter::create({10s, 10s, 10s});
};

class Sidebar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The notices member was constructed with the fixture, so the center is already installed
        // when the sidebar is built.
        sidebar = std::make_unique<AppSidebar>();
        // Sets only the height and keeps the width the sidebar gave itself.
        sidebar->resize(sidebar->width(), 900);
    }

    // Null when no tile has that name. The two helpers below use the result without a check, so
    // they need a section that has a tile.
    Interactive* tile(Section section) const
    {
        return sidebar->findChild<Interactive*>(QStringLiteral("navTile.") + sectionSlug(section));
    }
    Tr* tileLabel(Section section) const { return tile(section)->findChild<Tr*>(); }
    StatusBadge* notificationsBadge() const
    {
        return tile(Section::notifications)->findChild<StatusBadge*>(QStringLiteral("navTileBadge"));
    }
    // Both the type and the object name must match, otherwise the result is null; shown() then
    // counts that as not shown.
    template <typename T = QWidget>
    T* part(const char* name) const
    {
        return sidebar->findChild<T*>(QString::fromLatin1(name));
    }
    // Shown as far as the sidebar goes (the test window may stay hidden).
    bool shown(const QWidget* widget) const { return widget && widget->isVisibleTo(sidebar.get()); }

    // Keeps the order in which the children are found, so comparing with a list checks the
    // sequence of the groups as well as their text.
    QStringList shownGroupLabels() const
    {
        QStringList labels;
        for (QLabel* label : sidebar->findChildren<QLabel*>(QStringLiteral("navGroupLabel"))) {
            if (shown(label))
                labels << label->text();
        }
        return labels;
    }
    // Counts visible dividers, not existing ones, since a hidden divider may well be present in
    // the full column.
    int shownDividers() const
    {
        int count = 0;
        for (QWidget* divider : sidebar->findChildren<QWidget*>(QStringLiteral("navGroupDivider")))
            count += shown(divider) ? 1 : 0;
        return count;
    }

    // Declared before the sidebar so that it outlives it: the sidebar is destroyed first, and only
    // then is the center stopped and uninstalled.
    UnreadNotices notices;
    std::unique_ptr<AppSidebar> sidebar;
};

}  // namespace

// Covers the four width combinations on sidebars that are never shown, where the width applies at
// once, then the eased change on a visible one.
TEST_F(Sidebar, WidthsFollowCollapseAndCompactAndChangesEase)
{
    // Collapse wins over compact: the rail is 64 wide either way, while compact narrows the full
    // column from 244 to 216.
    const struct {
        bool collapsed;
        bool compact;
        int width;
    } cases[] = {{false, false, 244}, {false, true, 216}, {true, false, 64}, {true, true, 64}};
    for (const auto& c : cases) {
        AppSidebar fresh;
        fresh.setState(stateOf(Section::dashboard, c.collapsed, c.compact));
        EXPECT_EQ(fresh.width(), c.width) << c.collapsed << c.compact;
        // Asks for another section than the widget has, which shows that the computed width
        // depends on collapse and compact alone.
        EXPECT_EQ(AppSidebar::widthFor(stateOf(Section::ledger, c.collapsed, c.compact)), c.width);
    }

    // Applied before show(), so the visible sidebar starts at its full 244 and the next change has
    // a distance to ease over.
    sidebar->setState(stateOf(Section::dashboard));
    sidebar->show();
    sidebar->setState(stateOf(Section::dashboard, true));
    // The width eases towards the rail rather than jumping.
    EXPECT_EQ(sidebar->width(), 244);
    ASSERT_TRUE(spinUntil([&] { return sidebar->width() == 64; }, 2s));
    // The same state again (every layout hands it over) starts nothing new.
    sidebar->setState(stateOf(Section::dashboard, true));
    EXPECT_EQ(sidebar->width(), 64);

    // Leaving the rail straight into compact must end at 216, not at the wide column's 244.
    sidebar->setState(stateOf(Section::dashboard, false, true));
    ASSERT_TRUE(spinUntil([&] { return sidebar->width() == 216; }, 2s));
    EXPECT_EQ(sidebar->state().compact, true);
}

// Sets the count before the state and then walks the shared list of entries, so an entry added to
// that list is checked without a change here.
TEST_F(Sidebar, ExpandedShowsGroupLabelsTileLabelsAndTheNames)
{
    notices.set(3);
    sidebar->setState(stateOf(Section::customers));
    EXPECT_EQ(shownGroupLabels(), (QStringList{"OVERVIEW", "KHATA", "BILLING", "BUSINESS", "ACCOUNT"}));
    EXPECT_EQ(shownDividers(), 0);
    for (const NavItem& item : kNavItems) {
        SCOPED_TRACE(item.label);
        ASSERT_NE(tile(item.section), nullptr);
        EXPECT_TRUE(shown(tileLabel(item.section)));
        // Compares the untranslated source text, so the check does not depend on the language in
        // use.
        EXPECT_EQ(tileLabel(item.section)->english(), item.labelText());
        // A tooltip would only repeat the label that is already visible; the rail is where tiles
        // carry one.
        EXPECT_TRUE(tile(item.section)->toolTip().isEmpty());
    }
    // Only the section shown is drawn active.
    EXPECT_EQ(tileLabel(Section::customers)->textStyle()->color, AppColors::brand);
    EXPECT_EQ(tileLabel(Section::suppliers)->textStyle()->color, AppColors::ink);
    EXPECT_TRUE(shown(notificationsBadge()));
    EXPECT_EQ(notificationsBadge()->shownText(), QStringLiteral("3"));

    ASSERT_NE(part<sidebar_detail::LogoMark>("sidebarLogo"), nullptr);
    EXPECT_TRUE(part<sidebar_detail::LogoMark>("sidebarLogo")->hasImage());
    EXPECT_TRUE(shown(part("sidebarCollapse")));
    EXPECT_FALSE(shown(part("sidebarExpand")));
    EXPECT_EQ(part<sidebar_detail::NameLabel>("sidebarBusinessName")->text(), QStringLiteral("Sharma Kirana Store"));
    EXPECT_EQ(part<sidebar_detail::NameLabel>("sidebarUserName")->text(), QStringLiteral("Ravi Sharma"));
    // The initials come from the business name, first and last word: Sharma Kirana Store gives SS,
    // whereas the user Ravi Sharma would give RS.
    EXPECT_EQ(part<AvatarInitials>("sidebarAvatar")->initials(), QStringLiteral("SS"));

    // A new section moves the highlight in place: the tiles stay the same widgets.
    Interactive* before = tile(Section::suppliers);
    sidebar->setState(stateOf(Section::suppliers));
    // Comparing pointers proves the tile was restyled and not rebuilt, so focus and pointers held
    // to it survive a change of section.
    EXPECT_EQ(tile(Section::suppliers), before);
    EXPECT_EQ(tileLabel(Section::suppliers)->textStyle()->color, AppColors::brand);
    EXPECT_EQ(tileLabel(Section::customers)->textStyle()->color, AppColors::ink);
}

// Folds the sidebar, lets the count change meanwhile and unfolds it again, to show that folding
// hides parts without losing what they should display.
TEST_F(Sidebar, CollapsedRailHasDividersTooltipsNoCountAndTheExpandButton)
{
    notices.set(3);
    sidebar->setState(stateOf(Section::dashboard, true));
    EXPECT_TRUE(shownGroupLabels().isEmpty());
    // One divider for each of the five groups, standing in for the labels that are hidden here.
    EXPECT_EQ(shownDividers(), 5);
    for (const NavItem& item : kNavItems) {
        SCOPED_TRACE(item.label);
        EXPECT_FALSE(shown(tileLabel(item.section)));
        // The expected text goes through the same helper as the tooltip, because the helper
        // escapes markup and its result need not equal the bare label.
        EXPECT_EQ(tile(item.section)->toolTip(), kit::plainToolTip(item.labelText()));
    }
    EXPECT_FALSE(shown(notificationsBadge()));
    // A notice arriving while collapsed still shows no count on the rail.
    notices.set(5);
    EXPECT_FALSE(shown(notificationsBadge()));

    EXPECT_FALSE(shown(part("sidebarCollapse")));
    EXPECT_FALSE(shown(part("sidebarBusinessName")));
    ASSERT_TRUE(shown(part("sidebarExpand")));
    // The rail has an avatar of its own, under another object name than the one in the full
    // column. With the business name hidden, its tooltip is where that name can still be read.
    auto* railAvatar = part<AvatarInitials>("sidebarRailAvatar");
    ASSERT_TRUE(shown(railAvatar));
    EXPECT_EQ(railAvatar->toolTip(), kit::plainToolTip(QStringLiteral("Sharma Kirana Store")));

    // Expanding again brings everything back, the count included.
    sidebar->setState(stateOf(Section::dashboard, false));
    EXPECT_EQ(shownGroupLabels().size(), 5);
    EXPECT_EQ(shownDividers(), 0);
    EXPECT_TRUE(tile(Section::ledger)->toolTip().isEmpty());
    EXPECT_TRUE(shown(notificationsBadge()));
    // The text is 5, not the 3 from before folding: the badge follows the center even while it is
    // hidden.
    EXPECT_EQ(notificationsBadge()->shownText(), QStringLiteral("5"));
}

// Runs the counts on one sidebar in sequence, so each step also tests the change from the step
// before.
TEST_F(Sidebar, NotificationsCountShowsInFullAndHidesAtZero)
{
    sidebar->setState(stateOf(Section::dashboard));
    // Zero comes first and last: the badge must start hidden and must also hide again after it has
    // shown a number. Twelve is written out, unlike on the top bar's bell, which shortens it to
    // 9+.
    const struct {
        int unread;
        bool shown;
        const char* text;
    } cases[] = {{0, false, ""}, {3, true, "3"}, {12, true, "12"}, {0, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unread);
        notices.set(c.unread);
        EXPECT_EQ(shown(notificationsBadge()), c.shown);
        if (c.shown) {
            EXPECT_EQ(notificationsBadge()->shownText(), QString::fromLatin1(c.text));
            EXPECT_EQ(notificationsBadge()->tone(), BadgeTone::danger);
            EXPECT_FALSE(notificationsBadge()->showsDot());
        }
    }
    // No other entry carries a count.
    EXPECT_EQ(sidebar->findChildren<StatusBadge*>().size(), 1);
}

// Checks that mouse, Space and Return on a tile, and both toggle buttons, arrive as signals with
// the right section and in the right order.
TEST_F(Sidebar, TilesAndToggleButtonsReportTheirActions)
{
    sidebar->setState(stateOf(Section::dashboard));
    sidebar->show();
    QSignalSpy selected(sidebar.get(), &AppSidebar::sectionSelected);
    QSignalSpy toggled(sidebar.get(), &AppSidebar::toggleRequested);

    QTest::mouseClick(tile(Section::customers), Qt::LeftButton);
    tile(Section::legal)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tile(Section::legal), Qt::Key_Space);
    QTest::keyClick(tile(Section::importContacts), Qt::Key_Return);
    // Fatal, because the lines below index the recorded calls and would run past the end if one
    // were absent.
    ASSERT_EQ(selected.count(), 3);
    EXPECT_EQ(selected.at(0).at(0).value<Section>(), Section::customers);
    EXPECT_EQ(selected.at(1).at(0).value<Section>(), Section::legal);
    EXPECT_EQ(selected.at(2).at(0).value<Section>(), Section::importContacts);
    // The sidebar only reports: the workspace decides what is shown.
    EXPECT_EQ(sidebar->state().section, Section::dashboard);

    QTest::mouseClick(part("sidebarCollapse"), Qt::LeftButton);
    EXPECT_EQ(toggled.count(), 1);
    // The collapse click only asked for the change. The test answers as the workspace would, and
    // the expand button becomes usable with this state.
    sidebar->setState(stateOf(Section::dashboard, true));
    QTest::mouseClick(tile(Section::reports), Qt::LeftButton);
    QTest::mouseClick(part("sidebarExpand"), Qt::LeftButton);
    EXPECT_EQ(toggled.count(), 2);
    // The spy was not cleared, so this is the three earlier selections plus the one made on the
    // rail, which sits at index 3.
    ASSERT_EQ(selected.count(), 4);
    EXPECT_EQ(selected.at(3).at(0).value<Section>(), Section::reports);
}

// Changes the language on a living sidebar and uses names that would visibly change if they were
// translated or rendered as rich text.
TEST_F(Sidebar, LabelsFollowTheLanguageAndNamesStayAsTyped)
{
    I18n i18n;
    I18n::setInstance(&i18n);
    {
        // Built after the translator is installed and, through the enclosing block, destroyed
        // before the translator is taken away again.
        AppSidebar hindi;
        // The names are chosen to give a mistake away: one carries markup, and the other, Account,
        // is also the word of a navigation group, so translating it would show.
        hindi.setState(
            {Section::dashboard, false, QStringLiteral("<b>Settings</b>"), QStringLiteral("Account"), false});
        // Set after the state, so the labels already exist in English and have to follow the
        // change by themselves.
        i18n.setCode(QStringLiteral("hi"));
        QStringList labels;
        for (QLabel* label : hindi.findChildren<QLabel*>(QStringLiteral("navGroupLabel")))
            labels << label->text();
        // Index 1 is the second group, Khata. The next check rules out the English capitals, which
        // a lookup that translated nothing might otherwise let through.
        EXPECT_EQ(labels.value(1), i18n.tr(QStringLiteral("Khata")));
        EXPECT_NE(labels.value(1), QStringLiteral("KHATA"));
        auto* ledger = hindi.findChild<Interactive*>(QStringLiteral("navTile.ledger"));
        EXPECT_EQ(ledger->findChild<Tr*>()->text(), i18n.tr(QStringLiteral("Ledger")));
        // Names from outside are neither translated nor read as markup.
        EXPECT_EQ(hindi.findChild<sidebar_detail::NameLabel*>(QStringLiteral("sidebarBusinessName"))->text(),
                  QStringLiteral("<b>Settings</b>"));
        EXPECT_EQ(hindi.findChild<sidebar_detail::NameLabel*>(QStringLiteral("sidebarUserName"))->text(),
                  QStringLiteral("Account"));
        // Qt may render a tooltip as rich text, so on the rail the same name has to arrive
        // escaped, whereas the plain label above keeps its raw characters.
        hindi.setState({Section::dashboard, true, QStringLiteral("<b>Settings</b>"), QStringLiteral("Account"), false});
        EXPECT_TRUE(hindi.findChild<AvatarInitials*>(QStringLiteral("sidebarRailAvatar"))
                        ->toolTip()
                        .contains(QStringLiteral("&lt;b&gt;Settings&lt;/b&gt;")));
    }
    I18n::setInstance(nullptr);
}

// Makes the sidebar too short for its entries and moves between the far end and the top, unfolded
// and folded.
TEST_F(Sidebar, TheActiveEntryIsAlwaysInSightAndTheRailShowsThatItScrolls)
{
    // Shorter than the list, as at 1440 x 900 and below.
    sidebar->resize(sidebar->width(), 560);
    sidebar->show();
    auto* scroll = part<QScrollArea>("sidebarScroll");
    ASSERT_NE(scroll, nullptr);
    // Maps the tile into the viewport's coordinates and requires all of it to lie inside, so a
    // tile cut off at the edge counts as out of sight.
    const auto inSight = [&](Section section) {
        const QRect rect(tile(section)->mapTo(scroll->viewport(), QPoint(0, 0)), tile(section)->size());
        return scroll->viewport()->rect().contains(rect);
    };
    // Guards the premise: if the whole list fitted, the checks below would pass without any
    // scrolling.
    ASSERT_FALSE(inSight(Section::legal)) << "the list must be longer than the sidebar for this test";

    // A section opened from elsewhere (a shortcut, a link), in the full column and on the rail.
    for (bool collapsed : {false, true}) {
        SCOPED_TRACE(collapsed ? "rail" : "full");
        sidebar->setState(stateOf(Section::legal, collapsed));
        EXPECT_TRUE(spinUntil([&] { return inSight(Section::legal); }, 2s));
        EXPECT_TRUE(shown(part("sidebarFadeTop"))) << "entries above are hidden";
        sidebar->setState(stateOf(Section::dashboard, collapsed));
        EXPECT_TRUE(spinUntil([&] { return inSight(Section::dashboard); }, 2s));
        // Dashboard sits at the start of the list, so nothing is hidden above it and only the
        // lower fade remains.
        EXPECT_FALSE(shown(part("sidebarFadeTop")));
        EXPECT_TRUE(shown(part("sidebarFadeBottom"))) << "the rail has no scroll bar: the fade shows there is more";
    }
    // Folding the rail keeps the active entry in sight too.
    sidebar->setState(stateOf(Section::help, false));
    ASSERT_TRUE(spinUntil([&] { return inSight(Section::help); }, 2s));
    // Folding swaps group labels for dividers, which can shift the tiles, so a scroll offset that
    // suited the full column need not suit the rail.
    sidebar->setState(stateOf(Section::help, true));
    EXPECT_TRUE(spinUntil([&] { return inSight(Section::help); }, 2s));
}
