#include "shell/shared_forms.h"

#include "shell/reminder_form.h"
#include "state/demo_store.h"

QCoro::Task<> reminderForm(QWidget* context, DemoStore& store)
{
    // The dialog keeps the store alive while a save it started is still running.
    auto outcome = ReminderForm::open(context, store.shared_from_this());
    if (!outcome)
        co_return;
    co_await waitFor(outcome);
}
