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
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    waitUntil([] { return false; }, std::chrono::milliseconds(400));  // let the transitions end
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
    const QString failure = program.signIn(phone, [&] { return service.waitForCode(phone); });
    if (!failure.isEmpty())
        screenshot(program.window(), QStringLiteral("sign-in-failed"));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << service.output().toStdString();
    QWidget* sidebar = waitForWidget("AppSidebar");
    ASSERT_NE(sidebar, nullptr);
    EXPECT_NE(waitForWidget("AppTopBar"), nullptr);
    screenshot(program.window(), QStringLiteral("02-workspace"));

    // Every entry of the sidebar, top to bottom.
    QList<QWidget*> tiles;
    for (QWidget* tile : sidebar->findChildren<QWidget*>()) {
        if (tile->objectName().startsWith(QStringLiteral("navTile.")))
            tiles.append(tile);
    }
    std::sort(tiles.begin(), tiles.end(), [](QWidget* a, QWidget* b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    EXPECT_EQ(tiles.size(), 19);
    int shot = 3;
    for (QWidget* tile : tiles) {
        const QString slug = tile->objectName().mid(QStringLiteral("navTile.").size());
        tile->ensurePolished();
        click(tile);
        EXPECT_TRUE(waitUntil([&] { return shownSection() == slug; })) << slug.toStdString();
        screenshot(program.window(), QStringLiteral("%1-%2").arg(shot++, 2, 10, QLatin1Char('0')).arg(slug));
    }

    QWidget* account = waitForNamed(QStringLiteral("profileMenu"));
    ASSERT_NE(account, nullptr);
    click(account);
    QWidget* signOut = waitForNamed(QStringLiteral("profileMenu.signout"));
    ASSERT_NE(signOut, nullptr);
    click(signOut);
    EXPECT_NE(waitForWidget("account::LoginStep"), nullptr);
    EXPECT_EQ(visibleWidget("Workspace"), nullptr);
}
