#include "state/record_view.h"

#include "state/json_values.h"
#include "state/page_record_access.h"
#include "state/shared_values.h"

#include <QJsonArray>
#include <QVarLengthArray>

#include <cstring>
#include <string>
#include <type_traits>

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
    shared_values::startPage();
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
    return shared_values::date(written);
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
        return shared_values::text(reference);
    return text(key);
}

QString RecordView::commonText(const char* key) const
{
    element found;
    std::string_view written;
    if (!fromPage_ || !find(*this, key, found) || found.get(written))
        return text(key);
    return shared_values::text(written);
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
    return shared_values::text(std::string_view(joined.constData(), size_t(joined.size())));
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
    if (fromPage_ && find(*this, key, found) && !found.get(reference))
        shared_values::warmText(reference, tableOnly);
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
