// The program's own start: a plain QApplication on the real platform (Xvfb in CI), no doubles.
#include "platform/session_bus.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    platform::avoidSessionBusAutolaunch();  // as the program's main does
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
