/*
 * Joins a form body to the footer of a side sheet through a shared handle. The body installs its
 * submit action on the handle, and the footer's button runs it and redraws itself on each change
 * signal. The sheet owns the handle, so code that may outlive the sheet holds it weakly.
 */
#include "features/common/form_sheet.h"

#include "core/detached_task.h"
#include "i18n/i18n.h"
#include "ui/app_button.h"

#include <QTimer>

FormSheetHandle::FormSheetHandle(QObject* parent) : QObject(parent) {}

void FormSheetHandle::setOnSubmit(SubmitAction action)
{
    const bool first = !onSubmit_;
    onSubmit_ = std::move(action);
    if (first && onSubmit_)
        QTimer::singleShot(0, this, [this] { notify(); });
}

QCoro::Task<> FormSheetHandle::submit()
{
    if (!onSubmit_ || busy_)
        co_return;
    QPointer<FormSheetHandle> self(this);
    busy_ = true;
    notify();
    // A copy: the body may install another action meanwhile, and a lambda coroutine's captures
    // live in the callable, which must outlive the run.
    const SubmitAction action = onSubmit_;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        // The failure is kept so that busy is cleared and announced first; otherwise the button
        // would stay loading.
        failure = std::current_exception();
    }
    // The action may have closed the sheet and destroyed the handle with it, so members are
    // reached only through the weak pointer.
    if (self) {
        self->busy_ = false;
        self->notify();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void FormSheetHandle::dispose()
{
    disposed_ = true;
}

void FormSheetHandle::notify()
{
    if (!disposed_)
        emit changed();
}

OpenedFormSheet openFormSheet(QWidget* context, FormSheetBuilder builder, FormSheetOptions options)
{
    auto* handle = new FormSheetHandle;
    QPointer<FormSheetHandle> guard(handle);
    SideSheetOptions sheet;
    sheet.subtitle = options.subtitle;
    sheet.owns = {handle};
    sheet.actionsBuilder = [handle, label = options.submitLabel, busyLabel = options.busyLabel,
                            icon = options.submitIcon](QWidget* sheet) {
        auto* cancel = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
        cancel->setObjectName(QStringLiteral("formSheetCancel"));
        cancel->setOnPressed([sheet = QPointer(sheet)] {
            if (sheet)
                closeOverlay(sheet);
        });
        auto* submit = new AppButton(label, AppButtonVariant::primary, AppButtonSize::md);
        submit->setObjectName(QStringLiteral("formSheetSubmit"));
        submit->setIcon(icon);
        auto sync = [submit, handle = QPointer(handle), label, busyLabel] {
            if (!handle)
                return;
            submit->setLoading(handle->isBusy());
            submit->setLabel(handle->isBusy() && busyLabel ? *busyLabel : label);
            if (!handle->hasOnSubmit()) {
                // An empty callback leaves the button disabled until an action is installed.
                submit->setOnPressed({});
                return;
            }
            submit->setOnPressed([handle] {
                if (handle)
                    runDetached(handle->submit(), QStringLiteral("form sheet submit"));
            });
        };
        // The button is the connection's context, so updates end when it is destroyed. The direct
        // call after this sets the first state, whether or not the body has installed its action
        // yet.
        QObject::connect(handle, &FormSheetHandle::changed, submit, sync);
        sync();
        return QList<QWidget*>{cancel, submit};
    };
    auto outcome = openSideSheet(
        context,
        [handle, builder = std::move(builder)](QWidget* sheet) { return builder ? builder(sheet, handle) : nullptr; },
        options.title, options.width, std::move(sheet));
    // When no sheet could be opened, the caller gets an empty handle along with the null outcome.
    return {outcome, outcome ? guard : QPointer<FormSheetHandle>()};
}
