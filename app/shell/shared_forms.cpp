/*
 * Hands each request for a form to the registered ShellComposition and returns that object's task
 * as it is, so completion and result come straight from there. A composition must be registered
 * before the first call, because the lookup otherwise ends the program.
 */
#include "shell/shared_forms.h"

#include "shell/shell_composition.h"

// The forms live in the areas; the composition root opens them.

QCoro::Task<> reminderForm(QWidget* context, std::shared_ptr<DemoStore> store)
{
    return shellComposition().reminderForm(context, std::move(store));
}

QCoro::Task<> billForm(QWidget* context, std::shared_ptr<DemoStore> store)
{
    return shellComposition().billForm(context, std::move(store));
}

QCoro::Task<> schedulePaymentForm(QWidget* context, std::shared_ptr<DemoStore> store,
                                  std::function<void(const QString& slug)> openSectionSlug)
{
    return shellComposition().schedulePaymentForm(context, std::move(store), std::move(openSectionSlug));
}

QCoro::Task<PartyPtr> partyForm(QWidget* context, std::shared_ptr<DemoStore> store, PartyKind kind)
{
    return shellComposition().partyForm(context, std::move(store), kind);
}

QCoro::Task<> productForm(QWidget* context, std::shared_ptr<DemoStore> store)
{
    return shellComposition().productForm(context, std::move(store));
}

// A null `existing` is passed on unchanged and stands for a new entry; the header makes it the
// default.
QCoro::Task<> entryForm(QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr existing)
{
    return shellComposition().entryForm(context, std::move(store), std::move(existing));
}
