#pragma once

#include "shell/section.h"
#include "shell/workspace_context.h"

struct RecordSheets;

class QWidget;

// The composition root's builders of the section views, one per section (the section table in
// application_composition.cpp binds them). Sections whose screens are not part of the application
// yet show an empty state with the section's name.
//
// A builder makes the view once per visit of its section, from the context's store and openers;
// the view follows the store itself. What the workspace changes while the section stays (the
// selected party or product, the compact flag) reaches it through SectionView::update, e.g.
//   auto* view = new SomeView(context.store, context.selectedPartyId, ...);
//   return {view, [view](const WorkspaceContext& c) { view->setSelectedPartyId(c.selectedPartyId); }};

// The section's name and icon in an empty state.
SectionView emptySectionView(Section section, QWidget* parent);

template <Section S>
SectionView buildEmptySection(QWidget* parent, const WorkspaceContext&)
{
    return emptySectionView(S, parent);
}

// The dashboard, over the workspace's store, opening sections, forms and sheets.
SectionView buildDashboardSection(QWidget* parent, const WorkspaceContext& context);

// The notifications page over the notification centre, opening a notice's record through the
// workspace.
SectionView buildNotificationsSection(QWidget* parent, const WorkspaceContext& context);

// The search section: the global search over the store's shop, opening hits and sections
// through the workspace.
SectionView buildSearchSection(QWidget* parent, const WorkspaceContext& context);

// The Customers and Suppliers lists and the Ledger with both; each builds its own screen.
SectionView buildCustomersSection(QWidget* parent, const WorkspaceContext& context);
SectionView buildSuppliersSection(QWidget* parent, const WorkspaceContext& context);
SectionView buildLedgerSection(QWidget* parent, const WorkspaceContext& context);

// The legal documents page, opening on the Privacy Policy tab.
SectionView buildLegalSection(QWidget* parent, const WorkspaceContext& context);

// The help page: contacts, FAQs and the support tickets.
SectionView buildHelpSection(QWidget* parent, const WorkspaceContext& context);

// The settings page, from the store, the compact flag with its setter and the section opener; it
// follows the compact flag at every later layout.
SectionView buildSettingsSection(QWidget* parent, const WorkspaceContext& context);

// The payments page, with the store and the section opener (the schedule sheet's "View Reminders").
SectionView buildPaymentsSection(QWidget* parent, const WorkspaceContext& context);

// Bills & invoices and Estimates: each list switches to the other.
SectionView buildBillsSection(QWidget* parent, const WorkspaceContext& context);
SectionView buildEstimatesSection(QWidget* parent, const WorkspaceContext& context);

// The reminders page, with the store, the section opener and the opener of a party's ledger.
SectionView buildRemindersSection(QWidget* parent, const WorkspaceContext& context);

// The defaulters page, with the store and the opener of a party's ledger.
SectionView buildDefaultersSection(QWidget* parent, const WorkspaceContext& context);

// The reports page over the workspace's store.
SectionView buildReportsSection(QWidget* parent, const WorkspaceContext& context);

// The insights page over the workspace's store, opening sections and records through the
// workspace.
SectionView buildInsightsSection(QWidget* parent, const WorkspaceContext& context);

// The Import contacts page over the workspace's store; it checks against the store's parties at
// each preview and reloads the store after an import.
SectionView buildImportContactsSection(QWidget* parent, const WorkspaceContext& context);

// The products catalogue over the workspace's store; a product selected by the workspace (a
// search result) opens its detail.
SectionView buildProductsSection(QWidget* parent, const WorkspaceContext& context);

// The transactions hub over the workspace's store, opening sections and party ledgers through
// the workspace.
SectionView buildTransactionsSection(QWidget* parent, const WorkspaceContext& context);

// The record sheets of the areas that are part of the application (workspaceRecordSheets).
RecordSheets composedRecordSheets();

// Empties what the areas keep of a shop in process-wide holders (clearFeatureShopData).
void clearAreasShopData();
