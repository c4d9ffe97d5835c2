#pragma once

#include "i18n/ui_text.h"

#include <QString>

#include <optional>

namespace testing_support {

// A message as it reads in the current language (none stays none), to compare with a text.
inline std::optional<QString> shown(const std::optional<UiText>& text)
{
    return text ? std::optional<QString>(text->shown()) : std::nullopt;
}

}  // namespace testing_support
