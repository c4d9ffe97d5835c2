#pragma once

#include "core/detached_task.h"
#include "core/let_go_aside.h"
#include "core/stall_watch.h"
#include "core/worker_pool.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class DemoStore;

// One reader's reads of the store's content (a screen's figures, an index of its entries). A read
// is a pure function of the values it holds, so that it may run anywhere: here for a small shop,
// on a worker for a large one (large_shop::readsAside of the store's entries).
//
// A result from a worker is fresh while this reader is still there, no read was asked of it
// since, and the store still holds the content generation the read was asked at; only then does
// it reach the reader. Any other (a newer content's is on its way, or nobody asks for it) is let
// go of on a worker: a large shop's result holds many rows.
class ReadAside : public QObject {
public:
    // `what` names a read that failed on a worker in the log.
    ReadAside(std::shared_ptr<const DemoStore> store, QString what, QObject* parent = nullptr);

    // Reads `read()` (a result of the store's content now). For a small shop here, under `label`
    // for the stall watch: the result is returned. For a large one on a worker: nothing is
    // returned, and `take` gets the result on the window's thread once it is made, if fresh.
    // Either way a read still on a worker is overtaken.
    template <typename Read, typename Take>
    std::optional<std::invoke_result_t<Read&>> read(const char* label, Read read, Take take);

    // The reader made its result here without a read: a read still on a worker is overtaken.
    void overtake() { ++asked_; }

private:
    bool readsAside() const;
    quint64 content() const;
    bool fresh(quint64 ask, quint64 content) const;

    template <typename Result, typename Read, typename Take>
    static QCoro::Task<> readOnWorker(QPointer<ReadAside> self, quint64 ask, quint64 content, Read read, Take take);

    std::shared_ptr<const DemoStore> store_;
    QString what_;
    quint64 asked_ = 0;  // reads asked for: only the last one's result is taken
};

template <typename Read, typename Take>
std::optional<std::invoke_result_t<Read&>> ReadAside::read(const char* label, Read read, Take take)
{
    using Result = std::invoke_result_t<Read&>;
    const quint64 ask = ++asked_;
    if (!readsAside()) {
        const stall_watch::Scope watched(label);
        return read();
    }
    runDetached(readOnWorker<Result>(this, ask, content(), std::move(read), std::move(take)), what_);
    return std::nullopt;
}

template <typename Result, typename Read, typename Take>
QCoro::Task<> ReadAside::readOnWorker(QPointer<ReadAside> self, quint64 ask, quint64 content, Read read, Take take)
{
    QFuture<Result> reading = QtConcurrent::run(workerPool(), std::move(read));
    co_await QFuture<void>(reading);
    // Taken out of the future, which would otherwise hold it on past the let-go below.
    Result result = reading.takeResult();
    if (!self || !self->fresh(ask, content)) {
        letGoAside(std::move(result));
        co_return;
    }
    take(std::move(result));
}
