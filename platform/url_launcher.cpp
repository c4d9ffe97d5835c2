#include "platform/url_launcher.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcLauncher, "mintora.launcher")

namespace platform {
namespace {

QSet<QString>& trustedFiles()
{
    static QSet<QString> files;
    return files;
}

}  // namespace

bool UrlLauncher::allows(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return true;  // a draft may have no recipient yet
    if (scheme == QLatin1String("tel"))
        return !url.path().isEmpty();
    if (scheme == QLatin1String("whatsapp"))
        return url.host() == QLatin1String("send");
    if (scheme == QLatin1String("file")) {
        if (!url.host().isEmpty())
            return false;  // a network share is never one of our own files
        const QString canonical = QFileInfo(url.toLocalFile()).canonicalFilePath();
        return !canonical.isEmpty() && trustedFiles().contains(canonical);
    }
    return false;
}

bool UrlLauncher::open(const QUrl& url)
{
    if (!allows(url)) {
        // The scheme only: a link can carry personal data in its path or query.
        qCWarning(lcLauncher).noquote() << "refused a link of scheme" << url.scheme();
        return false;
    }
    return launch(url);
}

void UrlLauncher::trustWrittenFile(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        trustedFiles().insert(canonical);
}

}  // namespace platform
