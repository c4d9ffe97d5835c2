#pragma once

namespace embedding {

class PluginRegistrar;

// Plug-in names, in the order the host registers them.
inline constexpr const char* kSecureStoragePlugin = "SecureStoragePlugin";
inline constexpr const char* kScreenInfoPlugin = "ScreenInfoPlugin";
inline constexpr const char* kUrlLauncherPlugin = "UrlLauncherPlugin";
inline constexpr const char* kWindowManagerPlugin = "WindowManagerPlugin";

void secureStoragePluginRegister(PluginRegistrar* registrar);
void screenInfoPluginRegister(PluginRegistrar* registrar);
void urlLauncherPluginRegister(PluginRegistrar* registrar);
// Manages the top-level window that holds the registrar's view.
void windowManagerPluginRegister(PluginRegistrar* registrar);

}  // namespace embedding
