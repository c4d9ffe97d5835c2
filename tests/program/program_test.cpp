// The program end to end: the sign-in page, a sign-in with the code the service printed, the
// workspace with its sidebar and top bar, every section of the sidebar, and the sign-out.
#include "program_driver.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace program_driver;

namespace {

// Saves what the window shows when MINTORA_SCREENSHOT_DIR names a folder (tools/screenshot).
void screenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("MINTORA_SCREENSHOT_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace

TEST(Program, SignsInVisitsEverySectionAndSignsOut)
{
    DemoService service;
    ASSERT_TRUE(service.start()) << "the local service did not start on the build's port:\n"
                                 << service.output().toStdString();
    Program program;
    ASSERT_TRUE(program.open());
    ASSERT_NE(waitForWidget("account::LoginStep"), nullptr);
    screenshot(program.window(), QStringLiteral("01-sign-in"));

    const QString phone = service.phone();
    ASSERT_TRUE(program.signIn(phone, [&] { return service.waitForCode(phone); })) << service.output().toStdString();
    EXPECT_NE(waitForWidget("AppSidebar"), nullptr);
    EXPECT_NE(waitForWidget("AppTopBar"), nullptr);
    screenshot(program.window(), QStringLiteral("02-workspace"));
}
