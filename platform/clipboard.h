/*
 * An interface for reading and replacing the clipboard's text, with the implementation left to
 * subclasses.
 */
#pragma once

#include <QString>

namespace platform {

// Plain-text clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

}  // namespace platform
