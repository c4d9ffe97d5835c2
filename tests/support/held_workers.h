#pragma once

#include "core/worker_pool.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

namespace testing_support {

// Keeps every thread of the program's worker pool busy until released, so work handed to a worker waits:
// a test's changes surely come while the read of an earlier content is still on its way. A read
// that ends before its task awaits it would otherwise be taken at once, and the test would see
// each content's result.
class HeldWorkers {
public:
    HeldWorkers() : gate_(std::make_shared<QSemaphore>()), held_(workerPool()->maxThreadCount())
    {
        // The pool takes its tasks in order: whatever comes after these waits until they end.
        for (int thread = 0; thread < held_; ++thread)
            workerPool()->start([gate = gate_] { gate->acquire(); });
    }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;
    ~HeldWorkers() { release(); }

    void release()
    {
        gate_->release(held_);
        held_ = 0;
    }

private:
    std::shared_ptr<QSemaphore> gate_;
    int held_;
};

}  // namespace testing_support
