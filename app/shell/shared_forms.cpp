#include "shell/shared_forms.h"

#include "features/billing/billing.h"
#include "features/parties/parties.h"
#include "features/payments/payments.h"
#include "features/products/products.h"
#include "features/transactions/transactions.h"
#include "shell/reminder_form.h"

QCoro::Task<> reminderForm(QWidget* context, std::shared_ptr<DemoStore> store)
{
    auto outcome = ReminderForm::open(context, std::move(store));
    if (!outcome)
        co_return;
    co_await waitFor(outcome);
}

QCoro::Task<> billForm(QWidget* context, std::shared_ptr<DemoStore> store)
{
    const InvoiceEditorOptions options;
    co_await openInvoiceEditor(context, std::move(store), options);
}

QCoro::Task<> schedulePaymentForm(QWidget* context, std::shared_ptr<DemoStore> store,
                                  std::function<void(const QString& slug)> openSectionSlug)
{
    co_await showSchedulePayment(context, std::move(store), std::move(openSectionSlug));
}

QCoro::Task<PartyPtr> partyForm(QWidget* context, std::shared_ptr<DemoStore> store, PartyKind kind)
{
    co_return co_await showPartyFormSheet(context, std::move(store), kind);
}

QCoro::Task<> productForm(QWidget* context, std::shared_ptr<DemoStore> store)
{
    co_await showProductSheet(context, std::move(store));
}

QCoro::Task<> entryForm(QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr existing)
{
    co_await showTransactionForm(context, std::move(store), TxCategory::simple, std::move(existing));
}
