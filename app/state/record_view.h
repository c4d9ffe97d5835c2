#pragma once

#include "state/record_json.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <cstddef>
#include <initializer_list>
#include <span>

// One record as the readers see it: a parsed Qt object, or a record of a list page read with the
// fast parser, where only the values a reader asks for become Qt values.
class RecordView {
public:
    // Implicit: the readers also take objects the service answered to a save.
    RecordView(const QJsonObject& object);  // NOLINT(google-explicit-constructor)

    // Missing keys are undefined, as for a QJsonObject.
    QJsonValue value(QLatin1StringView key) const;
    // The object under `key`, or an empty view for anything else.
    RecordView object(QLatin1StringView key) const;
    // The readers' lenient forms of one value (see json_values.h): what json::str, json::num,
    // json::date and json::id give for value(key), read straight from the page where it is one.
    bool has(const char* key) const;  // present and not null
    QString text(const char* key) const;
    double number(const char* key) const;
    QDateTime date(const char* key) const;
    QString idAt(const char* key) const;
    // Starts bringing what idAt(key) reads into the cache, for a call a little later: in two
    // steps, the first (`tableOnly`) some time before the second.
    void warmIdAt(const char* key, bool tableOnly = false) const;
    // text(key), where a short text is shared with the other records of this thread that hold
    // the same (modes, kinds, short remarks): for values that recur across a list.
    QString commonText(const char* key) const;
    // text(key) == word, without making the text.
    bool textIs(const char* key, QLatin1StringView word) const;
    // The non-empty texts of `keys` (as text() gives them) joined by `separator`.
    QString joinedTexts(std::initializer_list<const char*> keys, QLatin1StringView separator) const;
    // The index of the word that text(key) equals, -1 for none.
    qsizetype whichText(const char* key, std::span<const QLatin1StringView> words) const;

    // The elements of the list under `key`: none when absent or null; json::FormatError(key) for
    // any other non-list, and for an element that is not an object when `objectsOnly` (else such
    // an element is an empty view). Page views stay valid as long as this one.
    QList<RecordView> list(const char* key, bool objectsOnly) const;
    // The lenient form: the objects of the list under `key`, skipping anything else; none when
    // there is no list.
    QList<RecordView> objectsIn(const char* key) const;
    bool isList(const char* key) const;
    bool isObject(const char* key) const;

    // "_id", or "id" when "_id" is absent or null, as text.
    QString id() const;
    // The record's JSON to keep with it.
    RecordJson json() const;

private:
    friend class PageRecordAccess;
    RecordView() = default;

    QJsonObject qt_;
    // A node of the page's parsed document (opaque here to keep the parser's header out).
    alignas(8) std::byte node_[16] = {};
    bool fromPage_ = false;
    const void* keys_ = nullptr;  // the page record's RecordKeys, when its keys were indexed
    QByteArray text_;  // the page record's own text; empty for nested views
};
