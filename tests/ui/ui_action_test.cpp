#include "ui/ui_action.h"
#include "core/state_error.h"
#include "support/run_sync.h"

#include <QCoroTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spinUntil;

namespace {

struct RecordingToasts : ErrorToastSink {
    void showError(QWidget* screen, const QString& message) override { shown.append({screen, message}); }
    QList<std::pair<QWidget*, QString>> shown;
};

// An action that waits until released, then fails or succeeds.
struct Gate {
    bool released = false;
    int runs = 0;
    QCoro::Task<> run(bool fail)
    {
        ++runs;
        while (!released)
            co_await QCoro::sleepFor(2ms);
        if (fail)
            throw StateError(QStringLiteral("Another change is still being saved."));
    }
};

class UiAction : public ::testing::Test {
protected:
    void SetUp() override { setErrorToastSink(toasts); }
    void TearDown() override { setErrorToastSink(nullptr); }
    std::shared_ptr<RecordingToasts> toasts = std::make_shared<RecordingToasts>();
};

}  // namespace

TEST_F(UiAction, OneActionPerScreenAtATime)
{
    QWidget screen, other;
    Gate gate;
    auto first = runUiAction(&screen, [&] { return gate.run(false); });
    runSync(runUiAction(&screen, [&] { return gate.run(false); }));  // ignored, returns at once
    EXPECT_EQ(gate.runs, 1);

    Gate elsewhere;
    elsewhere.released = true;
    runSync(runUiAction(&other, [&] { return elsewhere.run(false); }));  // another screen runs
    EXPECT_EQ(elsewhere.runs, 1);

    gate.released = true;
    runSync(std::move(first));
    runSync(runUiAction(&screen, [&] { return gate.run(false); }));  // free again
    EXPECT_EQ(gate.runs, 2);
    EXPECT_TRUE(toasts->shown.isEmpty());
}

TEST_F(UiAction, AFailureBecomesAnErrorToastOnItsScreen)
{
    QWidget screen;
    Gate gate;
    gate.released = true;
    EXPECT_NO_THROW(runSync(runUiAction(&screen, [&] { return gate.run(true); })));
    ASSERT_EQ(toasts->shown.size(), 1);
    EXPECT_EQ(toasts->shown[0].first, &screen);
    EXPECT_EQ(toasts->shown[0].second, QStringLiteral("Another change is still being saved."));
}

TEST_F(UiAction, NothingHappensAfterTheScreenClosed)
{
    auto* screen = new QWidget;
    Gate gate;
    auto running = runUiAction(screen, [&] { return gate.run(true); });
    delete screen;
    // A new screen (perhaps at the same address) is not blocked by the dead one.
    QWidget next;
    Gate other;
    other.released = true;
    runSync(runUiAction(&next, [&] { return other.run(false); }));
    EXPECT_EQ(other.runs, 1);

    gate.released = true;
    runSync(std::move(running));
    EXPECT_TRUE(toasts->shown.isEmpty());
}
