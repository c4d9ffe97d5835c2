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
#include <string_view>

// A key the readers ask a record for. It is nearly always a literal, and a literal's length and
// its place in a record's key index are then worked out where it is written, not on every lookup.
class RecordKey {
public:
    // Always inlined: where the key is a literal, its length and place then fold to constants.
    [[gnu::always_inline]] constexpr RecordKey(const char* key)  // NOLINT(google-explicit-constructor)
        : RecordKey(std::string_view(key))
    {}
    // A key that is not a literal, such as a view of one.
    [[gnu::always_inline]] constexpr explicit RecordKey(std::string_view key)
        : key_(key.data()), size_(quint32(key.size())), mix_(quint32(mixOf(key)))
    {}

    constexpr std::string_view view() const { return {key_, size_}; }
    constexpr QLatin1StringView latin1() const { return QLatin1StringView(key_, qsizetype(size_)); }
    // Where a record's key index files this key (before the index's own size is applied).
    constexpr size_t mix() const { return mix_; }

    // The same for a key as the record writes it.
    [[gnu::always_inline]] static constexpr size_t mixOf(std::string_view key)
    {
        const size_t size = key.size();
        if (size == 0)
            return 0;
        return size * 31 + size_t(static_cast<unsigned char>(key[0])) * 7 + static_cast<unsigned char>(key[size - 1]) +
            size_t(static_cast<unsigned char>(key[size / 2])) * 3;
    }

private:
    // Two registers' worth, so that it is passed in them.
    const char* key_;
    quint32 size_;
    quint32 mix_;
};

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
    bool has(RecordKey key) const;  // present and not null
    QString text(RecordKey key) const;
    double number(RecordKey key) const;
    QDateTime date(RecordKey key) const;
    QString idAt(RecordKey key) const;
    // Starts bringing what idAt(key) reads into the cache, for a call a little later: in two
    // steps, the first (`tableOnly`) some time before the second.
    void warmIdAt(RecordKey key, bool tableOnly = false) const;
    // text(key), where a short text is shared with the other records of this thread that hold
    // the same (modes, kinds, short remarks): for values that recur across a list.
    QString commonText(RecordKey key) const;
    // text(key) == word, without making the text.
    bool textIs(RecordKey key, QLatin1StringView word) const;
    // Whether date(key), commonText(key) and idAt(key) would give `value`, read where the record
    // writes it: nothing of it is kept in the thread's shared values, as comparing a record with
    // the one read before it keeps nothing of the new one.
    bool dateIs(RecordKey key, const QDateTime& value) const;
    bool commonTextIs(RecordKey key, const QString& value) const;
    bool idAtIs(RecordKey key, const QString& value) const;
    // The non-empty texts of `keys` (as text() gives them) joined by `separator`.
    QString joinedTexts(std::initializer_list<RecordKey> keys, QLatin1StringView separator) const;
    // The index of the word that text(key) equals, -1 for none.
    qsizetype whichText(RecordKey key, std::span<const QLatin1StringView> words) const;

    // The elements of the list under `key`: none when absent or null; json::FormatError(key) for
    // any other non-list, and for an element that is not an object when `objectsOnly` (else such
    // an element is an empty view). Page views stay valid as long as this one.
    QList<RecordView> list(RecordKey key, bool objectsOnly) const;
    // The lenient form: the objects of the list under `key`, skipping anything else; none when
    // there is no list.
    QList<RecordView> objectsIn(RecordKey key) const;
    bool isList(RecordKey key) const;
    bool isObject(RecordKey key) const;

    // "_id", or "id" when "_id" is absent or null, as text.
    QString id() const;
    // The record's JSON to keep with it.
    RecordJson json() const;
    // json() less the members whose key is written as one of `keys`; json() itself when no other
    // member would remain, so that a record read from the service never holds an empty one.
    RecordJson jsonWithout(std::span<const std::string_view> keys) const;
    // Whether jsonWithout(keys) is `kept`, without making it.
    bool jsonWithoutIs(std::span<const std::string_view> keys, const RecordJson& kept) const;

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
