/*
 * Checks the sidebar's table of sections: wording, order, icons and translations. Rows are reached
 * by group, by section and directly through kNavItems, and the tests compare these routes so that
 * they agree on one table. A row added, moved or renamed there has to be matched by the expected
 * lists here.
 */
#include "shell/nav_items.h"

#include "i18n/i18n.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order navItemsOf gives, so comparing the result checks order as well as wording.
QStringList labelsOf(NavGroup group)
{
    QStringList labels;
    for (const NavItem& item : navItemsOf(group))
        labels << item.labelText();
    return labels;
}

TEST(NavItems, SidebarGroupsAndTheirOrder)
{
    QStringList groups;
    for (NavGroup group : kNavGroups)
        groups << navGroupLabel(group);
    EXPECT_EQ(groups, (QStringList{"Overview", "Khata", "Billing", "Business", "Account"}));
    EXPECT_EQ(navGroupText(NavGroup::khata), QStringLiteral("NavGroup.khata"));

    EXPECT_EQ(labelsOf(NavGroup::overview), (QStringList{"Dashboard", "Search", "Notifications"}));
    EXPECT_EQ(labelsOf(NavGroup::khata),
              (QStringList{"Ledger", "Customers", "Suppliers", "Transactions", "Payments", "Defaulters", "Reminders",
                           "Import contacts"}));
    EXPECT_EQ(labelsOf(NavGroup::billing), (QStringList{"Bills & invoices", "Estimates", "Products"}));
    EXPECT_EQ(labelsOf(NavGroup::business), (QStringList{"Insights", "Reports"}));
    EXPECT_EQ(labelsOf(NavGroup::account), (QStringList{"Settings", "Help & support", "Legal documents"}));

    // The groups, in order, cover the whole table in table order: no row is drawn out of place.
    std::vector<Section> walked;
    // Overview's 3 rows fill places 0 to 2 and Khata's 8 fill 3 to 10. A row placed among another
    // group's rows would shift the walk away from the table.
    for (NavGroup group : kNavGroups)
        for (const NavItem& item : navItemsOf(group))
            walked.push_back(item.section);
    // Must stop the test on a mismatch, because the loop below uses `walked`'s indexes on
    // kNavItems.
    ASSERT_EQ(walked.size(), kNavItems.size());
    for (std::size_t i = 0; i < walked.size(); ++i)
        EXPECT_EQ(walked[i], kNavItems[i].section) << i;
}

TEST(NavItems, NavItemForFindsTheSectionsOwnRow)
{
    // Comparing addresses proves that the table's own row is returned, not an equal copy.
    EXPECT_EQ(&navItemFor(Section::dashboard), &kNavItems[0]);
    EXPECT_EQ(&navItemFor(Section::importContacts), &kNavItems[10]);
    for (Section section : kSections)
        EXPECT_EQ(navItemFor(section).section, section) << sectionText(section).toStdString();
}

TEST(NavItems, IconsAreTheNamedGlyphsAndTheFontsDrawThem)
{
    const struct {
        Section section;
        const char* glyph;
        IconStyle style;
    } expected[] = {
        {Section::dashboard, "space_dashboard", IconStyle::outlined},
        {Section::search, "search", IconStyle::regular},
        {Section::customers, "person_outline", IconStyle::regular},
        {Section::importContacts, "contact_page", IconStyle::outlined},
        {Section::products, "inventory_2", IconStyle::outlined},
        {Section::help, "help_outline", IconStyle::regular},
        {Section::legal, "gavel", IconStyle::outlined},
    };
    for (const auto& e : expected) {
        const auto icon = AppIcon::named(QString::fromLatin1(e.glyph), e.style);
        // Stops before the optional is dereferenced when no icon has that name and style.
        ASSERT_TRUE(icon.has_value()) << e.glyph;
        EXPECT_EQ(navItemFor(e.section).icon, *icon) << e.glyph;
    }

    // The fonts have to be loaded before they can be asked for a glyph.
    ASSERT_TRUE(icons::ensureLoaded());
    for (const NavItem& item : kNavItems)
        EXPECT_TRUE(icons::hasGlyph(item.icon)) << item.label;
}

TEST(NavItems, EveryLabelIsTranslated)
{
    I18n i18n;
    QStringList english;
    for (NavGroup group : kNavGroups)
        english << navGroupLabel(group);
    for (const NavItem& item : kNavItems)
        english << item.labelText();
    for (const char* code : {"hi", "mr"}) {
        i18n.setCode(QString::fromLatin1(code));
        // Text that comes back unchanged counts as untranslated, so a translation spelled exactly
        // like the English would fail too.
        for (const QString& text : english)
            EXPECT_NE(i18n.tr(text), text) << code << ": " << text.toStdString();
    }
}

}  // namespace
