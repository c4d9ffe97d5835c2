// Every test binary runs inside one QApplication on the offscreen platform, with the platform
// services replaced by in-memory doubles (no test touches the user's keyring or clipboard).
#include "core/detached_task.h"
#include "support/platform_doubles.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A sheet or dialog that was closed, or destroyed with its window, resumes the task awaiting it
// from the event loop. After each test the events already due are delivered (a few rounds, and
// more while detached tasks still run), so such tasks end and free what they hold rather than
// wait in a process that exits. Nothing blocks here: a task waiting on what will not come stays.
class FinishResumedTasks : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        for (int round = 0; round < 50 && (round < 3 || detachedTasksRunning() > 0); ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FinishResumedTasks);
    testing_support::installPlatformDoubles();
    return RUN_ALL_TESTS();
}
