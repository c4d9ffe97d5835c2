/*
 * Returns free heap pages to the system, either at once or through one background thread that
 * merges requests. Each ask raises a counter under the lock; the thread waits for a quiet spell,
 * makes one pass and records the asks it covered, which waitForGivingBack() waits for.
 */
#include "core/free_memory.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void giveBackFreeMemory()
{
#if defined(M_TOP_PAD)  // glibc's
    malloc_trim(1 << 20);
#endif
}

namespace {

// How long the asks must stop before a pass: the releases of one save come within this.
constexpr std::chrono::milliseconds kSettle(150);

struct GivingBack {
    std::mutex lock;
    std::condition_variable changed;
    quint64 asked = 0;
    quint64 served = 0;  // the asks a finished pass came after
    quint64 passes = 0;
    std::chrono::steady_clock::time_point lastAsk;
};

GivingBack& givingBack()
{
    // Never deleted, because the detached thread uses it until the process ends.
    static GivingBack* const state = [] {
        auto* made = new GivingBack;  // kept to the end, as its thread
        std::thread([made] {
            std::unique_lock held(made->lock);
            for (;;) {
                made->changed.wait(held, [made] { return made->asked != made->served; });
                // A new ask moves lastAsk, so the deadline is worked out again: asks at 0 and 100
                // ms lead to one pass at about 250 ms.
                while (std::chrono::steady_clock::now() < made->lastAsk + kSettle)
                    made->changed.wait_until(held, made->lastAsk + kSettle);
                // Taken before the pass: an ask that arrives during it stays unserved and brings
                // another pass.
                const quint64 covered = made->asked;
                held.unlock();
                giveBackFreeMemory();
                held.lock();
                made->served = covered;
                ++made->passes;
                made->changed.notify_all();
            }
        }).detach();
        return made;
    }();
    return *state;
}

}  // namespace

void giveBackFreeMemorySoon()
{
    GivingBack& state = givingBack();
    {
        const std::lock_guard held(state.lock);
        ++state.asked;
        state.lastAsk = std::chrono::steady_clock::now();
    }
    state.changed.notify_all();
}

void waitForGivingBack()
{
    GivingBack& state = givingBack();
    std::unique_lock held(state.lock);
    state.changed.wait(held, [&state] { return state.served == state.asked; });
}

quint64 givingBackPasses()
{
    GivingBack& state = givingBack();
    const std::lock_guard held(state.lock);
    return state.passes;
}
