/*
 * Picks the display for a point by measuring how far the point lies outside each display's
 * geometry.
 */
#include "platform/screen_info.h"

#include <climits>

namespace platform {
namespace {

// Adds the horizontal and vertical gaps, each 0 inside the edges: with columns 0 to 1919, x = 1920
// gives dx = 1.
int distance(const QRect& rect, QPoint point)
{
    const int dx = point.x() < rect.left() ? rect.left() - point.x()
        : point.x() > rect.right()         ? point.x() - rect.right()
                                           : 0;
    const int dy = point.y() < rect.top() ? rect.top() - point.y()
        : point.y() > rect.bottom()       ? point.y() - rect.bottom()
                                          : 0;
    return dx + dy;
}

}  // namespace

Display ScreenInfo::displayNearest(QPoint point) const
{
    const QList<Display> all = displays();
    const Display* best = nullptr;
    int bestDistance = INT_MAX;
    for (const Display& d : all) {
        const int dist = distance(d.geometry, point);
        // Strict, so among equally near displays the first listed wins.
        if (dist < bestDistance) {
            best = &d;
            bestDistance = dist;
        }
    }
    return best ? *best : primaryDisplay();
}

}  // namespace platform
