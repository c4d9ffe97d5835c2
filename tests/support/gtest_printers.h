/*
 * GoogleTest finds these overloads by argument-dependent lookup when an assertion fails, so they
 * stay in the global namespace beside Qt's own types; each writes its value to the given stream.
 */
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

// Readable Qt values in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}
// Items are joined without quotes: "a" and "b" print as [a, b], an empty list as [].
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QJsonValue& value, std::ostream* out)
{
    // A QJsonDocument holds only an object or an array at its root, so other values leave it empty
    // and unused.
    const QJsonDocument document = value.isObject() ? QJsonDocument(value.toObject())
        : value.isArray()                           ? QJsonDocument(value.toArray())
                                                    : QJsonDocument();
    // The type number tells apart scalars with the same text: the number 5 gives 5 (json type 2),
    // the string "5" gives 5 (json type 3).
    if (value.isObject() || value.isArray())
        *out << document.toJson(QJsonDocument::Compact).toStdString();
    else
        *out << value.toVariant().toString().toStdString() << " (json type " << int(value.type()) << ')';
}
inline void PrintTo(const std::optional<QString>& text, std::ostream* out)
{
    // A present text keeps its quotes, so an empty one prints "" and differs from an absent one.
    if (text)
        PrintTo(*text, out);
    else
        *out << "(none)";
}
