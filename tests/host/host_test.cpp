#include "host_window.h"
#include "support/run_sync.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    // Stays -1 for a run that did not end normally, so a crash can't be taken for one of the
    // program's own exit codes, 0 or 1.
    int exitCode = -1;
    QString stderrText;
};

// Runs a copy of the program from a fresh folder, with `library` (if any) as its data/app.so.
ProgramRun runProgramCopy(const QString& library, const QStringList& env)
{
    // Declared before the process, so it is destroyed after it: the folder is not removed while
    // the process object still exists.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("mintora_desktop_web"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(HOST_PROGRAM), program));
    // An empty path leaves out the data folder altogether, which is how a test gets a program that
    // finds no library.
    if (!library.isEmpty()) {
        QDir(folder.path()).mkdir(QStringLiteral("data"));
        EXPECT_TRUE(QFile::copy(library, folder.filePath(QStringLiteral("data/app.so"))));
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display. The test's own pairs are
    // inserted after it and would win over it.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Each pair is split at its first "=" and the rest is kept whole: "A=b=c" sets A to "b=c".
    for (const QString& pair : env)
        environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process.setProcessEnvironment(environment);
    process.start(program, {});
    EXPECT_TRUE(process.waitForFinished(30000));
    // The exit code means something only after a normal exit. After a crash it is replaced by -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

const QString fakeLibrary = QStringLiteral(FAKE_APP_DATA "/app.so");

// The library closes its own window 50 ms after it is shown, so an exit code of 0 also tells that
// the host did show it.
TEST(HostProgram, ClosingTheWindowEndsWithZero)
{
    const ProgramRun run = runProgramCopy(fakeLibrary, {QStringLiteral("FAKE_APP_CLOSE_WHEN_SHOWN=1")});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
}

// Covers two failures with one outcome: no library in the data folder, and a library whose create
// function returns null. Both print the same message and end with 1.
TEST(HostProgram, AnApplicationThatCannotBeLoadedOrStartedEndsWithOne)
{
    ProgramRun run = runProgramCopy(QString(), {});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.stderrText.contains(QStringLiteral("Failed to create view controller.")));

    run = runProgramCopy(fakeLibrary, {QStringLiteral("FAKE_APP_NO_ENGINE=1")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.stderrText.contains(QStringLiteral("Failed to create view controller.")));
}

TEST(HostWindow, StaysHiddenUntilTheFirstFrameAndRegistersThePluginsInOrder)
{
    host::HostWindow window(embedding::EngineProject(QStringLiteral(FAKE_APP_DATA)));
    // No event loop turn has happened between this call and the checks below, so they see the
    // window as creation left it: placed, titled and with its plugins registered, but hidden.
    ASSERT_TRUE(window.createWindow(QStringLiteral("Mintora"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_FALSE(window.window()->isVisible());
    EXPECT_EQ(window.window()->geometry(), QRect(10, 10, 1280, 720));
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("Mintora"));
    embedding::Engine* engine = window.viewController()->engine();
    EXPECT_EQ(engine->registeredPlugins(),
              (QStringList{QStringLiteral("SecureStoragePlugin"), QStringLiteral("ScreenInfoPlugin"),
                           QStringLiteral("UrlLauncherPlugin"), QStringLiteral("WindowManagerPlugin")}));
    EXPECT_EQ(window.contentView(), engine->view());
    EXPECT_EQ(engine->view()->size(), QSize(1280, 720));

    EXPECT_TRUE(testing_support::spinUntil([&] { return window.window()->isVisible(); }));
}

TEST(HostWindow, ShowsOnlyOnceTheContentHasPaintedAtItsFinalPlace)
{
    // The application puts its content in when the test lets it, having moved the window first.
    qputenv("FAKE_APP_CONTENT_HELD", "1");
    host::HostWindow window(embedding::EngineProject(QStringLiteral(FAKE_APP_DATA)));
    ASSERT_TRUE(window.createWindow(QStringLiteral("Mintora"), QPoint(10, 10), QSize(1280, 720)));
    // The library reads the variable when it creates the engine, so it is no longer needed here.
    // Left set, it would hold back the content in the later tests of this process too.
    qunsetenv("FAKE_APP_CONTENT_HELD");

    // What the window looked like when it was first shown.
    struct AtShow final : QObject {
        QWidget* frame = nullptr;
        bool contentPainted = false;
        // Empty until the first show. It doubles as the mark that the show was recorded, so a
        // later show can't overwrite what was seen at the first.
        std::optional<QRect> geometry;
        std::optional<bool> contentThere;
        // Installed on the application object, this sees the events of the widgets before they get
        // them. Returning false passes each one on, so watching changes nothing.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched->objectName() == QStringLiteral("fakeAppContent"))
                contentPainted = true;
            if (event->type() == QEvent::Show && watched == frame && !geometry) {
                geometry = frame->geometry();
                // Copies the flag at the moment of the show. A content paint that comes only
                // afterwards sets `contentPainted` but leaves this false, and the test then fails.
                contentThere = contentPainted;
            }
            return false;
        }
    } atShow;
    atShow.frame = window.window();
    QApplication::instance()->installEventFilter(&atShow);

    // Three turns of the event loop: the first redraw the creation asked for, its paint and the
    // frame callback a paint sets off have all had their turn, with no content yet.
    int turns = 0;
    // Each run posts the next as a zero timer, so the count goes up once per timer: runs 1 and 2
    // post again, run 3 stops. The locals are captured by reference, so the chain has to end
    // before the test returns.
    std::function<void()> turn = [&] {
        if (++turns < 3)
            QTimer::singleShot(0, turn);
    };
    QTimer::singleShot(0, turn);
    ASSERT_TRUE(testing_support::spinUntil([&] { return turns == 3; }));
    EXPECT_FALSE(window.window()->isVisible()) << "an empty window must not show";
    QWidget* view = window.window()->findChild<QWidget*>(QStringLiteral("fakeAppView"));
    ASSERT_NE(view, nullptr);
    // Setting the property sends the view an event at once. The library's filter answers it by
    // moving the window and then adding the content, so both are done when this call returns.
    view->setProperty("fakeAppRelease", true);
    ASSERT_TRUE(testing_support::spinUntil([&] { return window.window()->isVisible(); }));
    QApplication::instance()->removeEventFilter(&atShow);
    ASSERT_TRUE(atShow.geometry.has_value());
    // This is the rectangle the library sets on release. The one given at creation, (10, 10, 1280
    // x 720), would mean the window was shown too early.
    EXPECT_EQ(*atShow.geometry, QRect(300, 200, 1000, 700));
    EXPECT_TRUE(atShow.contentThere.value_or(false)) << "the first shown frame has the content";
}

TEST(HostWindow, AWindowSwitchKeepsTheFocusedFieldInsideTheContent)
{
    host::HostWindow window(embedding::EngineProject(QStringLiteral(FAKE_APP_DATA)));
    ASSERT_TRUE(window.createWindow(QStringLiteral("Mintora"), QPoint(10, 10), QSize(800, 600)));
    ASSERT_TRUE(testing_support::spinUntil([&] { return window.window()->isVisible(); }));
    window.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window()));
    // With nothing focused inside, the content view takes the keyboard.
    EXPECT_EQ(QApplication::focusWidget(), window.contentView());

    // The field is a child of the library's content widget, so the focus lies deeper than the
    // content view that takes the keyboard by default.
    auto* field = new QLineEdit(window.contentView()->findChild<QWidget*>(QStringLiteral("fakeAppContent")));
    field->show();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    // A second top-level window in the same process takes the activation, which stands in for the
    // user switching away.
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(field->hasFocus());

    window.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window()));
    // The field has to get the focus back. The content view, which takes it when nothing inside is
    // focused, would be the wrong answer here.
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// The application keeps its sheets and dialogs in the window itself, above the content view. A
// field there keeps the focus across a window switch (a file dialog, another program), and the
// field a click chose while the window was inactive (the click that activates it) takes it.
TEST(HostWindow, AWindowSwitchKeepsTheFocusedFieldOfAnOverlayAboveTheContent)
{
    host::HostWindow window(embedding::EngineProject(QStringLiteral(FAKE_APP_DATA)));
    ASSERT_TRUE(window.createWindow(QStringLiteral("Mintora"), QPoint(10, 10), QSize(800, 600)));
    ASSERT_TRUE(testing_support::spinUntil([&] { return window.window()->isVisible(); }));
    window.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window()));

    // The sheet's parent is the window, so it is no descendant of the content view, and a search
    // for the focused field inside that view alone would miss it. It covers the right half of the
    // 800 wide window.
    auto* sheet = new QWidget(window.window());
    sheet->setGeometry(400, 0, 400, 600);
    auto* first = new QLineEdit(sheet);
    auto* second = new QLineEdit(sheet);
    second->move(0, 60);
    sheet->show();
    sheet->raise();
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());

    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window()));
    EXPECT_EQ(QApplication::focusWidget(), first) << "back from another window";

    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // What a press on the inactive window does before the window system activates it.
    second->setFocus(Qt::MouseFocusReason);
    window.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window()));
    // `first` had the focus when the window was left, but `second` was chosen while it was
    // inactive. The later choice has to win over the remembered one.
    EXPECT_EQ(QApplication::focusWidget(), second) << "the field the activating click chose";
}

TEST(HostWindow, AMissingLibraryFailsCreation)
{
    // The folder exists but holds no app.so, so loading is what fails. Creation reports false and
    // leaves no view controller behind.
    QTemporaryDir empty;
    host::HostWindow window(embedding::EngineProject(empty.path()));
    EXPECT_FALSE(window.createWindow(QStringLiteral("Mintora"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_EQ(window.viewController(), nullptr);
}

}  // namespace
