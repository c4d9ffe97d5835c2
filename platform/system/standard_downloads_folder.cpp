#include "platform/system/standard_downloads_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {
QString StandardDownloadsFolder::path() const
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::tempPath() : downloads;
}

}  // namespace platform
