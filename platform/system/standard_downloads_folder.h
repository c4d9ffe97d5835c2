#pragma once

#include "platform/downloads_folder.h"

namespace platform {

// The user's Downloads folder as the system reports it, else the temporary folder.
class StandardDownloadsFolder final : public DownloadsFolder {
public:
    QString path() const override;
};

}  // namespace platform
