#pragma once

#include "core/detached_task.h"
#include "support/run_sync.h"

#include <chrono>

namespace testing_support {

// Spins until every task started through runDetached, and every user action (runUiAction), has
// ended: what a fixture waits for before the client, server or stores those tasks use go. False
// when one still runs at the limit.
inline bool detachedTasksEnd(std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    return spinUntil([] { return detachedTasksRunning() == 0; }, limit);
}

}  // namespace testing_support
