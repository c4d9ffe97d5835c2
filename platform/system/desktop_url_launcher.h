#pragma once

#include "platform/url_launcher.h"

namespace platform {

// QDesktopServices: the user's default browser, mail and phone programs and file handlers.
class DesktopUrlLauncher final : public UrlLauncher {
protected:
    bool launch(const QUrl& url) override;
};

}  // namespace platform
