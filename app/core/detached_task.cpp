/*
 * Drives unawaited tasks inside a coroutine that logs their failures and stops them there, and
 * keeps one count of the tasks still running.
 */
#include "core/detached_task.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcDetached, "mintora.tasks")

namespace {

int running = 0;

// Both parameters are taken by value: they then live in the coroutine's frame, while references
// could dangle once it suspends.
QCoro::Task<> watch(QCoro::Task<> task, QString what)
{
    const DetachedTaskCount counted;
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        // Errors of this code base carry user-facing texts, never tokens or codes.
        qCWarning(lcDetached).noquote() << what << "failed:" << error.what();
    } catch (...) {
        qCWarning(lcDetached).noquote() << what << "failed";
    }
}

}  // namespace

void runDetached(QCoro::Task<> task, QString what)
{
    watch(std::move(task), std::move(what));
}

DetachedTaskCount::DetachedTaskCount()
{
    ++running;
}

DetachedTaskCount::~DetachedTaskCount()
{
    --running;
}

int detachedTasksRunning()
{
    return running;
}
