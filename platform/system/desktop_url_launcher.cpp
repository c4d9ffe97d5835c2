/*
 * Passes the URL to Qt's desktop services and returns their verdict.
 */
#include "platform/system/desktop_url_launcher.h"

#include <QDesktopServices>

namespace platform {

bool DesktopUrlLauncher::launch(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

}  // namespace platform
