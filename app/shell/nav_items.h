#pragma once

#include "shell/section.h"
#include "ui/icons/app_icon.h"

#include <QString>

#include <array>
#include <vector>

// The sidebar's groups, in the order the sidebar shows them.
enum class NavGroup { overview, khata, billing, business, account };

inline constexpr std::array<NavGroup, 5> kNavGroups{
    NavGroup::overview, NavGroup::khata, NavGroup::billing, NavGroup::business, NavGroup::account,
};

// The group's English label; shown through the translations.
QString navGroupLabel(NavGroup group);

// "NavGroup." followed by the value's name, where a group is printed.
QString navGroupText(NavGroup group);

// One row of the navigation table: where a section stands in the sidebar, its name and icon. Its
// view comes from the composition root (ShellComposition::sectionView).
struct NavItem {
    Section section;
    NavGroup group;
    AppIcon icon;
    const char* label;  // English; shown through the translations

    QString labelText() const { return QString::fromUtf8(label); }
};

// Every section once, in sidebar order (which is not the order of Section: the shortcuts follow
// Section, the sidebar follows this table).
inline constexpr std::array<NavItem, 19> kNavItems{{
    {Section::dashboard, NavGroup::overview, AppIcon("space_dashboard", IconStyle::outlined), "Dashboard"},
    {Section::search, NavGroup::overview, AppIcon("search"), "Search"},
    {Section::notifications, NavGroup::overview, AppIcon("notifications_none", IconStyle::outlined), "Notifications"},
    {Section::ledger, NavGroup::khata, AppIcon("groups", IconStyle::outlined), "Ledger"},
    {Section::customers, NavGroup::khata, AppIcon("person_outline"), "Customers"},
    {Section::suppliers, NavGroup::khata, AppIcon("local_shipping", IconStyle::outlined), "Suppliers"},
    {Section::transactions, NavGroup::khata, AppIcon("receipt_long", IconStyle::outlined), "Transactions"},
    {Section::payments, NavGroup::khata, AppIcon("payments", IconStyle::outlined), "Payments"},
    {Section::defaulters, NavGroup::khata, AppIcon("person_off", IconStyle::outlined), "Defaulters"},
    {Section::reminders, NavGroup::khata, AppIcon("notifications_active", IconStyle::outlined), "Reminders"},
    {Section::importContacts, NavGroup::khata, AppIcon("contact_page", IconStyle::outlined), "Import contacts"},
    {Section::bills, NavGroup::billing, AppIcon("description", IconStyle::outlined), "Bills & invoices"},
    {Section::estimates, NavGroup::billing, AppIcon("request_quote", IconStyle::outlined), "Estimates"},
    {Section::products, NavGroup::billing, AppIcon("inventory_2", IconStyle::outlined), "Products"},
    {Section::insights, NavGroup::business, AppIcon("bar_chart", IconStyle::outlined), "Insights"},
    {Section::reports, NavGroup::business, AppIcon("assessment", IconStyle::outlined), "Reports"},
    {Section::settings, NavGroup::account, AppIcon("settings", IconStyle::outlined), "Settings"},
    {Section::help, NavGroup::account, AppIcon("help_outline"), "Help & support"},
    {Section::legal, NavGroup::account, AppIcon("gavel", IconStyle::outlined), "Legal documents"},
}};

// The row of a section; every section has exactly one.
const NavItem& navItemFor(Section section);

// The rows of a group, in table order (empty for a group without rows, which is not drawn).
std::vector<NavItem> navItemsOf(NavGroup group);
