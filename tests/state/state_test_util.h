#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace state_test {

// A JSON object from literal text; a typo in a test fixture fails loudly.
inline QJsonObject obj(const char* text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::invalid_argument(std::string("bad fixture: ") + text);
    return doc.object();
}

}  // namespace state_test
