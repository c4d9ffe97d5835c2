/*
 * Waits a fixed time by polling a condition that never holds.
 */
#include "run_sync.h"

namespace testing_support {

void spin(std::chrono::milliseconds duration)
{
    spinUntil([] { return false; }, duration);
}

}  // namespace testing_support
