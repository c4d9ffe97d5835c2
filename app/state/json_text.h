#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Reading single values of the service's JSON: a malformed value never fails a read.
namespace json_text {

// The value as text: texts as they are, numbers without a needless ".0", true/false; none for
// a missing or null value.
std::optional<QString> text(const QJsonValue& value);

// As `text`, the empty text when there is none.
inline QString textOr(const QJsonValue& value, const QString& fallback = {})
{
    return text(value).value_or(fallback);
}

}  // namespace json_text
