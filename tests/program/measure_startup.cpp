// One start of the program, measured: run by tools/measure-startup, which starts the local service
// with a fixed code and calls this twice per keyring, signed out and then signed in.
//   mintora_measure_startup signed-out PHONE CODE   time to the sign-in page's first frame, then signs in
//   mintora_measure_startup signed-in               time to the workspace's first frame with the shop loaded
#include "program_driver.h"
#include "support/run_sync.h"

#include <QApplication>
#include <QProgressBar>

#include <cstdio>

using namespace program_driver;

namespace {

// The workspace is shown with the shop loaded: no loading bar inside it.
bool loadedWorkspaceInside(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->inherits("Workspace"))
            continue;
        for (QProgressBar* bar : w->findChildren<QProgressBar*>()) {
            if (bar->isVisible())
                return false;
        }
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    const bool signedOut = args.value(0) == QStringLiteral("signed-out");
    if (!(signedOut && args.size() == 3) && args.value(0) != QStringLiteral("signed-in")) {
        std::fprintf(stderr, "usage: mintora_measure_startup signed-out PHONE CODE | signed-in\n");
        return 2;
    }

    FirstFrameWatch watch(signedOut ? std::function<bool(QWidget*)>([](QWidget* w) {
        for (; w; w = w->parentWidget()) {
            if (w->inherits("account::LoginStep"))
                return true;
        }
        return false;
    })
                                    : std::function<bool(QWidget*)>(loadedWorkspaceInside));

    Program program;
    if (!program.open()) {
        std::fprintf(stderr, "the program did not open\n");
        return 1;
    }
    if (!testing_support::spinUntil([&] { return watch.seconds().has_value(); }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "the %s screen never painted\n", signedOut ? "sign-in" : "loaded workspace");
        return 1;
    }
    std::printf("%s %.3f %ld\n", signedOut ? "sign-in-page" : "workspace-loaded", *watch.seconds(), peakMemoryKb());
    if (signedOut) {
        const QString failure = program.signIn(args.value(1), [&] { return args.value(2); });
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "signing in failed: %s\n", qPrintable(failure));
            return 1;
        }
    }
    return 0;
}
