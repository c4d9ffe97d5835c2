#pragma once

#include "shell/section.h"
#include "shell/section_views.h"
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

// One row of the navigation table: where a section stands in the sidebar, its name and icon, and
// the builder of its view (the only place where a section is bound to its screen).
struct NavItem {
    Section section;
    NavGroup group;
    AppIcon icon;
    const char* label;  // English; shown through the translations
    SectionBuilder builder;

    QString labelText() const { return QString::fromUtf8(label); }
};

// Every section once, in sidebar order (which is not the order of Section: the shortcuts follow
// Section, the sidebar follows this table).
inline constexpr std::array<NavItem, 19> kNavItems{{
    {Section::dashboard, NavGroup::overview, AppIcon("space_dashboard", IconStyle::outlined), "Dashboard",
     buildDashboardSection},
    {Section::search, NavGroup::overview, AppIcon("search"), "Search",
     buildSearchSection},
    {Section::notifications, NavGroup::overview, AppIcon("notifications_none", IconStyle::outlined), "Notifications",
     buildNotificationsSection},
    {Section::ledger, NavGroup::khata, AppIcon("groups", IconStyle::outlined), "Ledger",
     buildLedgerSection},
    {Section::customers, NavGroup::khata, AppIcon("person_outline"), "Customers",
     buildCustomersSection},
    {Section::suppliers, NavGroup::khata, AppIcon("local_shipping", IconStyle::outlined), "Suppliers",
     buildSuppliersSection},
    {Section::transactions, NavGroup::khata, AppIcon("receipt_long", IconStyle::outlined), "Transactions",
     buildTransactionsSection},
    {Section::payments, NavGroup::khata, AppIcon("payments", IconStyle::outlined), "Payments",
     buildPaymentsSection},
    {Section::defaulters, NavGroup::khata, AppIcon("person_off", IconStyle::outlined), "Defaulters",
     buildDefaultersSection},
    {Section::reminders, NavGroup::khata, AppIcon("notifications_active", IconStyle::outlined), "Reminders",
     buildRemindersSection},
    {Section::importContacts, NavGroup::khata, AppIcon("contact_page", IconStyle::outlined), "Import contacts",
     buildImportContactsSection},
    {Section::bills, NavGroup::billing, AppIcon("description", IconStyle::outlined), "Bills & invoices",
     buildBillsSection},
    {Section::estimates, NavGroup::billing, AppIcon("request_quote", IconStyle::outlined), "Estimates",
     buildEstimatesSection},
    {Section::products, NavGroup::billing, AppIcon("inventory_2", IconStyle::outlined), "Products",
     buildProductsSection},
    {Section::insights, NavGroup::business, AppIcon("bar_chart", IconStyle::outlined), "Insights",
     buildInsightsSection},
    {Section::reports, NavGroup::business, AppIcon("assessment", IconStyle::outlined), "Reports",
     buildReportsSection},
    {Section::settings, NavGroup::account, AppIcon("settings", IconStyle::outlined), "Settings",
     buildSettingsSection},
    {Section::help, NavGroup::account, AppIcon("help_outline"), "Help & support",
     buildHelpSection},
    {Section::legal, NavGroup::account, AppIcon("gavel", IconStyle::outlined), "Legal documents",
     buildLegalSection},
}};

// The row of a section; every section has exactly one.
const NavItem& navItemFor(Section section);

// The rows of a group, in table order (empty for a group without rows, which is not drawn).
std::vector<NavItem> navItemsOf(NavGroup group);
