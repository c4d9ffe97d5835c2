#include "state/record_view.h"

#include "state/json_values.h"
#include "state/page_record_access.h"

#include <QHash>
#include <QJsonArray>

#include <cstring>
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

// A reference repeats across many records (every entry names its party): one copy per thread serves all.
QString sharedText(std::string_view bytes)
{
    thread_local QHash<QByteArray, QString> seen;
    const QByteArray key = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    if (const auto it = seen.constFind(key); it != seen.cend())
        return *it;
    if (seen.size() > 200'000)
        seen.clear();
    const QString made = text(bytes);
    seen.insert(QByteArray(bytes.data(), qsizetype(bytes.size())), made);
    return made;
}

// The element under `key`, if there is one.
bool find(const RecordView& view, const char* key, element& found)
{
    return !PageRecordAccess::node(view).at_key(key).get(found);
}

}  // namespace

RecordView PageRecordAccess::view(const simdjson::dom::object& node, QByteArray text)
{
    RecordView view;
    std::memcpy(view.node_, &node, sizeof node);
    view.fromPage_ = true;
    view.text_ = std::move(text);
    return view;
}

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
    if (PageRecordAccess::node(*this).at_key(std::string_view(key.data(), size_t(key.size()))).get(found))
        return QJsonValue(QJsonValue::Undefined);
    return toQt(found);
}

RecordView RecordView::object(QLatin1StringView key) const
{
    if (!fromPage_)
        return RecordView(json::map(qt_.value(key)));
    simdjson::dom::object nested;
    if (PageRecordAccess::node(*this).at_key(std::string_view(key.data(), size_t(key.size()))).get(nested))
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
    return json::dateFromUtf8(written);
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
