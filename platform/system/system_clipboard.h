#pragma once

#include "platform/clipboard.h"

namespace platform {

// The system's clipboard through QGuiApplication.
class SystemClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
    QString text() const override;
};

}  // namespace platform
