#pragma once

#include "platform/downloads_folder.h"
#include "platform/url_launcher.h"

#include <QList>
#include <QTemporaryDir>
#include <QUrl>

namespace testing_support {

// Remembers every URL the launcher handed to the system; `opens` decides what the system reports.
// The allow-list of the real launcher still applies: refused URLs never reach `launched`.
class RecordingUrlLauncher final : public platform::UrlLauncher {
public:
    QList<QUrl> launched;
    bool opens = true;

protected:
    bool launch(const QUrl& url) override
    {
        launched.append(url);
        return opens;
    }
};

// A Downloads folder inside a fresh temporary folder; it does not exist until something is saved.
class TempDownloadsFolder final : public platform::DownloadsFolder {
public:
    TempDownloadsFolder() : folder(root.filePath(QStringLiteral("Downloads"))) {}
    QString path() const override { return folder; }

    QTemporaryDir root;
    QString folder;
};

}  // namespace testing_support
