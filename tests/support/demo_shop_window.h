#pragma once

// The local service's demo shop shown in a main window, for screens driven end to end: the
// window's overlays are closed and the window is gone before the shop's store is let go of.
#include "support/demo_shop_fixture.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"

#include <memory>

namespace testing_support {

class DemoShopWindowTest : public DemoShopTest {
protected:
    void TearDown() override
    {
        closeWindow();
        DemoShopTest::TearDown();
    }

    // A fixture with more to end after the window calls this first.
    void closeWindow()
    {
        if (window)
            closeAllOverlays(*window);
        window.reset();
    }

    std::unique_ptr<MainWindow> window;  // made by the fixture, at the size its screens need
};

}  // namespace testing_support
