/*
 * Turns a record's JSON object into compact text and back, and compares two records by their texts
 * before it parses either.
 */
#include "state/record_json.h"

#include <QJsonDocument>

#include <algorithm>

RecordJson::RecordJson(const QJsonObject& object)
{
    if (!object.isEmpty())
        text_ = QJsonDocument(object).toJson(QJsonDocument::Compact);
}

RecordJson RecordJson::fromText(QByteArray text)
{
    RecordJson json;
    // Only braces and blanks: no keys, held as no text at all.
    const bool keyless = std::all_of(text.cbegin(), text.cend(), [](char c) {
        return c == '{' || c == '}' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
    });
    if (!keyless)
        json.text_ = std::move(text);
    return json;
}

void RecordJson::ownText()
{
    // Built from pointer and size, a QByteArray copies the bytes; assigning text_ to another
    // QByteArray would only share the same block.
    text_ = QByteArray(text_.constData(), text_.size());
}

QJsonObject RecordJson::object() const
{
    if (text_.isEmpty())
        return {};
    return QJsonDocument::fromJson(text_).object();
}

bool RecordJson::operator==(const RecordJson& other) const
{
    return text_ == other.text_ || object() == other.object();
}
