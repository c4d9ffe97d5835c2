#include "ui/ui_action.h"

#include "core/state_error.h"

#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcUiAction, "mintora.actions")

namespace {

std::shared_ptr<ErrorToastSink>& sinkSlot()
{
    static std::shared_ptr<ErrorToastSink> sink;
    return sink;
}

// Screens whose action is running, each with the number of its run. A screen that dies mid-run
// leaves at once, so a new screen at the same address is not blocked; the run's own clean-up then
// removes only its own entry.
QHash<QWidget*, quint64>& runningScreens()
{
    static QHash<QWidget*, quint64> screens;
    return screens;
}

}  // namespace

void setErrorToastSink(std::shared_ptr<ErrorToastSink> sink) { sinkSlot() = std::move(sink); }

QCoro::Task<> runUiAction(QWidget* screen, std::function<QCoro::Task<>()> action)
{
    static quint64 lastRun = 0;
    if (!screen || runningScreens().contains(screen))
        co_return;

    const quint64 run = ++lastRun;
    QPointer<QWidget> guard(screen);
    runningScreens().insert(screen, run);
    const QMetaObject::Connection forget = QObject::connect(screen, &QObject::destroyed, screen, [screen, run] {
        if (runningScreens().value(screen) == run)
            runningScreens().remove(screen);
    });

    QString failure;
    bool failed = false;
    try {
        co_await action();
    } catch (const std::exception& error) {
        failed = true;
        failure = failureText(error);
    } catch (...) {
        failed = true;
    }

    QObject::disconnect(forget);
    if (guard && runningScreens().value(screen) == run)
        runningScreens().remove(screen);
    if (failed && guard) {
        if (auto sink = sinkSlot())
            sink->showError(guard, failure);
        else
            qCWarning(lcUiAction).noquote() << "action failed:" << failure;
    }
}
