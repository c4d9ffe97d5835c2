#pragma once

#include <string>

namespace host {

// A zero-terminated UTF-16 text as UTF-8. No text, an empty text and a text that is not valid
// UTF-16 (an unpaired surrogate) all give an empty text, so a broken argument arrives empty in its
// position instead of garbled.
std::string utf8FromWide(const char16_t* text);

}  // namespace host
