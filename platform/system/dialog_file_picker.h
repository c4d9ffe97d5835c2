#pragma once

#include "platform/file_picker.h"

namespace platform {

// The picker as Qt's file dialog, opened with open() (modal to the active window, no nested event
// loop). A file the user typed that the name filter would not show is left out.
class DialogFilePicker final : public FilePicker {
public:
    QCoro::Task<QList<PickedFile>> pick(FilePickRequest request) override;

    // One chosen file at `path`: its size now, its bytes when read.
    static PickedFile fileAt(const QString& path);
};

}  // namespace platform
