#pragma once

#include <QPoint>

struct _XDisplay;

// Input as the window system delivers it: presses and releases of the pointer's left button made
// by the X server itself (XTest) on the display the program draws on, so the program reads them
// from its connection like a user's clicks. Each sender holds its own connection, so a sender may
// run on any thread.
namespace program_driver {

class RealPointer {
public:
    RealPointer();  // the display named by DISPLAY
    ~RealPointer();
    RealPointer(const RealPointer&) = delete;
    RealPointer& operator=(const RealPointer&) = delete;

    // False when there is no display or it offers no XTest.
    bool usable() const { return display_ != nullptr; }

    // Moves the pointer to `global` (screen pixels) and clicks there; sent, not awaited.
    void click(QPoint global);

private:
    _XDisplay* display_ = nullptr;
};

}  // namespace program_driver
