/*
 * Reads a record's members through one interface from either of two sources: an object node of a
 * page parsed by simdjson, or a QJsonObject. Nearly every reader branches on fromPage_ first, then
 * looks its key up and converts the value found, so both branches have to give the same answer for
 * the same JSON. A page's node only refers to the parsed document, so a page view must not outlive
 * it. The comparing readers avoid building a value where the page's bytes can answer, and the last
 * functions give back the record's JSON, whole or without some keys.
 */
#include "state/record_view.h"

#include "state/json_members.h"
#include "state/json_values.h"
#include "state/page_record_access.h"
#include "state/shared_values.h"
#include "state/utf8_text.h"

#include <QJsonArray>

#include <array>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The view keeps the node as raw bytes, copied in by view() and out by node(); memcpy is only
// valid for a trivially copyable type.
static_assert(sizeof(simdjson::dom::object) <= 16 && std::is_trivially_copyable_v<simdjson::dom::object>,
              "the page node must fit the view's opaque storage");

QJsonValue toQt(const element& node)
{
    switch (node.type()) {
    case element_type::OBJECT: {
        QJsonObject object;
        for (const auto field : simdjson::dom::object(node))
            object.insert(utf8Text(field.key), toQt(field.value));
        return object;
    }
    case element_type::ARRAY: {
        QJsonArray array;
        for (const element item : simdjson::dom::array(node))
            array.append(toQt(item));
        return array;
    }
    case element_type::STRING: return utf8Text(std::string_view(node));
    case element_type::INT64: return qint64(int64_t(node));
    // simdjson reports UINT64 for integers beyond the signed range, which QJsonValue cannot hold
    // as integers. As a double the low digits are rounded: 18446744073709551615 becomes
    // 18446744073709551616.
    case element_type::UINT64: return double(uint64_t(node));
    case element_type::DOUBLE: return double(node);
    case element_type::BOOL: return bool(node);
    case element_type::NULL_VALUE: return QJsonValue(QJsonValue::Null);
    }
    return QJsonValue(QJsonValue::Undefined);
}

}  // namespace

// Fills an open-addressed table with the record's keys. A record with too many keys is refused
// before anything is cleared, so after false the table still describes the record before and must
// not be used for this one.
bool RecordKeys::index(const simdjson::dom::object& node)
{
    if (node.size() > kMostKeys)
        return false;
    // Only the slots the last record took are cleared: clearing them all cost more than the index.
    for (size_t i = 0; i < usedCount_; ++i)
        slots_[used_[i]].key = {};
    usedCount_ = 0;
    for (const auto field : node) {
        // The mask stands in for a modulo, so kSlots must be a power of two; a key that finds slot
        // kSlots - 1 taken goes on to slot 0. The probe ends at a free slot or at the same key,
        // which needs at least as many slots as kMostKeys.
        for (size_t at = RecordKey::mixOf(field.key) & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
            Slot& slot = slots_[at];
            if (slot.key.data() == nullptr) {
                // A key's text is never null, even when empty: the parser's buffer holds it.
                slot = {field.key, field.value};
                // Slot numbers are kept in one byte, so the table can have at most 256 slots.
                used_[usedCount_++] = quint8(at);
                break;
            }
            if (sameKey(slot.key, field.key))
                break;  // a repeated key: the first one counts, as for a walk
        }
    }
    return true;
}

// Only the pointer to `keys` is kept: the table must stay indexed for this record while the view
// is read. The views of nested objects are made with an empty text, so json() of one has no keys.
RecordView PageRecordAccess::view(const simdjson::dom::object& node, QByteArray text, const RecordKeys* keys)
{
    RecordView view;
    std::memcpy(view.node_, &node, sizeof node);
    view.fromPage_ = true;
    view.text_ = std::move(text);
    view.keys_ = keys;
    return view;
}

void PageRecordAccess::startPage()
{
    shared_values::startPage();
}

namespace {

// The element under `key`, if there is one.
bool find(const RecordView& view, RecordKey key, element& found)
{
    return PageRecordAccess::find(view, key, found);
}

// RecordView::text of the element.
QString textOf(const element& found)
{
    // Integers pass through double, which is exact up to 2^53. A null, an object or a list has no
    // text form and gives an empty string.
    switch (found.type()) {
    case element_type::STRING: return utf8Text(std::string_view(found));
    case element_type::INT64: return json::numberText(double(int64_t(found)));
    case element_type::UINT64: return json::numberText(double(uint64_t(found)));
    case element_type::DOUBLE: return json::numberText(double(found));
    case element_type::BOOL: return bool(found) ? QStringLiteral("true") : QStringLiteral("false");
    default: return {};
    }
}

}  // namespace

simdjson::dom::object PageRecordAccess::node(const RecordView& view)
{
    simdjson::dom::object node;
    std::memcpy(&node, view.node_, sizeof node);
    return node;
}

RecordView::RecordView(const QJsonObject& object) : qt_(object) {}

QJsonValue RecordView::value(QLatin1StringView key) const
{
    if (!fromPage_)
        return qt_.value(key);
    element found;
    if (!find(*this, RecordKey(std::string_view(key.data(), size_t(key.size()))), found))
        return QJsonValue(QJsonValue::Undefined);
    return toQt(found);
}

RecordView RecordView::object(QLatin1StringView key) const
{
    if (!fromPage_)
        return RecordView(json::map(qt_.value(key)));
    element found;
    simdjson::dom::object nested;
    // simdjson's get returns an error code, zero on success: a true result here means the value is
    // not an object. The empty view returned then lets a caller go on reading and get the
    // fallbacks.
    if (!find(*this, RecordKey(std::string_view(key.data(), size_t(key.size()))), found) || found.get(nested))
        return RecordView(QJsonObject());
    return PageRecordAccess::view(nested, {});
}

// A null counts as absent, unlike in value(), which returns Null for it and Undefined for a
// missing key.
bool RecordView::has(RecordKey key) const
{
    if (!fromPage_) {
        const QJsonValue found = qt_.value(key.latin1());
        return !found.isNull() && !found.isUndefined();
    }
    element found;
    return find(*this, key, found) && !found.is_null();
}

QString RecordView::text(RecordKey key) const
{
    if (!fromPage_)
        return json::str(qt_.value(key.latin1()));
    element found;
    if (!find(*this, key, found))
        return {};
    return textOf(found);
}

double RecordView::number(RecordKey key) const
{
    if (!fromPage_)
        return json::num(qt_.value(key.latin1()));
    element found;
    if (!find(*this, key, found))
        return 0;
    // Doubles and texts go through json::num, as the Qt branch does; integers need only the
    // conversion. A flag, a null, an object or a list counts as 0.
    switch (found.type()) {
    case element_type::INT64: return double(int64_t(found));
    case element_type::UINT64: return double(uint64_t(found));
    case element_type::DOUBLE: return json::num(QJsonValue(double(found)));
    case element_type::STRING: return json::num(QJsonValue(utf8Text(std::string_view(found))));
    default: return 0;
    }
}

QDateTime RecordView::date(RecordKey key) const
{
    if (!fromPage_)
        return json::date(qt_.value(key.latin1()));
    element found;
    std::string_view written;
    if (!find(*this, key, found) || found.get(written))
        return json::date(QJsonValue());  // not a text: the readers' fallback
    return shared_values::date(written);
}

// A reference may be written as the id itself or as the record it names: both "a1" and {"_id":
// "a1"} give "a1". A number falls through to its text form.
QString RecordView::idAt(RecordKey key) const
{
    if (!fromPage_)
        return json::id(qt_.value(key.latin1()));
    element found;
    if (!find(*this, key, found))
        return {};
    if (found.is_object())
        return object(key.latin1()).id();
    std::string_view reference;
    if (!found.get(reference))
        return shared_values::text(reference);
    return text(key);
}

// Only a string on a page goes through shared_values; a number, a flag or a missing key takes the
// plain path of text().
QString RecordView::commonText(RecordKey key) const
{
    element found;
    std::string_view written;
    if (!fromPage_ || !find(*this, key, found) || found.get(written))
        return text(key);
    return shared_values::text(written);
}

// Empty and missing parts are left out along with their separator: "12 Main St", null and "Pune"
// joined with ", " give "12 Main St, Pune".
QString RecordView::joinedTexts(std::initializer_list<RecordKey> keys, QLatin1StringView separator) const
{
    const auto joinedOneByOne = [&] {
        QString joined;
        for (RecordKey key : keys) {
            const QString part = text(key);
            if (part.isEmpty())
                continue;
            if (!joined.isEmpty())
                joined += separator;
            joined += part;
        }
        return joined;
    };
    if (!fromPage_)
        return joinedOneByOne();
    // The parts' texts, found in one walk over a record whose keys are not indexed (an address
    // object): a walk per key cost a comparison per key and field.
    constexpr size_t kMostParts = 8;
    // The arrays below have a fixed size, so a longer list of keys takes the slower path instead
    // of writing past them.
    const size_t count = keys.size();
    if (count > kMostParts)
        return joinedOneByOne();
    std::array<element, kMostParts> parts;
    std::array<bool, kMostParts> seen = {};
    if (keys_) {
        for (size_t i = 0; i < count; ++i)
            seen[i] = find(*this, keys.begin()[i], parts[i]);
    } else {
        for (const auto field : PageRecordAccess::node(*this)) {
            // The loop goes on after a match, so a key asked for twice fills both of its places.
            for (size_t i = 0; i < count; ++i) {
                if (!seen[i] && sameKey(field.key, keys.begin()[i].view())) {
                    parts[i] = field.value;
                    seen[i] = true;  // a repeated key: the first one counts
                }
            }
        }
    }
    // Joined as the page's bytes, made a text once.
    char kept[256];
    size_t size = 0;
    std::string longer;  // in place of `kept` once the text outgrows it
    bool spilled = false;
    for (size_t i = 0; i < count; ++i) {
        if (!seen[i] || parts[i].is_null())
            continue;
        std::string_view part;
        // Whatever was joined so far is dropped and the whole text is made again, key by key.
        if (parts[i].get(part))
            return joinedOneByOne();  // a number or a flag: its text form
        if (part.empty())
            continue;
        // A non-zero size means a part is already written, so a separator comes first. At size
        // 250, a two-byte separator and a ten-byte part add 12: 262 exceeds the 256 of `kept`, so
        // the 250 bytes move to `longer`, which grows to 262.
        const size_t added = (size ? size_t(separator.size()) : 0) + part.size();
        if (!spilled && size + added > sizeof kept) {
            longer.assign(kept, size);
            spilled = true;
        }
        if (spilled)
            longer.resize(size + added);
        // Taken after the resize, which may have moved the string's storage.
        char* to = (spilled ? longer.data() : kept) + size;
        if (size) {
            // The separator's bytes go into UTF-8 text unconverted, so it must be ASCII.
            std::memcpy(to, separator.data(), size_t(separator.size()));
            to += separator.size();
        }
        std::memcpy(to, part.data(), part.size());
        size += added;
    }
    return shared_values::text(std::string_view(spilled ? longer.data() : kept, size));
}

namespace {

// The text a page's record writes under `key`, as written; false for a value of another kind.
bool writtenText(const RecordView& view, RecordKey key, std::string_view& written)
{
    element found;
    return find(view, key, found) && !found.get(written);
}

// utf8Text(bytes) == value, without making the text where both are ASCII.
bool utf8Is(std::string_view bytes, const QString& value)
{
    if (qsizetype(bytes.size()) != value.size())
        return utf8Text(bytes) == value;  // only non-ASCII texts differ in length and may be equal
    const QChar* chars = value.constData();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Equal lengths prove nothing once a byte is not ASCII: "é" takes two bytes, as many as
        // "ab" has characters. The text is then decoded and compared whole.
        if (byte >= 0x80)
            return utf8Text(bytes) == value;
        if (chars[i].unicode() != byte)
            return false;
    }
    return true;
}

}  // namespace

// This and the two comparisons below answer what comparing the result of date(), commonText() or
// idAt() would. A change to how one of those reads a string has to be made here too, or equal
// values would compare as different.
bool RecordView::dateIs(RecordKey key, const QDateTime& value) const
{
    std::string_view written;
    // shared_values::date's value, unshared.
    return fromPage_ && writtenText(*this, key, written) ? json::dateFromUtf8Is(written, value) : date(key) == value;
}

bool RecordView::commonTextIs(RecordKey key, const QString& value) const
{
    std::string_view written;
    return fromPage_ && writtenText(*this, key, written) ? utf8Is(written, value) : commonText(key) == value;
}

bool RecordView::idAtIs(RecordKey key, const QString& value) const
{
    std::string_view written;
    return fromPage_ && writtenText(*this, key, written) ? utf8Is(written, value) : idAt(key) == value;
}

bool RecordView::textIs(RecordKey key, QLatin1StringView word) const
{
    // A list of one word: index 0 is a match, -1 is none.
    return whichText(key, {&word, 1}) == 0;
}

// Gives the index of the first word equal to the text, or -1: "purchase" among "sale" and
// "purchase" gives 1. On a page the words are compared byte for byte with UTF-8, so they must be
// ASCII.
qsizetype RecordView::whichText(RecordKey key, std::span<const QLatin1StringView> words) const
{
    element found;
    std::string_view written;
    if (!fromPage_ || !find(*this, key, found) || found.get(written)) {
        const QString made = text(key);
        for (size_t i = 0; i < words.size(); ++i) {
            if (made == words[i])
                return qsizetype(i);
        }
        return -1;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        if (written == std::string_view(words[i].data(), size_t(words[i].size())))
            return qsizetype(i);
    }
    return -1;
}

// Hands the reference's bytes to shared_values ahead of the idAt that will look up the same ones,
// so it is of use only when called before it. An embedded record or a number is passed over.
void RecordView::warmIdAt(RecordKey key, bool tableOnly) const
{
    element found;
    std::string_view reference;
    if (fromPage_ && find(*this, key, found) && !found.get(reference))
        shared_values::warmText(reference, tableOnly);
}

// A missing or null list is empty, while a value of another kind throws, naming the key. For
// [{"a": 1}, 5] on a page, objectsOnly throws at the 5; without it the 5 becomes an empty view, so
// that positions still match the list.
QList<RecordView> RecordView::list(RecordKey key, bool objectsOnly) const
{
    QList<RecordView> views;
    if (!fromPage_) {
        const QJsonValue found = qt_.value(key.latin1());
        if (found.isNull() || found.isUndefined())
            return views;
        if (!found.isArray())
            throw json::FormatError(key.latin1());
        for (const QJsonValue& item : found.toArray()) {
            if (objectsOnly && !item.isObject())
                throw json::FormatError(key.latin1());
            views.append(RecordView(json::map(item)));
        }
        return views;
    }
    element found;
    if (!find(*this, key, found) || found.is_null())
        return views;
    simdjson::dom::array items;
    if (found.get(items))
        throw json::FormatError(key.latin1());
    // Not for an empty list: reserving even nothing allocates.
    if (const size_t count = items.size(); count > 0)
        views.reserve(qsizetype(count));
    for (const element item : items) {
        simdjson::dom::object nested;
        if (!item.get(nested))
            views.append(PageRecordAccess::view(nested, {}));
        else if (objectsOnly)
            throw json::FormatError(key.latin1());
        else
            views.append(RecordView(QJsonObject()));
    }
    return views;
}

// The lenient form of list(): it does not throw for a wrong kind, and items that are not objects
// are skipped, so [{"a": 1}, 5] gives one view.
QList<RecordView> RecordView::objectsIn(RecordKey key) const
{
    QList<RecordView> views;
    if (!fromPage_) {
        const QJsonValue found = qt_.value(key.latin1());
        // toArray gives an empty array for a missing key or another kind, so neither needs a
        // check.
        for (const QJsonValue& item : found.toArray()) {
            if (item.isObject())
                views.append(RecordView(item.toObject()));
        }
        return views;
    }
    element found;
    simdjson::dom::array items;
    if (!find(*this, key, found) || found.get(items))
        return views;
    if (const size_t count = items.size(); count > 0)
        views.reserve(qsizetype(count));
    for (const element item : items) {
        simdjson::dom::object nested;
        if (!item.get(nested))
            views.append(PageRecordAccess::view(nested, {}));
    }
    return views;
}

bool RecordView::isList(RecordKey key) const
{
    if (!fromPage_)
        return qt_.value(key.latin1()).isArray();
    element found;
    return find(*this, key, found) && found.is_array();
}

bool RecordView::isObject(RecordKey key) const
{
    if (!fromPage_)
        return qt_.value(key.latin1()).isObject();
    element found;
    return find(*this, key, found) && found.is_object();
}

// "_id" wins unless it is missing or null: {"_id": null, "id": "b2"} gives "b2". An empty "_id" is
// still taken.
QString RecordView::id() const
{
    if (!fromPage_)
        return text(has("_id") ? "_id" : "id");
    element found;
    if (find(*this, "_id", found) && !found.is_null())
        return textOf(found);
    return text("id");
}

RecordJson RecordView::json() const
{
    return fromPage_ ? RecordJson::fromText(text_) : RecordJson(qt_);
}

namespace {

// What a page record's text is without `keys`, in a buffer of the thread's; empty when no other
// member would remain.
std::string_view pageTextWithout(const QByteArray& text, std::span<const std::string_view> keys)
{
    // The returned view points into this buffer, and the next call on the same thread overwrites
    // it: compare or copy the bytes before then.
    thread_local std::string kept;
    if (objectWithout(std::string_view(text.constData(), size_t(text.size())), keys, kept) == 0)
        return {};
    return kept;
}

QJsonObject objectWithout(QJsonObject object, std::span<const std::string_view> keys)
{
    for (const std::string_view key : keys)
        object.remove(QLatin1StringView(key.data(), qsizetype(key.size())));
    return object;
}

}  // namespace

// A record that would lose all its members is kept whole: without "a", {"a": 1, "b": 2} keeps only
// "b", but {"a": 1} stays as it is.
RecordJson RecordView::jsonWithout(std::span<const std::string_view> keys) const
{
    if (!fromPage_) {
        const QJsonObject kept = objectWithout(qt_, keys);
        return kept.isEmpty() ? RecordJson(qt_) : RecordJson(kept);
    }
    const std::string_view kept = pageTextWithout(text_, keys);
    if (kept.empty())
        return json();
    // Copies the bytes out of the thread's buffer; the record then does not hold the page's block,
    // as one from json() does.
    return RecordJson::fromText(QByteArray(kept.data(), qsizetype(kept.size())));
}

// Compares texts, not parsed keys and values, so another key order counts as a difference. The
// cases must mirror jsonWithout, including the whole record when nothing else would remain.
bool RecordView::jsonWithoutIs(std::span<const std::string_view> keys, const RecordJson& kept) const
{
    if (!fromPage_)
        return jsonWithout(keys).text() == kept.text();
    const std::string_view text = pageTextWithout(text_, keys);
    if (text.empty())
        return json().text() == kept.text();
    return std::string_view(kept.text().constData(), size_t(kept.text().size())) == text;
}
