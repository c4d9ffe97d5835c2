#pragma once

#include "platform/screen_info.h"
#include "platform/secure_storage.h"
#include "platform/url_launcher.h"
#include "platform/window_manager.h"

#include <memory>

class QWidget;

// The real implementations of the four services the host registers as plug-ins. Made in
// platform/services.cpp, the one place that creates implementations.
namespace platform {

std::shared_ptr<SecureStorage> makeRealSecureStorage();
std::shared_ptr<ScreenInfo> makeRealScreenInfo();
std::shared_ptr<UrlLauncher> makeRealUrlLauncher();
// Manages `window` (none: its actions do nothing).
std::shared_ptr<WindowManager> makeRealWindowManager(QWidget* window);

}  // namespace platform
