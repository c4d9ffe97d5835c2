#pragma once

#include "core/free_memory.h"
#include "core/worker_pool.h"

#include <QThreadPool>

#include <utility>

// Lets a worker drop `held`: the last references to a large shop's lists or rows (a hundred
// thousand records, far apart in memory) take a while to let go of on the window's thread. The
// pages they leave free go back to the system soon after.
template <typename Held>
void letGoAside(Held held)
{
    workerPool()->start([held = std::move(held)]() mutable {
        {
            Held gone = std::move(held);
        }
        giveBackFreeMemorySoon();
    });
}
