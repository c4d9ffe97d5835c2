#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

namespace platform {

// One display, in logical pixels.
struct Display {
    QString name;
    QRect geometry;
    QRect availableGeometry;  // without panels and task bars
    double scaleFactor = 1.0;

    bool operator==(const Display&) const = default;
};

class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;
    virtual QList<Display> displays() const = 0;
    virtual Display primaryDisplay() const = 0;

    // The display that holds `point`, else the one nearest to it, else the primary.
    Display displayNearest(QPoint point) const;
};

ScreenInfo& screenInfo();
void setScreenInfo(std::shared_ptr<ScreenInfo> info);

}  // namespace platform
