#include "platform/screen_info.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>

namespace platform {
namespace {

Display displayOf(const QScreen* screen)
{
    if (!screen)
        return {};
    return {screen->name(), screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio()};
}

int distance(const QRect& rect, QPoint point)
{
    const int dx = point.x() < rect.left() ? rect.left() - point.x()
                 : point.x() > rect.right() ? point.x() - rect.right() : 0;
    const int dy = point.y() < rect.top() ? rect.top() - point.y()
                 : point.y() > rect.bottom() ? point.y() - rect.bottom() : 0;
    return dx + dy;
}

std::shared_ptr<ScreenInfo>& slot()
{
    static std::shared_ptr<ScreenInfo> instance;
    if (!instance)
        instance = std::make_shared<QtScreenInfo>();
    return instance;
}

}  // namespace

Display ScreenInfo::displayNearest(QPoint point) const
{
    const QList<Display> all = displays();
    const Display* best = nullptr;
    int bestDistance = INT_MAX;
    for (const Display& d : all) {
        const int dist = distance(d.geometry, point);
        if (dist < bestDistance) {
            best = &d;
            bestDistance = dist;
        }
    }
    return best ? *best : primaryDisplay();
}

QList<Display> QtScreenInfo::displays() const
{
    QList<Display> all;
    for (const QScreen* screen : QGuiApplication::screens())
        all.append(displayOf(screen));
    return all;
}

Display QtScreenInfo::primaryDisplay() const
{
    return displayOf(QGuiApplication::primaryScreen());
}

ScreenInfo& screenInfo()
{
    return *slot();
}

void setScreenInfo(std::shared_ptr<ScreenInfo> info)
{
    slot() = std::move(info);
}

}  // namespace platform
