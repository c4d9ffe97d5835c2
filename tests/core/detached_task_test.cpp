/*
 * Checks that a detached coroutine runs on after its caller has returned and that its exception
 * ends as one logged warning, and that StateError carries its message unchanged. The latch holds
 * the coroutine until the test opens it, and a message handler collects the warnings.
 */
#include "support/latch.h"
#include "support/run_sync.h"
#include "core/detached_task.h"
#include "core/state_error.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Qt's message handler is a plain function that can't capture anything, so the list has to live
// outside it.
QStringList g_warnings;

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings.append(message);
}

// The coroutine keeps only the two pointers, so the latch and the flag must outlive it.
QCoro::Task<> failAfterWait(testing_support::Latch* latch, bool* reached)
{
    co_await latch->wait();
    *reached = true;
    throw StateError(QStringLiteral("Another change is still being saved."));
}

}  // namespace

TEST(RunDetached, RunsPastItsCallerAndLogsTheFailureOnce)
{
    g_warnings.clear();
    auto previous = qInstallMessageHandler(captureWarnings);
    bool reached = false;
    testing_support::Latch latch;

    runDetached(failAfterWait(&latch, &reached), QStringLiteral("Saving the language"));
    EXPECT_FALSE(reached);  // suspended at its first wait, owned by nobody
    latch.open();
    EXPECT_TRUE(testing_support::spinUntil([&] { return !g_warnings.isEmpty(); }));
    // Restored before the assertions, since a failing ASSERT returns from the test at once.
    qInstallMessageHandler(previous);

    EXPECT_TRUE(reached);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_EQ(g_warnings.first(), QStringLiteral("Saving the language failed: Another change is still being saved."));
}

TEST(StateError, ItsTextIsTheMessageAlone)
{
    const StateError error(QStringLiteral("This workspace is closed."));
    EXPECT_STREQ(error.what(), "This workspace is closed.");
    EXPECT_EQ(error.message(), QStringLiteral("This workspace is closed."));
}
