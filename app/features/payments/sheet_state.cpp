/*
 * Climbs from the widget itself through its parents; the nearest overlay decides, and null or no
 * overlay gives false.
 */
#include "features/payments/sheet_state.h"

#include "ui/overlay_route.h"

namespace payments {

bool inOpenOverlay(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* route = qobject_cast<const OverlayRoute*>(w))
            return !route->isClosing();
    }
    return false;
}

}  // namespace payments
