// Every test binary runs inside one QApplication on the offscreen platform, with the platform
// services replaced by in-memory doubles (no test touches the user's keyring or clipboard).
#include "support/platform_doubles.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing_support::installPlatformDoubles();
    return RUN_ALL_TESTS();
}
