// Must not compile: every store and service operation that sends a change takes the screen's intent.
#include "state/account_store.h"
#include "state/demo_store.h"
#include "state/payment_service.h"
#include "state/reminder_service.h"

QCoro::Task<> forgotTheIntent(std::shared_ptr<DemoStore> store, EntryPtr entry, DefaulterPtr report, PaymentPtr payment,
                              ReminderPtr reminder, std::shared_ptr<AccountStore> account)
{
    co_await store->saveEntry(entry);
    co_await store->saveDefaulter(report);
    co_await store->adjustProductStock({.add = true, .productId = QStringLiteral("p1"), .quantity = 1});
    co_await PaymentService::save(store, payment);
    co_await PaymentService::complete(store, payment);
    co_await ReminderService::update(store, reminder, ReminderFields{});
    co_await account->createTicket({}, QString(), QString(), QString());
}
