#include "platform/session_bus.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

namespace platform {
namespace {

QString userBusSocket()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = runtime.isEmpty() ? QStringLiteral("/run/user/%1").arg(getuid()) : runtime;
    return folder + QStringLiteral("/bus");
}

}  // namespace

bool sessionBusReachable()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || QFileInfo::exists(userBusSocket());
}

void avoidSessionBusAutolaunch()
{
    if (sessionBusReachable())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(userBusSocket()));
}

}  // namespace platform
