#include "platform/session_bus.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace platform {
namespace {

// Set once the program found no bus address of its own: the address in the environment is then
// ours, and names no bus the keyring may be asked on.
bool g_addressIsOurs = false;

QString userBusSocket()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = runtime.isEmpty() ? QStringLiteral("/run/user/%1").arg(getuid()) : runtime;
    return folder + QStringLiteral("/bus");
}

}  // namespace

bool sessionBusReachable()
{
    return !g_addressIsOurs && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

void avoidSessionBusAutolaunch()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    g_addressIsOurs = true;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(userBusSocket()));
}

}  // namespace platform
