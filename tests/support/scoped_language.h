#pragma once

#include "i18n/i18n.h"

#include <QString>

namespace testing_support {

// A process-wide I18n in `code` ("hi", "mr") for the life of the object; the default one after.
// Build the widgets under test after it, so they follow this instance.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const QString& code)
    {
        I18n::setInstance(&i18n_);
        i18n_.setCode(code);
    }
    ~ScopedLanguage() { I18n::setInstance(nullptr); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

    I18n& i18n() { return i18n_; }

private:
    I18n i18n_;
};

}  // namespace testing_support
