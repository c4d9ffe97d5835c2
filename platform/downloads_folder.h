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

DownloadsFolder& downloadsFolder();
void setDownloadsFolder(std::shared_ptr<DownloadsFolder> folder);

}  // namespace platform
