#include "state/record_view.h"

#include "state/iso_dates.h"
#include "state/json_values.h"
#include "state/page_record_access.h"

#include <QJsonArray>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <optional>
#include <vector>

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

static_assert(sizeof(simdjson::dom::object) <= 16 && std::is_trivially_copyable_v<simdjson::dom::object>,
              "the page node must fit the view's opaque storage");

QString text(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QJsonValue toQt(const element& node)
{
    switch (node.type()) {
    case element_type::OBJECT: {
        QJsonObject object;
        for (const auto field : simdjson::dom::object(node))
            object.insert(text(field.key), toQt(field.value));
        return object;
    }
    case element_type::ARRAY: {
        QJsonArray array;
        for (const element item : simdjson::dom::array(node))
            array.append(toQt(item));
        return array;
    }
    case element_type::STRING: return text(std::string_view(node));
    case element_type::INT64: return qint64(int64_t(node));
    case element_type::UINT64: return double(uint64_t(node));
    case element_type::DOUBLE: return double(node);
    case element_type::BOOL: return bool(node);
    case element_type::NULL_VALUE: return QJsonValue(QJsonValue::Null);
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Values kept by the short texts they were read from, for values that recur across records.
// One flat table with the key bytes in the slot: a lookup costs one cache line, where a node
// table (or Qt's hash of ids that differ only in their last digits) cost several misses.
template <typename Value>
class ByShortText {
public:
    static constexpr size_t kLongest = 31;

    // The value kept for `bytes` (at most kLongest of them), made by `make` the first time.
    template <typename Make>
    Value get(std::string_view bytes, Make&& make)
    {
        const size_t hash = std::hash<std::string_view>{}(bytes);
        if (slots_.empty())
            slots_.resize(kFirstSize);
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.length == kEmpty)
                break;
            if (slot.hash == hash && slot.length == bytes.size() && std::memcmp(slot.key, bytes.data(), bytes.size()) == 0)
                return slot.value;
        }
        Value made = make();
        if ((used_ + 1) * 2 > slots_.size()) {
            if (slots_.size() >= kMostSlots)
                clear();  // a bound on what a thread keeps: values are only shared, never needed
            grow();
        }
        place(hash, bytes, made);
        return made;
    }

    // Brings what get() will touch for `bytes` into the cache without waiting for it: the table
    // and the shared value's header are far apart in memory, and taking a reference to the value
    // is a locked instruction that would otherwise stall on both.
    // The first step of that: the table's slot for `bytes`, so that warm() finds it at hand.
    void fetchSlot(std::string_view bytes) const
    {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[std::hash<std::string_view>{}(bytes) & (slots_.size() - 1)]);
    }

    void warm(std::string_view bytes) const
    {
        if (slots_.empty())
            return;
        const size_t hash = std::hash<std::string_view>{}(bytes);
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.length == kEmpty)
                return;
            if (slot.hash == hash) {
                __builtin_prefetch(headerOf(slot.value), 1);
                return;
            }
        }
    }

    void clear()
    {
        slots_.clear();
        slots_.shrink_to_fit();
        used_ = 0;
    }

private:
    static constexpr quint8 kEmpty = 0xff;
    static constexpr size_t kFirstSize = 1024;
    static constexpr size_t kMostSlots = size_t(1) << 17;
    struct Slot {
        size_t hash = 0;
        Value value;
        char key[kLongest];
        quint8 length = kEmpty;
    };

    // Where the shared value's reference count sits: just before its characters (a prefetch of a
    // wrong address does no harm).
    static const void* headerOf(const QString& value)
    {
        return reinterpret_cast<const char*>(value.constData()) - sizeof(QArrayData);
    }

    void place(size_t hash, std::string_view bytes, const Value& value)
    {
        const size_t mask = slots_.size() - 1;
        size_t at = hash & mask;
        while (slots_[at].length != kEmpty)
            at = (at + 1) & mask;
        Slot& slot = slots_[at];
        slot.hash = hash;
        slot.value = value;
        std::memcpy(slot.key, bytes.data(), bytes.size());
        slot.length = quint8(bytes.size());
        ++used_;
    }

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max(kFirstSize, old.size() * 2), Slot());
        used_ = 0;
        for (Slot& slot : old) {
            if (slot.length != kEmpty)
                place(slot.hash, std::string_view(slot.key, slot.length), slot.value);
        }
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// Texts that repeat across records (every entry names its party; modes, kinds and short notes
// recur): one copy per thread serves them all.
thread_local ByShortText<QString> textPool;

QString sharedText(std::string_view bytes)
{
    if (bytes.size() > ByShortText<QString>::kLongest)
        return text(bytes);
    return textPool.get(bytes, [&] { return text(bytes); });
}

// Whether the dates' zone setting was compared for the page being read: once a page is enough
// (the environment is searched for it), and the zone does not change in the middle of a page.
thread_local bool zoneCheckedForPage = false;

// Dates recur too (a day's entries, records saved together): one value per thread per text,
// for as long as the zone setting is the one they were turned into local time under.
QDateTime sharedDate(std::string_view written)
{
    thread_local ByShortText<QDateTime> pool;
    thread_local std::optional<std::string> poolZone;
    if (!zoneCheckedForPage) {
        const char* tz = std::getenv("TZ");
        if (tz ? (!poolZone || *poolZone != tz) : poolZone.has_value()) {
            pool.clear();
            poolZone = tz ? std::optional<std::string>(tz) : std::nullopt;
        }
        zoneCheckedForPage = true;
    }
    const auto parse = [&]() -> std::optional<iso_dates::IsoDateTime> {
        const bool ascii = std::all_of(written.begin(), written.end(), [](char c) { return (unsigned char)c < 0x80; });
        if (!ascii)
            return std::nullopt;
        return iso_dates::read(QLatin1StringView(written.data(), qsizetype(written.size())));
    };
    if (written.size() > ByShortText<QDateTime>::kLongest)
        return json::dateFromUtf8(written);
    const QDateTime kept = pool.get(written, [&] {
        const std::optional<iso_dates::IsoDateTime> parsed = parse();
        return parsed ? iso_dates::toLocal(*parsed) : QDateTime();
    });
    if (!kept.isValid())
        return json::dateFromUtf8(written);  // unreadable (or out of range): "now", as the readers give
    return kept;
}

}  // namespace

size_t RecordKeys::slotOf(std::string_view key)
{
    const size_t size = key.size();
    const size_t mix = size * 31 + (size ? size_t((unsigned char)key[0]) * 7 + (unsigned char)key[size - 1] : 0)
        + (size > 2 ? size_t((unsigned char)key[size / 2]) * 3 : 0);
    return mix & (kSlots - 1);
}

bool RecordKeys::index(const simdjson::dom::object& node)
{
    if (node.size() > kMostKeys)
        return false;
    // Only the slots the last record took are cleared: clearing them all cost more than the index.
    for (size_t i = 0; i < usedCount_; ++i)
        slots_[used_[i]].key = {};
    usedCount_ = 0;
    for (const auto field : node) {
        for (size_t at = slotOf(field.key);; at = (at + 1) & (kSlots - 1)) {
            Slot& slot = slots_[at];
            if (slot.key.data() == nullptr) {
                // A key's text is never null, even when empty: the parser's buffer holds it.
                slot = {field.key, field.value};
                used_[usedCount_++] = quint8(at);
                break;
            }
            if (slot.key == field.key)
                break;  // a repeated key: the first one counts, as for a walk
        }
    }
    return true;
}

bool RecordKeys::find(std::string_view key, simdjson::dom::element& found) const
{
    for (size_t at = slotOf(key);; at = (at + 1) & (kSlots - 1)) {
        const Slot& slot = slots_[at];
        if (slot.key.data() == nullptr)
            return false;
        if (slot.key == key) {
            found = slot.value;
            return true;
        }
    }
}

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
    zoneCheckedForPage = false;
}

bool PageRecordAccess::find(const RecordView& view, std::string_view key, simdjson::dom::element& found)
{
    if (view.keys_)
        return static_cast<const RecordKeys*>(view.keys_)->find(key, found);
    return !node(view).at_key(key).get(found);
}

namespace {

// The element under `key`, if there is one.
bool find(const RecordView& view, std::string_view key, element& found)
{
    return PageRecordAccess::find(view, key, found);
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
    if (!find(*this, std::string_view(key.data(), size_t(key.size())), found))
        return QJsonValue(QJsonValue::Undefined);
    return toQt(found);
}

RecordView RecordView::object(QLatin1StringView key) const
{
    if (!fromPage_)
        return RecordView(json::map(qt_.value(key)));
    element found;
    simdjson::dom::object nested;
    if (!find(*this, std::string_view(key.data(), size_t(key.size())), found) || found.get(nested))
        return RecordView(QJsonObject());
    return PageRecordAccess::view(nested, {});
}

bool RecordView::has(const char* key) const
{
    if (!fromPage_) {
        const QJsonValue found = qt_.value(QLatin1StringView(key));
        return !found.isNull() && !found.isUndefined();
    }
    element found;
    return find(*this, key, found) && !found.is_null();
}

QString RecordView::text(const char* key) const
{
    if (!fromPage_)
        return json::str(qt_.value(QLatin1StringView(key)));
    element found;
    if (!find(*this, key, found))
        return {};
    switch (found.type()) {
    case element_type::STRING: return ::text(std::string_view(found));
    case element_type::INT64: return json::numberText(double(int64_t(found)));
    case element_type::UINT64: return json::numberText(double(uint64_t(found)));
    case element_type::DOUBLE: return json::numberText(double(found));
    case element_type::BOOL: return bool(found) ? QStringLiteral("true") : QStringLiteral("false");
    default: return {};
    }
}

double RecordView::number(const char* key) const
{
    if (!fromPage_)
        return json::num(qt_.value(QLatin1StringView(key)));
    element found;
    if (!find(*this, key, found))
        return 0;
    switch (found.type()) {
    case element_type::INT64: return double(int64_t(found));
    case element_type::UINT64: return double(uint64_t(found));
    case element_type::DOUBLE: return json::num(QJsonValue(double(found)));
    case element_type::STRING: return json::num(QJsonValue(::text(std::string_view(found))));
    default: return 0;
    }
}

QDateTime RecordView::date(const char* key) const
{
    if (!fromPage_)
        return json::date(qt_.value(QLatin1StringView(key)));
    element found;
    std::string_view written;
    if (!find(*this, key, found) || found.get(written))
        return json::date(QJsonValue());  // not a text: the readers' fallback
    return sharedDate(written);
}

QString RecordView::idAt(const char* key) const
{
    if (!fromPage_)
        return json::id(qt_.value(QLatin1StringView(key)));
    element found;
    if (!find(*this, key, found))
        return {};
    if (found.is_object())
        return object(QLatin1StringView(key)).id();
    std::string_view reference;
    if (!found.get(reference))
        return sharedText(reference);
    return text(key);
}

QString RecordView::commonText(const char* key) const
{
    constexpr size_t kShort = 32;  // longer texts rarely repeat
    element found;
    std::string_view written;
    if (!fromPage_ || !find(*this, key, found) || found.get(written) || written.size() > kShort)
        return text(key);
    return sharedText(written);
}

QString RecordView::joinedTexts(std::initializer_list<const char*> keys, QLatin1StringView separator) const
{
    const auto joinedOneByOne = [&] {
        QString joined;
        for (const char* key : keys) {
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
    // Joined as the page's bytes, made a text once.
    QVarLengthArray<char, 256> joined;
    for (const char* key : keys) {
        element found;
        if (!find(*this, key, found) || found.is_null())
            continue;
        std::string_view part;
        if (found.get(part))
            return joinedOneByOne();  // a number or a flag: its text form
        if (part.empty())
            continue;
        if (!joined.isEmpty())
            joined.append(separator.data(), separator.size());
        joined.append(part.data(), qsizetype(part.size()));
    }
    return sharedText(std::string_view(joined.constData(), size_t(joined.size())));
}

bool RecordView::textIs(const char* key, QLatin1StringView word) const
{
    return whichText(key, {&word, 1}) == 0;
}

qsizetype RecordView::whichText(const char* key, std::span<const QLatin1StringView> words) const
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

void RecordView::warmIdAt(const char* key, bool tableOnly) const
{
    element found;
    std::string_view reference;
    if (!fromPage_ || !find(*this, key, found) || found.get(reference) || reference.size() > ByShortText<QString>::kLongest)
        return;
    if (tableOnly)
        textPool.fetchSlot(reference);
    else
        textPool.warm(reference);
}

QList<RecordView> RecordView::list(const char* key, bool objectsOnly) const
{
    QList<RecordView> views;
    const QString listKey = QLatin1StringView(key);
    if (!fromPage_) {
        const QJsonValue found = qt_.value(listKey);
        if (found.isNull() || found.isUndefined())
            return views;
        if (!found.isArray())
            throw json::FormatError(listKey);
        for (const QJsonValue& item : found.toArray()) {
            if (objectsOnly && !item.isObject())
                throw json::FormatError(listKey);
            views.append(RecordView(json::map(item)));
        }
        return views;
    }
    element found;
    if (!find(*this, key, found) || found.is_null())
        return views;
    simdjson::dom::array items;
    if (found.get(items))
        throw json::FormatError(listKey);
    for (const element item : items) {
        simdjson::dom::object nested;
        if (!item.get(nested))
            views.append(PageRecordAccess::view(nested, {}));
        else if (objectsOnly)
            throw json::FormatError(listKey);
        else
            views.append(RecordView(QJsonObject()));
    }
    return views;
}

QList<RecordView> RecordView::objectsIn(const char* key) const
{
    QList<RecordView> views;
    if (!fromPage_) {
        const QJsonValue found = qt_.value(QLatin1StringView(key));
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
    for (const element item : items) {
        simdjson::dom::object nested;
        if (!item.get(nested))
            views.append(PageRecordAccess::view(nested, {}));
    }
    return views;
}

bool RecordView::isList(const char* key) const
{
    if (!fromPage_)
        return qt_.value(QLatin1StringView(key)).isArray();
    element found;
    return find(*this, key, found) && found.is_array();
}

bool RecordView::isObject(const char* key) const
{
    if (!fromPage_)
        return qt_.value(QLatin1StringView(key)).isObject();
    element found;
    return find(*this, key, found) && found.is_object();
}

QString RecordView::id() const
{
    return text(has("_id") ? "_id" : "id");
}

RecordJson RecordView::json() const
{
    return fromPage_ ? RecordJson::fromText(text_) : RecordJson(qt_);
}
