#include "core/worker_pool.h"

#include <QThread>
#include <QThreadPool>

QThreadPool* workerPool()
{
    // Kept to the end of the program, as Qt's own pool is.
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("mintora workers"));
        threads->setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
        return threads;
    }();
    return pool;
}
