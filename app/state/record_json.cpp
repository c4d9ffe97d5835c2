#include "state/record_json.h"

#include <QJsonDocument>

RecordJson::RecordJson(const QJsonObject& object)
{
    if (!object.isEmpty())
        text_ = QJsonDocument(object).toJson(QJsonDocument::Compact);
}

RecordJson RecordJson::fromText(QByteArray text)
{
    RecordJson json;
    json.text_ = std::move(text);
    if (json.isEmpty())
        json.text_.clear();
    return json;
}

QJsonObject RecordJson::object() const
{
    if (text_.isEmpty())
        return {};
    return QJsonDocument::fromJson(text_).object();
}

bool RecordJson::isEmpty() const
{
    for (const char c : text_) {
        if (c != '{' && c != '}' && c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

bool RecordJson::operator==(const RecordJson& other) const
{
    return text_ == other.text_ || object() == other.object();
}
