/*
 * Sends left-button clicks over its own X connection. The constructor drops that connection when
 * XTest is missing, so a null `display_` stands for both failures and turns `click` into a no-op.
 */
#include "real_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace program_driver {

RealPointer::RealPointer()
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

RealPointer::~RealPointer()
{
    if (display_)
        XCloseDisplay(display_);
}

void RealPointer::click(QPoint global)
{
    if (!display_)
        return;
    XTestFakeMotionEvent(display_, -1, global.x(), global.y(), CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    // Xlib queues requests in the process; the flush sends the click out.
    XFlush(display_);
}

}  // namespace program_driver
