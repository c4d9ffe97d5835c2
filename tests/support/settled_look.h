#pragma once

#include "support/run_sync.h"
#include "ui/animated_color.h"
#include "ui/overlay_route.h"

#include <QWidget>

#include <chrono>

namespace testing_support {

// Spins until what `window` shows has stopped moving: every sheet and dialog in its place, none
// leaving, and no colour of the kit easing. What a screenshot waits for. False at the limit.
inline bool lookSettled(QWidget* window, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    return spinUntil(
        [window] {
            for (const OverlayRoute* route : window->findChildren<OverlayRoute*>()) {
                if (route->isClosing() || route->progress() < 1.0)
                    return false;
            }
            return AnimatedColor::easing() == 0;
        },
        limit);
}

}  // namespace testing_support
