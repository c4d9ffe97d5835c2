#pragma once

#include <functional>

class QObject;

// Kit widgets re-read their texts when the language changes.
namespace kit {

// Runs `refresh` whenever the language changes, for as long as `owner` lives.
void onLanguageChanged(QObject* owner, std::function<void()> refresh);

}  // namespace kit
