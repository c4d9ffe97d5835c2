/*
 * Copies Qt's QScreen objects into Display values through displayOf(), asking QGuiApplication
 * afresh on each call.
 */
#include "platform/system/qt_screen_info.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

Display displayOf(const QScreen* screen)
{
    // Without a primary screen the pointer is null and the caller gets a default Display.
    if (!screen)
        return {};
    return {screen->name(), screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio()};
}

}  // namespace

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

}  // namespace platform
