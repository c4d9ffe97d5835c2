#pragma once

#include <QString>

#include <memory>

namespace platform {

// Where the application's exports go. The folder may not exist yet: the writer creates it.
class DownloadsFolder {
public:
    virtual ~DownloadsFolder() = default;
    virtual QString path() const = 0;
};

// The user's Downloads folder as the system reports it, else the temporary folder.
class StandardDownloadsFolder final : public DownloadsFolder {
public:
    QString path() const override;
};

DownloadsFolder& downloadsFolder();
void setDownloadsFolder(std::shared_ptr<DownloadsFolder> folder);

}  // namespace platform
