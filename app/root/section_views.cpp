/*
 * Builds the screens of the workspace's sections and connects them to forms and sheets of other
 * areas. A builder returns a SectionView: the widget, and a function that takes later workspace
 * contexts, left empty where the page needs nothing from them. What a screen opens elsewhere is
 * passed in as callbacks, which copy what they need from the context because they run long after
 * the builder has returned. Some callbacks return the form's task to the screen, while those of
 * the dashboard and the record sheets start it detached and return at once.
 */
#include "root/section_views.h"

#include "core/detached_task.h"
#include "features/account/account.h"
#include "features/billing/billing.h"
#include "features/contacts/contacts.h"
#include "features/dashboard/dashboard.h"
#include "features/defaulters/defaulters.h"
#include "features/help/help.h"
#include "features/insights/insights.h"
#include "features/notifications/notifications.h"
#include "features/parties/parties.h"
#include "features/payments/payments.h"
#include "features/products/products.h"
#include "features/reminders/reminders.h"
#include "features/reports/reports.h"
#include "features/search/search.h"
#include "features/transactions/transactions.h"
#include "features/settings/settings.h"
#include "features/transactions/transactions.h"
#include "shell/nav_items.h"
#include "shell/shared_forms.h"
#include "shell/workspace.h"
#include "ui/empty_state.h"

#include <QPointer>

SectionView emptySectionView(Section section, QWidget* parent)
{
    const NavItem& item = navItemFor(section);
    auto* view = new EmptyState(UiText(item.labelText()), item.icon, parent);
    view->setObjectName(QStringLiteral("section-") + sectionSlug(section));
    return {view, {}};
}

namespace {

// What the party screens open elsewhere, from what the workspace offers now. An opener that
// another area has not connected yet stays empty, and its control is not shown.
// The transaction form as the transactions screens open it: new (of a category) or an edit.
TransactionFormOpeners transactionFormOpeners()
{
    TransactionFormOpeners forms;
    // Without a category the form opens as a simple entry; a category that is given is passed on
    // unchanged.
    forms.newEntry = [](QWidget* from, std::shared_ptr<DemoStore> store, std::optional<TxCategory> category) {
        return showTransactionForm(from, std::move(store), category.value_or(TxCategory::simple));
    };
    forms.editEntry = [](QWidget* from, std::shared_ptr<DemoStore> store, EntryPtr entry) {
        return entryForm(from, std::move(store), std::move(entry));
    };
    return forms;
}

// Gathers the callbacks for the customer, supplier and ledger pages. Those that depend on the
// workspace copy their part of the context; the rest go straight to the areas' functions and need
// no context. The result is a plain value, so a page owns its own set.
PartyOpeners partyOpeners(const WorkspaceContext& context)
{
    PartyOpeners openers;
    // The function is copied into the lambda, since the context is only a reference here. If the
    // workspace gave none, the action does nothing.
    openers.importContacts = [go = context.go] {
        if (go)
            go(Section::importContacts);
    };
    // openSectionSlug takes the section's text form, so the enum value is converted first, unlike
    // in importContacts, where go takes the Section itself.
    openers.openBills = [open = context.openSectionSlug] {
        if (open)
            open(sectionSlug(Section::bills));
    };
    // Bills can be shown only if a bill sheet is composed. composedRecordSheets sets one below; if
    // that assignment were removed, showBill would stay unset here.
    if (composedRecordSheets().billDetail)
        openers.showBill = context.showBill;
    openers.billForm = [](QWidget* from, std::shared_ptr<DemoStore> store) { return billForm(from, std::move(store)); };
    openers.sendReminder = showSendReminderDialog;
    openers.scheduleReminder = showScheduleReminderSheet;
    openers.whatsApp = showWhatsAppOptions;
    openers.statement = showStatementSheet;
    openers.declareDefaulter = parties::showDeclareDefaulterSheet;
    openers.editDefaulter = defaulters::showEditDefaulterSheet;
    openers.call = callPartyPhone;

    // Recording entries: the quick entry, the itemized form, the edit form and the Transactions tab.
    openers.entrySheet = [](QWidget* from, std::shared_ptr<DemoStore> store, PartyPtr party,
                            std::optional<bool> increases) {
        // When the caller leaves the direction open, the sheet starts with true; an explicit false
        // is kept, because value_or looks at whether a value is present, not at what it is.
        return showPartyEntrySheet(from, std::move(store), std::move(party), increases.value_or(true));
    };
    openers.itemizedEntry = [](QWidget* from, std::shared_ptr<DemoStore> store, QString partyId) {
        return itemizedTransactionForm(from, std::move(store), std::move(partyId));
    };
    openers.editEntry = [](QWidget* from, std::shared_ptr<DemoStore> store, EntryPtr entry) {
        return entryForm(from, std::move(store), std::move(entry));
    };
    // Opened from the party's own ledger: "View customer" would only reopen the same page.
    openers.entryDetail = [](QWidget* from, std::shared_ptr<DemoStore> store, EntryPtr entry) {
        return showTransactionDetail(from, std::move(store), std::move(entry), {}, transactionFormOpeners());
    };
    openers.paymentReceipt = [](QWidget* from, std::shared_ptr<DemoStore> store, PaymentPtr payment) {
        // The receipt takes the payment itself, not the pointer, so the payment must not be null
        // here. The record sheets' opener further down passes the pointer on instead.
        return showPaymentReceipt(from, std::move(store), *payment);
    };
    // The tab's rows open what all the openers give, whichever were connected after this line.
    openers.transactionsTab = [context](std::shared_ptr<DemoStore> store, QString partyId, QWidget* parent) {
        // The openers are built again when the tab is opened, from the copied context. Building
        // them while partyOpeners itself runs would make it call itself without end.
        return partyTransactionsSection(std::move(store), std::move(partyId), partyOpeners(context), parent);
    };
    return openers;
}

// Shared by customers and suppliers, which differ only in the kind passed.
SectionView partySection(QWidget* parent, const WorkspaceContext& context, PartyKind kind)
{
    auto* view = new PartyWorkspace(context.store, kind, context.selectedPartyId, partyOpeners(context), parent);
    // Later contexts change only the selected party; the store and the openers stay those given at
    // construction. The QPointer turns null when the widget is destroyed, so a late update is
    // ignored instead of reaching a deleted page.
    return {view, [view = QPointer<PartyWorkspace>(view)](const WorkspaceContext& c) {
                if (view)
                    view->setSelectedPartyId(c.selectedPartyId);
            }};
}

}  // namespace

SectionView buildCustomersSection(QWidget* parent, const WorkspaceContext& context)
{
    return partySection(parent, context, PartyKind::customer);
}

SectionView buildSuppliersSection(QWidget* parent, const WorkspaceContext& context)
{
    return partySection(parent, context, PartyKind::supplier);
}

SectionView buildLedgerSection(QWidget* parent, const WorkspaceContext& context)
{
    // The ledger takes the same openers as the party pages but no party kind.
    auto* view = new LedgerWorkspaceView(context.store, context.selectedPartyId, partyOpeners(context), parent);
    return {view, [view = QPointer<LedgerWorkspaceView>(view)](const WorkspaceContext& c) {
                if (view)
                    view->setSelectedPartyId(c.selectedPartyId);
            }};
}

SectionView buildLegalSection(QWidget* parent, const WorkspaceContext&)
{
    // The page opens on the Privacy Policy tab.
    return {legalDocumentsPage(parent), {}};
}

SectionView buildHelpSection(QWidget* parent, const WorkspaceContext&)
{
    // The page follows the account store's tickets on its own.
    return {accountHelpView(parent), {}};
}

SectionView buildSettingsSection(QWidget* parent, const WorkspaceContext& context)
{
    // The compact setting travels both ways: the page gets its starting value and a setter to
    // change it, and the update function below brings the workspace's current value back to the
    // page.
    auto* view = new SettingsView(context.store, context.compactWorkspace, context.setCompactWorkspace,
                                  context.openSectionSlug, parent);
    return {view, [view = QPointer<SettingsView>(view)](const WorkspaceContext& later) {
                if (view)
                    view->setCompactWorkspace(later.compactWorkspace);
            }};
}

SectionView buildSearchSection(QWidget* parent, const WorkspaceContext& context)
{
    // Results and sections are opened through the workspace's own callbacks, so the page needs no
    // update function.
    return {globalSearchView(parent, context.store, context.openSearchResult, context.openSectionSlug), {}};
}

SectionView buildPaymentsSection(QWidget* parent, const WorkspaceContext& context)
{
    // The page follows the store on its own.
    return {paymentsPage(parent, context.store, context.openSectionSlug), {}};
}

SectionView buildBillsSection(QWidget* parent, const WorkspaceContext& context)
{
    // The list follows the store on its own.
    auto openEstimates = [go = context.go] {
        // With no navigation function from the workspace, the switch to estimates does nothing.
        if (go)
            go(Section::estimates);
    };
    return {billsWorkspaceView(parent, context.store, std::move(openEstimates)), {}};
}

SectionView buildEstimatesSection(QWidget* parent, const WorkspaceContext& context)
{
    // The counterpart of openEstimates in the bills section: the two lists lead to each other
    // through the workspace, and neither holds the other's widget.
    auto openBills = [go = context.go] {
        if (go)
            go(Section::bills);
    };
    return {estimatesWorkspaceView(parent, context.store, std::move(openBills)), {}};
}

SectionView buildDefaultersSection(QWidget* parent, const WorkspaceContext& context)
{
    // The page follows the store on its own.
    auto openParty = [context](const QString& partyId) { context.openParty(partyId); };
    // The lambda holds a copy of the whole context and calls openParty without testing it, so the
    // workspace has to supply that function. The reminders and transactions sections rely on the
    // same.
    return {defaulters::defaultersWorkspaceView(parent, context.store, std::move(openParty)), {}};
}

SectionView buildRemindersSection(QWidget* parent, const WorkspaceContext& context)
{
    // The page follows the store on its own; the ledger opener shows the party in the ledger.
    auto openParty = [context](const QString& partyId) { context.openParty(partyId); };
    return {reminders::remindersWorkspaceView(parent, context.store, context.openSectionSlug, std::move(openParty)),
            {}};
}

SectionView buildInsightsSection(QWidget* parent, const WorkspaceContext& context)
{
    // The page follows the store on its own and reloads its figures after store changes.
    return {insightsWorkspaceView(parent, context.store, context.openSectionSlug, context.openSearchResult), {}};
}

SectionView buildReportsSection(QWidget* parent, const WorkspaceContext& context)
{
    // The page follows the store on its own.
    return {reportsView(parent, context.store), {}};
}

SectionView buildImportContactsSection(QWidget* parent, const WorkspaceContext& context)
{
    return {contactImportView(parent, context.store), {}};
}

namespace {

// What the dashboard opens, over the store of the workspace. Forms of areas not built yet stay
// unset, and the dashboard leaves their controls out.
DashboardOpeners dashboardOpeners(const WorkspaceContext& context)
{
    // The lambdas below copy this shared pointer, so the store lives at least as long as the
    // openers do.
    const std::shared_ptr<DemoStore> store = context.store;
    DashboardOpeners openers;
    openers.partyForm = [store](QWidget* from, PartyKind kind) {
        // The inner coroutine awaits the party form and drops the party it yields, giving the
        // plain Task<> used here. It takes its values as parameters, not captures: parameters are
        // copied into the coroutine's frame, while captures would belong to the temporary lambda,
        // which is gone once this statement ends and the form may still be open.
        runDetached([](QWidget* f, std::shared_ptr<DemoStore> s,
                       PartyKind k) -> QCoro::Task<> { co_await partyForm(f, std::move(s), k); }(from, store, kind),
                    QStringLiteral("party form"));
    };
    // The opener returns as soon as the form is started; the form runs on as a detached task under
    // the given name.
    openers.billForm = [store](QWidget* from) { runDetached(billForm(from, store), QStringLiteral("bill form")); };
    openers.estimateForm = [store](QWidget* from) {
        InvoiceEditorOptions options;
        // Estimates share the invoice editor with bills; this flag is the only option changed from
        // the defaults.
        options.estimate = true;
        runDetached(openInvoiceEditor(from, store, options), QStringLiteral("estimate form"));
    };
    openers.reminderForm = [store](QWidget* from) {
        runDetached(reminderForm(from, store), QStringLiteral("reminder form"));
    };
    openers.collectPayment = [store](QWidget* from) {
        runDetached(showCollectPayment(from, store), QStringLiteral("collect payment"));
    };
    openers.schedulePayment = [store, open = context.openSectionSlug](QWidget* from) {
        runDetached(schedulePaymentForm(from, store, open), QStringLiteral("schedule payment"));
    };
    // No entry is passed, unlike in the edit openers, which hand over the entry to change.
    openers.entryForm = [store](QWidget* from) { runDetached(entryForm(from, store), QStringLiteral("entry form")); };
    openers.productForm = [store](QWidget* from) {
        runDetached(productForm(from, store), QStringLiteral("product form"));
    };
    // The sheet also gets the section opener, copied now because the context is only a reference
    // to the caller's object.
    openers.bulkReminders = [store, open = context.openSectionSlug](QWidget* from) {
        runDetached(reminders::showBulkReminderSheet(from, store, open), QStringLiteral("bulk reminders"));
    };
    return openers;
}

}  // namespace

SectionView buildDashboardSection(QWidget* parent, const WorkspaceContext& context)
{
    // The view follows the store on its own and reloads its summary after store changes.
    return {dashboardWorkspaceView(parent, context.store, context.openSectionSlug, dashboardOpeners(context)), {}};
}

SectionView buildNotificationsSection(QWidget* parent, const WorkspaceContext& context)
{
    // The page follows the notification centre on its own.
    return {notificationsPage(parent, context.openSearchResult), {}};
}

SectionView buildTransactionsSection(QWidget* parent, const WorkspaceContext& context)
{
    // The hub follows the store on its own.
    auto openParty = [context](const QString& partyId) { context.openParty(partyId); };
    // Both ways out of the hub are fixed when it is built: the party opener and the new and edit
    // forms. It has no update function, so later contexts do not reach it.
    return {new TransactionsWorkspaceView(context.store, context.openSectionSlug, std::move(openParty),
                                          transactionFormOpeners(), parent),
            {}};
}

// The sheets that show or edit a single record from anywhere in the shell. Each call builds a
// fresh set, and partyOpeners also asks it whether bills can be shown. The functions return
// nothing and start their sheet detached, so a caller cannot wait for the sheet to close.
RecordSheets composedRecordSheets()
{
    RecordSheets sheets;
    sheets.billDetail = [](QWidget* context, std::shared_ptr<DemoStore> store, BillPtr bill) {
        runDetached(billing::showBillDetail(context, std::move(store), std::move(bill)), QStringLiteral("bill detail"));
    };
    sheets.paymentReceipt = [](QWidget* context, std::shared_ptr<DemoStore> store, PaymentPtr payment) {
        runDetached(showPaymentReceiptDialog(context, std::move(store), std::move(payment)),
                    QStringLiteral("payment receipt"));
    };
    sheets.editEntry = [](QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr entry) {
        // Editing goes through the same entryForm as the party pages' editEntry, but detached
        // here, whereas there the task is returned to the page.
        runDetached(entryForm(context, std::move(store), std::move(entry)), QStringLiteral("transaction form"));
    };

    sheets.transactionDetail = [](QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr entry) {
        // The detail sheet gets the same form openers as the transactions hub, so an entry opened
        // from here is edited with the same form.
        runDetached(showTransactionDetail(context, std::move(store), std::move(entry), {}, transactionFormOpeners()),
                    QStringLiteral("transaction detail"));
    };
    sheets.searchResultDetails = [](QWidget* context, std::shared_ptr<DemoStore> store, QString kind, QString id) {
        // The result is named by kind and id, not by a record pointer, so finding the record is
        // left to the search area.
        runDetached(showSearchResultDetails(context, std::move(store), std::move(kind), std::move(id)),
                    QStringLiteral("Showing a search result"));
    };
    return sheets;
}

void clearAreasShopData()
{
    // The recent searches are the only data cleared here. An area that starts to keep shop data
    // outside the store needs its own call in this function, which the shell reaches through
    // clearShopData.
    clearSearchRecents();
}

SectionView buildProductsSection(QWidget* parent, const WorkspaceContext& context)
{
    // The products area returns a plain QWidget, so a later selection goes through its free
    // function setProductsSelection and not through a method of the view. The QPointer guards
    // against a page that has been destroyed by then.
    QWidget* view = productsWorkspaceView(parent, context.store, context.selectedProductId);
    return {view, [view = QPointer<QWidget>(view)](const WorkspaceContext& c) {
                if (view)
                    setProductsSelection(view, c.selectedProductId);
            }};
}
