/*
 * Connects the shell's requests for screens, sheets and forms to the feature areas, so the shell
 * depends only on the ShellComposition interface. A request for a section is looked up in a
 * constant table of builders, which a compile-time check keeps complete, and the builder found
 * makes the view from the workspace's context. The form methods are coroutines that hand the
 * shared store on to an area's form and end when that form's wait ends. The single object has no
 * fields of its own.
 */
#include "root/application_composition.h"

#include "features/billing/billing.h"
#include "features/parties/parties.h"
#include "features/payments/payments.h"
#include "features/products/products.h"
#include "features/transactions/transactions.h"
#include "root/section_views.h"
#include "shell/reminder_form.h"
#include "shell/shell_composition.h"
#include "shell/workspace.h"

#include <algorithm>
#include <array>

namespace {

struct SectionRow {
    Section section;
    SectionBuilder builder;
};

// The section table: where each section is bound to its screen (section_views.h).
constexpr std::array<SectionRow, 19> kSectionRows{{
    {Section::dashboard, buildDashboardSection},
    {Section::search, buildSearchSection},
    {Section::notifications, buildNotificationsSection},
    {Section::ledger, buildLedgerSection},
    {Section::customers, buildCustomersSection},
    {Section::suppliers, buildSuppliersSection},
    {Section::transactions, buildTransactionsSection},
    {Section::payments, buildPaymentsSection},
    {Section::defaulters, buildDefaultersSection},
    {Section::reminders, buildRemindersSection},
    {Section::importContacts, buildImportContactsSection},
    {Section::bills, buildBillsSection},
    {Section::estimates, buildEstimatesSection},
    {Section::products, buildProductsSection},
    {Section::insights, buildInsightsSection},
    {Section::reports, buildReportsSection},
    {Section::settings, buildSettingsSection},
    {Section::help, buildHelpSection},
    {Section::legal, buildLegalSection},
}};

// Compile-time proof that each section has exactly one builder.
constexpr bool everySectionOnce()
{
    // Counting, rather than searching, catches both mistakes: a section left out of the table
    // gives 0 and one listed twice gives 2, and either stops the build.
    for (Section section : kSections) {
        const auto n = std::count_if(kSectionRows.begin(), kSectionRows.end(),
                                     [section](const SectionRow& row) { return row.section == section; });
        if (n != 1)
            return false;
    }
    return true;
}
static_assert(everySectionOnce(), "every section needs exactly one builder");

class ApplicationComposition final : public ShellComposition {
public:
    SectionView sectionView(Section section, QWidget* parent, const WorkspaceContext& context) const override
    {
        // The search result is used without a test against end(), which relies on the
        // static_assert above: a section in kSections has its row.
        const auto row = std::find_if(kSectionRows.begin(), kSectionRows.end(),
                                      [section](const SectionRow& r) { return r.section == section; });
        return row->builder(parent, context);
    }

    RecordSheets recordSheets() const override { return composedRecordSheets(); }

    void clearShopData() const override { clearAreasShopData(); }

    QCoro::Task<> reminderForm(QWidget* context, std::shared_ptr<DemoStore> store) const override
    {
        // An empty result means there is no form to wait for, so the task ends at once.
        auto outcome = ReminderForm::open(context, std::move(store));
        if (!outcome)
            co_return;
        co_await waitFor(outcome);
    }

    QCoro::Task<> billForm(QWidget* context, std::shared_ptr<DemoStore> store) const override
    {
        // The options keep their defaults here; the dashboard's estimate opener uses the same
        // editor with options.estimate set.
        const InvoiceEditorOptions options;
        co_await openInvoiceEditor(context, std::move(store), options);
    }

    QCoro::Task<> schedulePaymentForm(QWidget* context, std::shared_ptr<DemoStore> store,
                                      std::function<void(const QString& slug)> openSectionSlug) const override
    {
        co_await showSchedulePayment(context, std::move(store), std::move(openSectionSlug));
    }

    QCoro::Task<PartyPtr> partyForm(QWidget* context, std::shared_ptr<DemoStore> store, PartyKind kind) const override
    {
        co_return co_await showPartyFormSheet(context, std::move(store), kind);
    }

    QCoro::Task<> productForm(QWidget* context, std::shared_ptr<DemoStore> store) const override
    {
        co_await showProductSheet(context, std::move(store));
    }

    QCoro::Task<> entryForm(QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr existing) const override
    {
        // The category passed is simple for a new entry and an existing one alike; newEntry in
        // section_views.cpp is the way to open the form with another category.
        co_await showTransactionForm(context, std::move(store), TxCategory::simple, std::move(existing));
    }
};

}  // namespace

const ShellComposition& applicationComposition()
{
    // Built on the first call and kept until the process ends, so the pointer that
    // startApplication registers stays valid.
    static const ApplicationComposition composition;
    return composition;
}
