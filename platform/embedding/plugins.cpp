/*
 * Each function makes the system's implementation of one service and installs it through the
 * registrar it is given, which must not be null.
 */
#include "platform/embedding/plugins.h"

#include "platform/embedding/engine.h"
#include "platform/system/real_services.h"

#include <QWidget>

namespace embedding {

void secureStoragePluginRegister(PluginRegistrar* registrar)
{
    registrar->setSecureStorage(platform::makeRealSecureStorage());
}

void screenInfoPluginRegister(PluginRegistrar* registrar)
{
    registrar->setScreenInfo(platform::makeRealScreenInfo());
}

void urlLauncherPluginRegister(PluginRegistrar* registrar)
{
    registrar->setUrlLauncher(platform::makeRealUrlLauncher());
}

void windowManagerPluginRegister(PluginRegistrar* registrar)
{
    // window() gives the topmost parent, or the view itself while it has none, so the view must be
    // embedded before this runs.
    QWidget* view = registrar->view();
    registrar->setWindowManager(platform::makeRealWindowManager(view ? view->window() : nullptr));
}

}  // namespace embedding
