#include "ui/ui_action.h"

#include "core/detached_task.h"
#include "core/state_error.h"
#include "ui/app_button.h"
#include "ui/inline_notice.h"
#include "ui/toast.h"

#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QWidget>

#include <utility>

Q_LOGGING_CATEGORY(lcUiAction, "mintora.actions")

namespace {

using RunKey = std::pair<const QWidget*, QString>;

// The running actions, each with the number of its run. A screen that dies mid-run leaves at
// once, so a new screen at the same address is not blocked; the run's own clean-up then removes
// only its own entry.
QHash<RunKey, quint64>& runningActions()
{
    static QHash<RunKey, quint64> running;
    return running;
}

void report(QWidget* screen, const UiActionOptions& options, const std::exception& failure)
{
    if (options.onFailure) {
        options.onFailure(failure);
    } else if (options.notice) {
        options.notice->setMessage(UiText(failureText(failure)));
        options.notice->show();
    } else {
        AppToast::error(screen, UiText(failureText(failure)));
    }
}

}  // namespace

bool uiActionRunning(const QWidget* screen, const QString& key)
{
    return runningActions().contains({screen, key});
}

QCoro::Task<> runUiAction(QWidget* screen, std::function<QCoro::Task<>()> work, UiActionOptions options)
{
    static quint64 lastRun = 0;
    const RunKey key{screen, options.key};
    if (!screen || (options.exclusive && runningActions().contains(key)))
        co_return;

    // Tests wait for it as for a detached task: nobody may await it, and it runs on past its screen.
    const DetachedTaskCount counted;
    const quint64 run = ++lastRun;
    QPointer<QWidget> guard(screen);
    QMetaObject::Connection forget;
    if (options.exclusive) {
        runningActions().insert(key, run);
        forget = QObject::connect(screen, &QObject::destroyed, screen, [key, run] {
            if (runningActions().value(key) == run)
                runningActions().remove(key);
        });
    }
    if (options.notice) {
        options.notice->hide();
        options.notice->setMessage({});
    }
    if (options.button)
        options.button->setLoading(true);

    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        failure = std::current_exception();
    }

    if (options.exclusive) {
        QObject::disconnect(forget);
        if (runningActions().value(key) == run)
            runningActions().remove(key);
    }
    if (!guard) {
        if (failure)
            qCDebug(lcUiAction) << "an action ended after its screen closed";
        co_return;
    }
    if (options.button)
        options.button->setLoading(false);
    if (!failure) {
        if (options.onSuccess)
            options.onSuccess();
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        report(guard, options, error);
    } catch (...) {
        report(guard, options, StateError(QStringLiteral("Something went wrong.")));
    }
}
