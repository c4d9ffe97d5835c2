/*
 * Answers questions about the navigation table by scanning it from the top: one row for a section,
 * or the rows of a group. The compile-time check and navItemFor() belong together, since the
 * lookup relies on what the check proves.
 */
#include "shell/nav_items.h"

#include <algorithm>

QString navGroupLabel(NavGroup group)
{
    switch (group) {
    case NavGroup::overview: return QStringLiteral("Overview");
    case NavGroup::khata: return QStringLiteral("Khata");
    case NavGroup::billing: return QStringLiteral("Billing");
    case NavGroup::business: return QStringLiteral("Business");
    case NavGroup::account: return QStringLiteral("Account");
    }
    return {};
}

QString navGroupText(NavGroup group)
{
    switch (group) {
    case NavGroup::overview: return QStringLiteral("NavGroup.overview");
    case NavGroup::khata: return QStringLiteral("NavGroup.khata");
    case NavGroup::billing: return QStringLiteral("NavGroup.billing");
    case NavGroup::business: return QStringLiteral("NavGroup.business");
    case NavGroup::account: return QStringLiteral("NavGroup.account");
    }
    return {};
}

namespace {

// Compile-time proof that each section has exactly one row.
constexpr bool everySectionOnce()
{
    for (Section section : kSections) {
        const auto n = std::count_if(kNavItems.begin(), kNavItems.end(),
                                     [section](const NavItem& item) { return item.section == section; });
        if (n != 1)
            return false;
    }
    return true;
}
// The check walks kSections, so a new section has to be added there too before a missing or
// doubled row stops the build.
static_assert(everySectionOnce(), "every section needs exactly one navigation row");

}  // namespace

const NavItem& navItemFor(Section section)
{
    // Dereferenced without comparing against end(), which the check above allows. The reference
    // points into the static table and stays valid.
    return *std::find_if(kNavItems.begin(), kNavItems.end(),
                         [section](const NavItem& item) { return item.section == section; });
}

std::vector<NavItem> navItemsOf(NavGroup group)
{
    std::vector<NavItem> rows;
    // Copying keeps the table's order: business gives Insights, then Reports.
    std::copy_if(kNavItems.begin(), kNavItems.end(), std::back_inserter(rows),
                 [group](const NavItem& item) { return item.group == group; });
    return rows;
}
