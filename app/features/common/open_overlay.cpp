#include "features/common/open_overlay.h"

#include "ui/overlay_route.h"

namespace common {

bool insideOpenOverlay(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* route = qobject_cast<const OverlayRoute*>(w))
            return !route->isClosing();
    }
    return false;
}

}  // namespace common
