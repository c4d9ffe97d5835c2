#include "platform/signal_wait.h"
#include "support/run_sync.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using testing_support::spinUntil;

namespace {

QCoro::Task<> awaitSignal(QTimer* sender, std::chrono::milliseconds limit, int* resumed, std::optional<bool>* came)
{
    *came = co_await platform::signalWithin(sender, &QTimer::timeout, limit);
    ++*resumed;
}

}  // namespace

// The wait resumes its coroutine once, whichever comes first; when the signal is emitted in the
// event loop turn that also ends the limit (a keyring answering just as start-up stops waiting for
// it), the emission's queued call must not reach the ended wait.
TEST(SignalWait, EndsOnceWithTheSignalOrTheLimit)
{
    struct Case {
        const char* name;
        bool senderGone;
        std::optional<std::chrono::milliseconds> emitAfter;
        std::chrono::milliseconds limit;
        std::chrono::milliseconds blockedFor;  // the thread busy before the loop turns again
        std::optional<bool> came;  // none: either is right, once
    };
    const Case cases[] = {
        {"emitted in time", false, 1ms, 5s, 0ms, true},
        {"never emitted", false, std::nullopt, 20ms, 0ms, false},
        {"emitted in the turn that ends the limit", false, 1ms, 20ms, 80ms, std::nullopt},
        {"no sender", true, std::nullopt, 5s, 0ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTimer sender;
        sender.setSingleShot(true);
        int resumed = 0;
        std::optional<bool> came;
        auto waiting = awaitSignal(c.senderGone ? nullptr : &sender, c.limit, &resumed, &came);
        if (c.emitAfter)
            sender.start(*c.emitAfter);
        QThread::msleep(c.blockedFor.count());  // the stimulus: the thread is blocked
        EXPECT_TRUE(spinUntil([&] { return resumed > 0; }));
        // A late call of the signal would come when the sender fires.
        EXPECT_TRUE(spinUntil([&] { return !sender.isActive(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(resumed, 1);
        ASSERT_TRUE(came.has_value());
        if (c.came) {
            EXPECT_EQ(*came, *c.came);
        }
    }
}
