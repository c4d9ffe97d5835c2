#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A record's JSON object as the service sent it or a save returned it, held as its compact text:
// a record the application only reads costs its text, not a parsed object. Saves and the rare
// reader of an unmodelled key parse it when they ask.
class RecordJson {
public:
    RecordJson() = default;
    // Implicit: saves assign the service's answer as it is.
    RecordJson(const QJsonObject& object);  // NOLINT(google-explicit-constructor)
    // `text` must be one JSON object, as a list page holds it.
    static RecordJson fromText(QByteArray text);

    QJsonObject object() const;
    operator QJsonObject() const { return object(); }  // NOLINT(google-explicit-constructor)
    QJsonValue value(QLatin1StringView key) const { return object().value(key); }
    QJsonValue value(const QString& key) const { return object().value(key); }
    QJsonValue operator[](const QString& key) const { return value(key); }

    // No keys at all (also for a record made locally that never had JSON).
    bool isEmpty() const { return text_.isEmpty(); }
    // A text read from a list page shares the page's block (and is not '\0'-terminated).
    const QByteArray& text() const { return text_; }
    // Moves the text to a block of its own, so that it no longer holds its page's.
    void ownText();
    // The same keys and values, whatever the texts' key order or spacing.
    bool operator==(const RecordJson& other) const;
    bool operator==(const QJsonObject& other) const { return object() == other; }

private:
    QByteArray text_;  // empty exactly when the object has no keys
};
