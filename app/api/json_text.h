#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// A text of the envelope, which may arrive as a number ("code": 42); none for null or absent.
std::optional<QString> jsonText(const QJsonValue& value);
