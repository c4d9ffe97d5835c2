#pragma once

#include <QString>

#include <optional>

namespace parties {

// The number to dial for a phone as typed: blanks, parentheses, full stops and hyphens removed;
// an optional leading "+" and 7 to 15 digits remain. None for anything else.
std::optional<QString> dialableNumber(const QString& phone);

}  // namespace parties
