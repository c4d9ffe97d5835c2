// The form side sheet: the footer's submit button follows the action its body installs.
#include "features/common/form_sheet.h"

#include "support/detached_tasks.h"
#include "support/gtest_printers.h"
#include "support/latch.h"
#include "support/run_sync.h"
#include "support/shown_window.h"

#include "core/state_error.h"
#include "ui/app_button.h"
#include "ui/overlay_layer.h"

#include <QLabel>
#include <QPointer>

using std::chrono::milliseconds;
using testing_support::runSync;
using testing_support::spinUntil;

namespace {

// A submit action the test ends by hand: each run waits until the test opens the gate, which
// then closes again for the next run.
struct Gate {
    // Counts runs as they start, before they wait at the gate, so a second run would show even
    // while the first is held.
    int runs = 0;
    // Read after the wait, so it decides the outcome of a run at the moment the gate lets it
    // through.
    bool fail = false;
    std::shared_ptr<testing_support::Latch> latch = std::make_shared<testing_support::Latch>();

    // Opens the current latch only. If no run is waiting, the latch stays open and the next run
    // passes straight through.
    void open() { latch->open(); }

    // The action refers back to this Gate, so the Gate must outlive every run; tests that leave a
    // run going wait for it to end before they return.
    FormSheetHandle::SubmitAction action()
    {
        return [this]() -> QCoro::Task<> {
            ++runs;
            // The run keeps its own reference to the latch it waits on, because the member is
            // replaced afterwards.
            const std::shared_ptr<testing_support::Latch> current = latch;
            co_await current->wait();
            // Closes the gate for the next run. It comes before the throw so that a failed run
            // renews the latch too.
            latch = std::make_shared<testing_support::Latch>();
            if (fail)
                throw StateError(QStringLiteral("Could not save the payment."));
        };
    }
};

// Shows a sheet in a real window and keeps its handle, its two footer buttons and the value it
// closes with. The builder passed to open() must store the handle itself if the test needs it.
class FormSheetTest : public testing::Test {
protected:
    // Opens a sheet whose body keeps the handle for the test and installs nothing itself.
    void open(FormSheetBuilder builder = {})
    {
        if (!builder) {
            builder = [this](QWidget*, FormSheetHandle* h) {
                handle = h;
                return new QLabel(QStringLiteral("Amount"));
            };
        }
        // A test may open a second sheet, so the outcome of the first must not be taken for that
        // of the second.
        closed = false;
        result.reset();
        QCoro::connect(
            showFormSheet<QString>(
                &w.widget, std::move(builder),
                {.title = u"Record payment", .submitLabel = u"Save payment", .submitIcon = AppIcon("check")}),
            &w.widget, [this](std::optional<QString> value) {
                result = std::move(value);
                closed = true;
            });
        ASSERT_FALSE(w.layer->openRoutes().isEmpty());
        OverlayRoute* route = w.layer->openRoutes().last();
        submit = route->findChild<AppButton*>(QStringLiteral("formSheetSubmit"));
        cancel = route->findChild<AppButton*>(QStringLiteral("formSheetCancel"));
        ASSERT_NE(submit, nullptr);
        ASSERT_NE(cancel, nullptr);
    }

    void TearDown() override
    {
        // Closes whatever a test left open, then spins until the layer is empty, because a closed
        // route does not vanish at once.
        for (OverlayRoute* route : w.layer->openRoutes())
            route->close();
        spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, milliseconds(1000));
    }

    MainWindow w;
    // QPointer turns null when its object is deleted, which lets a test see that a closed sheet
    // took its handle with it.
    QPointer<FormSheetHandle> handle;
    QPointer<AppButton> submit;
    QPointer<AppButton> cancel;
    std::optional<QString> result;
    bool closed = false;
};

TEST_F(FormSheetTest, SubmitIsEnabledOnlyAfterTheFrameThatInstalledTheAction)
{
    open();
    QCoreApplication::processEvents();
    EXPECT_FALSE(submit->isActionable()) << "a body that installs nothing leaves it disabled";
    EXPECT_EQ(submit->label(), QStringLiteral("Save payment"));

    Gate gate;
    int notices = 0;
    // Counts the handle's change signals: one when the first action is installed and none when it
    // is replaced.
    QObject::connect(handle, &FormSheetHandle::changed, [&] { ++notices; });
    handle->setOnSubmit(gate.action());
    EXPECT_FALSE(submit->isActionable()) << "not before the current event is done";
    QCoreApplication::processEvents();
    EXPECT_TRUE(submit->isActionable());
    EXPECT_EQ(notices, 1);

    handle->setOnSubmit(gate.action());
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 1) << "replacing an installed action announces nothing";
}

TEST_F(FormSheetTest, ABodyThatInstallsWhileItIsBuiltGetsAnEnabledButton)
{
    Gate gate;
    open([&](QWidget*, FormSheetHandle* h) {
        handle = h;
        h->setOnSubmit(gate.action());
        return new QLabel(QStringLiteral("Amount"));
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(submit->isActionable());
}

TEST_F(FormSheetTest, ADoublePressRunsOnceAndAFailureReEnablesAndReachesTheCaller)
{
    open();
    Gate gate;
    gate.fail = true;
    handle->setOnSubmit(gate.action());
    QCoreApplication::processEvents();

    // The first click's run is held at the gate, so the second click meets a busy sheet and must
    // not start another.
    QTest::mouseClick(submit, Qt::LeftButton);
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_EQ(gate.runs, 1);
    EXPECT_TRUE(handle->isBusy());
    EXPECT_TRUE(submit->isLoading());
    EXPECT_FALSE(submit->isActionable());
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return !handle->isBusy(); }));
    EXPECT_FALSE(submit->isLoading());
    EXPECT_TRUE(submit->isActionable()) << "pressable again after a failure";
    EXPECT_FALSE(closed) << "the sheet stays open";

    // Called directly, the failure reaches the caller.
    gate.open();
    // The gate was opened beforehand because runSync does not return until the task ends. The
    // failed first run left a new latch, and that open one lets this run through.
    EXPECT_THROW(runSync(handle->submit()), StateError);
    EXPECT_EQ(gate.runs, 2);
}

TEST_F(FormSheetTest, ClosingWhileTheSubmitRunsIsHarmless)
{
    QPointer<QWidget> sheet;
    Gate gate;
    open([&](QWidget* s, FormSheetHandle* h) {
        handle = h;
        sheet = s;
        h->setOnSubmit(gate.action());
        return new QLabel(QStringLiteral("Amount"));
    });
    QCoreApplication::processEvents();
    // Taken before the click, so a return to this number later means the held submit has finished.
    const int running = detachedTasksRunning();
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(handle->isBusy());
    int notices = 0;
    // Connected only after the sheet is busy, so the signal for the start is not counted and
    // anything counted would come from closing or finishing.
    QObject::connect(handle, &FormSheetHandle::changed, [&] { ++notices; });

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(result, std::nullopt);
    // After closing, the handle may already be deleted or may still exist in its disposed state;
    // both are accepted here.
    EXPECT_TRUE(!handle || handle->isDisposed());
    // The sheet leaves the screen and is deleted, handle and footer with it, while the save runs.
    ASSERT_TRUE(spinUntil([&] { return sheet.isNull() && handle.isNull(); }));
    gate.open();
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the submit has ended
    EXPECT_EQ(notices, 0);

    // Still open but disposed: finishing notifies no one either.
    Gate second;
    open([&](QWidget*, FormSheetHandle* h) {
        handle = h;
        h->setOnSubmit(second.action());
        return new QLabel;
    });
    QCoreApplication::processEvents();
    const int stillRunning = detachedTasksRunning();
    QTest::mouseClick(submit, Qt::LeftButton);
    notices = 0;
    QObject::connect(handle, &FormSheetHandle::changed, [&] { ++notices; });
    // Disposing by hand leaves the handle alive, so the end of the run can be observed: busy is
    // cleared, yet no change is signalled.
    handle->dispose();
    second.open();
    ASSERT_TRUE(testing_support::detachedTasksBackTo(stillRunning));
    EXPECT_FALSE(handle->isBusy());
    EXPECT_EQ(notices, 0);
}

TEST_F(FormSheetTest, CancelClosesWithNoValueAndTheBodyClosesWithItsOwn)
{
    open();
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(result, std::nullopt);

    // open() looks up the buttons in the last route, so the first sheet has to be gone before the
    // second is shown.
    spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, milliseconds(1000));
    QPointer<QWidget> sheet;
    open([&](QWidget* s, FormSheetHandle* h) {
        sheet = s;
        // The action holds the sheet weakly, so it does not keep a dangling pointer if the sheet
        // is deleted first. The text it closes with is the value the caller of showFormSheet
        // receives.
        h->setOnSubmit([s = QPointer(s)]() -> QCoro::Task<> {
            closeOverlay(s, QStringLiteral("pay-1"));
            co_return;
        });
        return new QLabel;
    });
    QCoreApplication::processEvents();
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(result, QStringLiteral("pay-1"));
}

}  // namespace
