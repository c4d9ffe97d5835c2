// mintora_desktop_web: the desktop program. Opens the main window, starts the application library
// from the data folder beside the program, and runs the event loop until the window closes.
#include "host_window.h"
#include "program_end.h"
#include "platform/session_bus.h"

#include <QApplication>

int main(int argc, char** argv)
{
    platform::avoidSessionBusAutolaunch();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.4+5"));

    embedding::EngineProject project(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
    project.setEntryPointArguments(QCoreApplication::arguments().mid(1));

    host::HostWindow window(project);
    if (!window.createWindow(QStringLiteral("Mintora"), QPoint(10, 10), QSize(1280, 720)))
        return 1;
    window.setQuitWhenClosed(true);
    QApplication::setQuitOnLastWindowClosed(false);
    app.exec();
    host::endProgramWindow(window);
    return 0;
}
