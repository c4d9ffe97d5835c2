/*
 * Drives runUiAction with work a test can hold open, and checks where the outcome goes: a toast, a
 * notice, a failure handler or the success continuation. A Gate supplies the coroutine, counts its
 * starts and decides whether it waits, succeeds or throws. Tests that look at the state in mid-run
 * keep the task in a variable, make their checks, release the gate and then let runSync finish the
 * task. Toasts are reached through AppToast's static calls rather than through a screen, so the
 * fixture dismisses them after each test. The last test covers UiGuard, which ties callbacks to a
 * widget's life.
 */
#include "core/state_error.h"
#include "support/gtest_printers.h"
#include "support/latch.h"
#include "support/run_sync.h"
#include "support/shown_window.h"
#include "ui/app_button.h"
#include "ui/inline_notice.h"
#include "ui/toast.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using testing_support::runSync;

namespace {

// Work that waits until released (at once when made released), then fails with `failure` (when
// set) or succeeds.
struct Gate {
    bool released = false;
    // Counts starts of the coroutine body, not finished runs, so an ignored start leaves it
    // unchanged.
    int runs = 0;
    std::function<void()> failure;
    std::shared_ptr<testing_support::Latch> latch = std::make_shared<testing_support::Latch>();

    // Both steps are needed: the latch wakes work that already waits, the flag lets work started
    // later skip the wait. The gate never closes again.
    void release()
    {
        released = true;
        latch->open();
    }

    // A lambda coroutine reads its captures from the closure, not from its own frame, so the gate
    // and the returned function must both live until the task ends.
    std::function<QCoro::Task<>()> work()
    {
        return [this]() -> QCoro::Task<> {
            ++runs;
            if (!released) {
                const std::shared_ptr<testing_support::Latch> held = latch;
                co_await held->wait();
            }
            // Comes after the wait, so a gated failure surfaces only once the gate is released.
            if (failure)
                failure();
        };
    }
};

void failWithStateError()
{
    throw StateError(QStringLiteral("Another change is still being saved."));
}

class UiAction : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
    }

    QStringList errorToasts() const
    {
        QStringList shown;
        for (const ToastData& toast : AppToast::items())
            if (toast.tone == ToastTone::error)
                shown << toast.message.shown();
        return shown;
    }

    // Declared before `screen`, which is built as a child of its widget and is deleted with it.
    MainWindow window;
    QWidget* screen = new QWidget(&window.widget);
};

}  // namespace

// With neither a notice nor a handler set, the failure becomes an error toast. Each round checks
// all three places, so a failure reported twice is caught too.
TEST_F(UiAction, AFailureGoesToTheToastTheNoticeOrTheHandlerAsTheScreenChooses)
{
    enum class Report { toast, notice, handler };
    for (Report report : {Report::toast, Report::notice, Report::handler}) {
        SCOPED_TRACE(int(report));
        // Drops the toast of the first round, which the later rounds would otherwise find.
        TearDown();
        auto* notice = new InlineNotice(UiText(), BadgeTone::danger, screen);
        notice->hide();
        QString handled;
        UiActionOptions options;
        if (report == Report::notice)
            options.notice = notice;
        if (report == Report::handler)
            options.onFailure = [&](const std::exception& failure) { handled = failureText(failure); };
        bool succeeded = false;
        options.onSuccess = [&] { succeeded = true; };

        Gate gate{.released = true, .failure = failWithStateError};
        EXPECT_NO_THROW(runSync(runUiAction(screen, gate.work(), options)));

        const QString message = QStringLiteral("Another change is still being saved.");
        EXPECT_EQ(errorToasts(), report == Report::toast ? QStringList{message} : QStringList{});
        EXPECT_EQ(!notice->isHidden(), report == Report::notice);
        EXPECT_EQ(notice->message(), report == Report::notice ? message : QString());
        EXPECT_EQ(handled, report == Report::handler ? message : QString());
        EXPECT_FALSE(succeeded);
        delete notice;
    }
}

TEST_F(UiAction, SuccessRunsTheContinuationAndEmptiesTheNoticeAtTheNextStart)
{
    auto* notice = new InlineNotice(UiText(), BadgeTone::danger, screen);
    auto* button = new AppButton(u"Save", AppButtonVariant::primary, AppButtonSize::md, screen);
    Gate failing{.released = true, .failure = failWithStateError};
    // Leaves a message in the notice, so the next start has something to clear.
    runSync(runUiAction(screen, failing.work(), {.notice = notice}));
    ASSERT_FALSE(notice->isHidden());

    Gate gate;
    int successes = 0;
    auto running =
        runUiAction(screen, gate.work(), {.button = button, .notice = notice, .onSuccess = [&] { ++successes; }});
    EXPECT_TRUE(notice->isHidden()) << "the old failure goes when the action starts again";
    EXPECT_TRUE(notice->message().isEmpty());
    EXPECT_TRUE(button->isLoading());
    gate.release();
    runSync(std::move(running));
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(button->isLoading());
    EXPECT_TRUE(notice->isHidden());
    EXPECT_TRUE(errorToasts().isEmpty());
}

TEST_F(UiAction, ASecondStartWhileOneRunsIsIgnoredPerScreenAndKey)
{
    QWidget other;
    Gate gate;
    auto first = runUiAction(screen, gate.work());
    EXPECT_TRUE(uiActionRunning(screen));
    // The gate is still closed, so a start that was not ignored would wait at the latch here.
    runSync(runUiAction(screen, gate.work()));  // ignored, returns at once
    EXPECT_EQ(gate.runs, 1);

    Gate elsewhere{.released = true};
    runSync(runUiAction(&other, elsewhere.work()));  // another screen runs
    runSync(runUiAction(screen, elsewhere.work(), {.key = QStringLiteral("resend")}));  // another action of it too
    runSync(runUiAction(screen, elsewhere.work(), {.exclusive = false}));  // and one that is not exclusive
    EXPECT_EQ(elsewhere.runs, 3);
    EXPECT_FALSE(uiActionRunning(screen, QStringLiteral("resend")));

    gate.release();
    runSync(std::move(first));
    EXPECT_FALSE(uiActionRunning(screen));
    runSync(runUiAction(screen, gate.work()));  // free again
    EXPECT_EQ(gate.runs, 2);
    EXPECT_TRUE(errorToasts().isEmpty());
}

TEST_F(UiAction, AScreenClosedMidRequestSeesNothingOfItsResult)
{
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        auto* closing = new QWidget(&window.widget);
        // Has no parent, so it survives the screen and its message can still be read; the test
        // deletes it itself.
        auto* notice = new InlineNotice(UiText(), BadgeTone::danger);  // outlives the screen
        int continuations = 0;
        Gate gate;
        if (fails)
            gate.failure = failWithStateError;
        auto running = runUiAction(closing, gate.work(), {.notice = notice, .onSuccess = [&] { ++continuations; }});
        delete closing;
        // A new screen (perhaps at the same address) is not blocked by the closed one.
        QWidget next;
        Gate other{.released = true};
        runSync(runUiAction(&next, other.work()));
        EXPECT_EQ(other.runs, 1);

        gate.release();
        runSync(std::move(running));
        EXPECT_EQ(continuations, 0);
        EXPECT_TRUE(notice->message().isEmpty());
        EXPECT_TRUE(errorToasts().isEmpty());
        delete notice;
    }
}

// An int is no std::exception, yet the handler takes one, so the action has to pass a substitute,
// which reads as the general message.
TEST_F(UiAction, AFailureThatIsNoExceptionOfOursStillReadsAsOne)
{
    Gate gate{.released = true, .failure = [] { throw 42; }};
    QString handled;
    runSync(runUiAction(screen, gate.work(),
                        {.onFailure = [&](const std::exception& failure) { handled = failureText(failure); }}));
    EXPECT_EQ(handled, QStringLiteral("Something went wrong."));
}

TEST(UiGuardTest, CallbacksAndChecksStopWithTheScreen)
{
    auto* screen = new QWidget;
    const UiGuard<QWidget> guard(screen);
    int calls = 0;
    // The guard supplies the widget and the caller only the rest: resize(120) arrives as (screen,
    // 120). Once the screen is deleted the call does nothing, so `calls` stays at 1.
    auto resize = guard.bind([&](QWidget& widget, int width) {
        widget.resize(width, 10);
        ++calls;
    });
    resize(120);
    EXPECT_TRUE(guard);
    EXPECT_EQ(guard->width(), 120);

    delete screen;
    resize(200);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(guard);
    EXPECT_EQ(guard.get(), nullptr);
}
