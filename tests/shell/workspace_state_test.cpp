/*
 * Checks the rules of the workspace's view state without building any window: which section is
 * open, what is selected in it, and how the sidebar and padding follow the width and the user's
 * choices. Signal spies count emissions, so the tests also catch a change that is announced twice
 * or without need. One test wires the state to the router delegate in both directions and checks
 * that a change does not circle between them.
 */
#include "shell/workspace_router.h"
#include "shell/workspace_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(WorkspaceState, GoKeepsSelectionsOnTheSameSectionAndClearsThemOnAnother)
{
    WorkspaceState state(Section::ledger);
    QSignalSpy selected(&state, &WorkspaceState::sectionSelected);
    state.selectParty(QStringLiteral("p1"));
    state.selectProduct(QStringLiteral("x1"));

    // Going to the section already open does nothing at all: both selections stay and no signal is
    // sent.
    state.go(Section::ledger);
    EXPECT_EQ(state.selectedPartyId(), QStringLiteral("p1"));
    EXPECT_EQ(state.selectedProductId(), QStringLiteral("x1"));
    EXPECT_EQ(selected.count(), 0);

    state.go(Section::customers);
    EXPECT_EQ(state.section(), Section::customers);
    EXPECT_EQ(state.selectedPartyId(), std::nullopt);
    EXPECT_EQ(state.selectedProductId(), std::nullopt);
    ASSERT_EQ(selected.count(), 1);
    // The first emission's first argument carries the new section.
    EXPECT_EQ(selected.at(0).at(0).value<Section>(), Section::customers);
}

// Slugs match whole and with exact case, so "Ledger" and "ledger/1" are refused although "ledger"
// is a section. A refused slug leaves the selection alone as well.
TEST(WorkspaceState, SlugsOpenOnlyExactSections)
{
    WorkspaceState state(Section::dashboard);
    state.selectParty(QStringLiteral("p1"));
    for (const char* unknown : {"import-contacts", "Ledger", "", "ledger/1"}) {
        state.openSectionSlug(QString::fromLatin1(unknown));
        EXPECT_EQ(state.section(), Section::dashboard) << unknown;
    }
    EXPECT_EQ(state.selectedPartyId(), QStringLiteral("p1"));
    state.openSectionSlug(QStringLiteral("importContacts"));
    EXPECT_EQ(state.section(), Section::importContacts);
    EXPECT_EQ(state.selectedPartyId(), std::nullopt);
}

TEST(WorkspaceState, StaysInStepWithTheRouterDelegate)
{
    WorkspaceRouterDelegate delegate;
    WorkspaceState state(delegate.section());
    // The two connections form a loop: go() emits sectionSelected, the delegate selects and emits
    // changed, and the state adopts that section. It ends there because adoptSection() does not
    // emit sectionSelected; if it did, a location from outside would be sent back to the router.
    QObject::connect(&state, &WorkspaceState::sectionSelected, &delegate, &WorkspaceRouterDelegate::select);
    QObject::connect(&delegate, &WorkspaceRouterDelegate::changed, &state,
                     [&] { state.adoptSection(delegate.section()); });
    QSignalSpy routerChanged(&delegate, &WorkspaceRouterDelegate::changed);
    QSignalSpy stateSelected(&state, &WorkspaceState::sectionSelected);

    state.go(Section::bills);
    EXPECT_EQ(delegate.currentLocation(), QStringLiteral("/bills"));
    EXPECT_EQ(routerChanged.count(), 1);

    // A new location from outside: the workspace adopts it, clears its selection, and does not
    // report it back.
    state.selectProduct(QStringLiteral("x1"));
    delegate.setNewRoutePath(WorkspaceRouteParser::parse(QStringLiteral("/products/x1")));
    EXPECT_EQ(state.section(), Section::products);
    // The x1 in the path is not taken over as the selected product; adopting a section only
    // clears.
    EXPECT_EQ(state.selectedProductId(), std::nullopt);
    // Still the one emission from go(bills), while the router has counted two changes: bills, then
    // products.
    EXPECT_EQ(stateSelected.count(), 1);
    EXPECT_EQ(routerChanged.count(), 2);
}

TEST(WorkspaceState, SidebarCollapsesBelow1280UntilTheUserChooses)
{
    WorkspaceState state(Section::dashboard);
    const struct {
        qreal width;
        bool collapsed;
    } byWidth[] = {{1279, true}, {1280, false}, {1279.5, true}, {1000, true}, {1440, false}};
    // One state goes through all the widths, so each result must depend on the latest width alone.
    // 1279.5 counts as narrow; rounding it to 1280 would wrongly expand the sidebar.
    for (const auto& c : byWidth) {
        state.setLastWidth(c.width);
        EXPECT_EQ(state.collapsed(), c.collapsed) << c.width;
    }

    // Ctrl+B at 1440 collapses, and the choice sticks at every width.
    state.setLastWidth(1440);
    // The toggle stores the opposite of what is shown now, not of an earlier choice: at 1440 with
    // no choice yet the sidebar is expanded, so true is stored.
    state.toggleSidebar();
    EXPECT_EQ(state.sidebarCollapsed(), true);
    for (qreal width : {1440.0, 1280.0, 1279.0, 1920.0}) {
        state.setLastWidth(width);
        EXPECT_TRUE(state.collapsed()) << width;
    }
    // Pressed again at a narrow width, it expands and stays expanded there too.
    state.setLastWidth(1000);
    state.toggleSidebar();
    EXPECT_EQ(state.sidebarCollapsed(), false);
    EXPECT_FALSE(state.collapsed());

    // A first toggle at a narrow width expands the rail the width had collapsed.
    WorkspaceState narrow(Section::dashboard);
    // At 1200 the width alone has collapsed the sidebar, so the toggle stores false. Starting from
    // an assumed expanded state would store true and the first press would seem to do nothing.
    narrow.setLastWidth(1200);
    narrow.toggleSidebar();
    EXPECT_FALSE(narrow.collapsed());
    narrow.setLastWidth(1100);
    EXPECT_FALSE(narrow.collapsed());
}

TEST(WorkspaceState, LayoutWidthAndPadding)
{
    // 1100 is the lower limit: a window of 1000 is laid out at 1100, and wider ones keep their own
    // width.
    EXPECT_EQ(WorkspaceState::layoutWidth(1000), 1100);
    EXPECT_EQ(WorkspaceState::layoutWidth(1100), 1100);
    EXPECT_EQ(WorkspaceState::layoutWidth(1366), 1366);

    WorkspaceState state(Section::dashboard);
    QSignalSpy changed(&state, &WorkspaceState::changed);
    EXPECT_FALSE(state.compactWorkspace());
    EXPECT_EQ(state.contentPadding(), 28);
    state.setCompactWorkspace(true);
    EXPECT_EQ(state.contentPadding(), 18);
    // The spy was attached before the setter ran, so the count shows that switching to compact
    // announces itself once.
    EXPECT_EQ(changed.count(), 1);

    // A new workspace (the next sign-in) starts without the earlier choices.
    state.toggleSidebar();
    WorkspaceState next(Section::dashboard);
    EXPECT_FALSE(next.compactWorkspace());
    EXPECT_EQ(next.sidebarCollapsed(), std::nullopt);
}

// Four messages with two distinct texts become two, joined by a single space, and the order is
// that of first appearance. An empty list gives an empty string.
TEST(WorkspaceState, ForbiddenMessagesShowOnceEachInFirstMetOrder)
{
    EXPECT_EQ(forbiddenNotice({}), QString());
    EXPECT_EQ(forbiddenNotice({QStringLiteral("Upgrade to see bills."), QStringLiteral("No access."),
                               QStringLiteral("Upgrade to see bills."), QStringLiteral("No access.")}),
              QStringLiteral("Upgrade to see bills. No access."));
}

}  // namespace
