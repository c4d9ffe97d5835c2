#include "platform/embedding/plugins.h"

#include "platform/embedding/engine.h"
#include "platform/keychain_storage.h"

namespace embedding {

void secureStoragePluginRegister(PluginRegistrar* registrar)
{
    registrar->setSecureStorage(std::make_shared<platform::KeychainStorage>());
}

void screenInfoPluginRegister(PluginRegistrar* registrar)
{
    registrar->setScreenInfo(std::make_shared<platform::QtScreenInfo>());
}

void urlLauncherPluginRegister(PluginRegistrar* registrar)
{
    registrar->setUrlLauncher(std::make_shared<platform::DesktopUrlLauncher>());
}

void windowManagerPluginRegister(PluginRegistrar* registrar)
{
    QWidget* view = registrar->view();
    registrar->setWindowManager(std::make_shared<platform::QtWindowManager>(view ? view->window() : nullptr));
}

}  // namespace embedding
