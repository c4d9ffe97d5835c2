#include "shell/shared_forms.h"

#include "shell/reminder_form.h"

QCoro::Task<> reminderForm(QWidget* context, std::shared_ptr<DemoStore> store)
{
    auto outcome = ReminderForm::open(context, std::move(store));
    if (!outcome)
        co_return;
    co_await waitFor(outcome);
}
