/*
 * Polls a condition on the calling thread, delivering events between checks.
 */
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace testing_support {

template <typename Predicate>
bool spinUntil(Predicate done, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    // Checked before the deadline, so a condition that already holds succeeds even with a zero
    // limit.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace testing_support
