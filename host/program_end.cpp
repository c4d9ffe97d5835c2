#include "program_end.h"

#include "win32_window.h"

#include <QCoreApplication>
#include <QEvent>

namespace host {

void endProgramWindow(Win32Window& window)
{
    window.destroyWindow();
    // A resumed task may queue a step more (a deletion, the next resumption): a few rounds.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace host
