#pragma once

#include "platform/screen_info.h"

namespace platform {

// The displays as QScreen reports them.
class QtScreenInfo final : public ScreenInfo {
public:
    QList<Display> displays() const override;
    Display primaryDisplay() const override;
};

}  // namespace platform
