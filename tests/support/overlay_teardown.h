#pragma once

#include "support/run_sync.h"
#include "support/shown_window.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"

#include <chrono>

// Ends a test's overlays: closes every open route of the window, waits for them to leave and
// dismisses the toasts still shown, so the next test starts on an empty layer.
inline void closeAllOverlays(MainWindow& window, std::chrono::milliseconds leaving = std::chrono::milliseconds(1000))
{
    for (OverlayRoute* route : window.layer->openRoutes())
        route->close();
    testing_support::spinUntil([&] { return window.layer->openRoutes().isEmpty(); }, leaving);
    for (const ToastData& toast : AppToast::items())
        AppToast::dismiss(toast.id);
}
