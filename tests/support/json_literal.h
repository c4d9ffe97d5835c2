#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>
#include <string>

namespace testing_support {

// A JSON object from literal text; a typo in a test fixture fails loudly.
inline QJsonObject obj(const char* text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::invalid_argument(std::string("bad fixture: ") + text);
    return doc.object();
}

// As `obj`, for a JSON array.
inline QJsonArray arr(const char* text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw std::invalid_argument(std::string("bad fixture: ") + text);
    return doc.array();
}

}  // namespace testing_support
