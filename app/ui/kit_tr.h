#pragma once

#include <QString>

#include <functional>

class QObject;

// Every text the kit draws passes through here, and kit widgets re-read their texts when the
// language changes.
namespace kit {

QString tr(const QString& english);

// Runs `refresh` whenever the language changes, for as long as `owner` lives.
void onLanguageChanged(QObject* owner, std::function<void()> refresh);

}  // namespace kit
