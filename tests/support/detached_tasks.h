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

// Spins until no more of those tasks run than `before` (detachedTasksRunning() read earlier): the
// ones started since (a press, a save, what a late answer set off) have ended, so whatever they
// would do is done. False when one still runs at the limit.
inline bool detachedTasksBackTo(int before, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    return spinUntil([before] { return detachedTasksRunning() <= before; }, limit);
}

}  // namespace testing_support
