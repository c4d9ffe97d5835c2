/*
 * Keeps the one replaceable folder object that tells where exports go, making the standard one on
 * first use.
 */
#include "platform/downloads_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {

std::shared_ptr<DownloadsFolder>& folderSlot()
{
    static std::shared_ptr<DownloadsFolder> folder;
    // Checked on each call, so setting a null folder brings the standard one back at the next use.
    if (!folder)
        folder = std::make_shared<StandardDownloadsFolder>();
    return folder;
}

}  // namespace

QString StandardDownloadsFolder::path() const
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Falls back to the temporary folder when the system names no download location, so the path
    // is not empty.
    return downloads.isEmpty() ? QDir::tempPath() : downloads;
}

DownloadsFolder& downloadsFolder() { return *folderSlot(); }
void setDownloadsFolder(std::shared_ptr<DownloadsFolder> folder) { folderSlot() = std::move(folder); }

}  // namespace platform
