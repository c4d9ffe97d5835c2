#include "state/list_page.h"

#include "state/json_values.h"
#include "state/page_record_access.h"

#include <QJsonDocument>

#include <cstring>
#include <vector>

namespace {

using namespace simdjson;

// One parser of each kind per thread: they keep their buffers between pages.
thread_local ondemand::parser pageParser;
thread_local dom::parser recordParser;
thread_local RecordKeys recordKeys;  // of the record being handed over

// The page's bytes with the fast parser's padding after them. Each thread keeps one buffer
// between pages, so a page costs a copy, not an allocation; a page larger than any the service
// sends gets a buffer of its own.
class PaddedPage {
public:
    explicit PaddedPage(const QByteArray& body) : size_(size_t(body.size()))
    {
        constexpr size_t kKept = size_t(8) << 20;
        std::vector<char>& buffer = size_ + SIMDJSON_PADDING <= kKept ? kept : own_;
        if (buffer.size() < size_ + SIMDJSON_PADDING)
            buffer.resize(size_ + SIMDJSON_PADDING);
        std::memcpy(buffer.data(), body.constData(), size_);
        buffer_ = &buffer;
    }
    const char* data() const { return buffer_->data(); }
    size_t size() const { return size_; }
    size_t capacity() const { return buffer_->size(); }

private:
    static thread_local std::vector<char> kept;
    std::vector<char> own_;
    std::vector<char>* buffer_ = nullptr;
    size_t size_ = 0;
};

thread_local std::vector<char> PaddedPage::kept;

bool present(const QJsonValue& value)
{
    return !value.isNull() && !value.isUndefined();
}

// The pagination object through Qt's own reader, exactly as the other answers are read; anything
// else counts as no pagination.
QJsonValue paginationValue(ondemand::value value)
{
    ondemand::object object;
    std::string_view raw;
    if (value.get_object().get(object) || object.raw_json().get(raw)) {
        bool null = false;
        const bool isNull = !value.is_null().get(null) && null;
        return isNull ? QJsonValue(QJsonValue::Null) : QJsonValue(false);  // present, but no object
    }
    return QJsonDocument::fromJson(QByteArray(raw.data(), qsizetype(raw.size()))).object();
}

// Parses the record written at `text` and hands it over. The text lies inside a padded page
// buffer, so the fast parser may read past its end.
void handOver(std::string_view text, const std::function<void(const RecordView&)>& onRecord)
{
    dom::object record;
    if (recordParser.parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false).get(record))
        throw simdjson_error(TAPE_ERROR);
    const bool indexed = recordKeys.index(record);
    onRecord(PageRecordAccess::view(record, QByteArray(text.data(), qsizetype(text.size())),
                                    indexed ? &recordKeys : nullptr));
}

// What a walk over a page does with each element of its list.
struct ItemSink {
    const std::function<void(const RecordView&)>* onRecord = nullptr;  // hands it over
    std::vector<RecordPlace>* places = nullptr;                         // notes where it is written
    const char* page = nullptr;                                         // the start of the page's buffer
};

// Counts the elements of the page's list, checking that each is an object, and gives each to
// `sink`; the page's own buffer stays valid meanwhile.
qsizetype readItems(ondemand::array items, const QString& key, const ItemSink& sink)
{
    qsizetype count = 0;
    for (auto element : items) {
        ondemand::value item = element.value();
        ondemand::json_type type;
        if (item.type().get(type))
            throw simdjson_error(TAPE_ERROR);
        ++count;
        // Read as empty, it would add a record without id or name.
        ondemand::object object;
        if (type != ondemand::json_type::object || item.get_object().get(object))
            throw json::FormatError(key);
        std::string_view text;
        if (object.raw_json().get(text))
            throw simdjson_error(TAPE_ERROR);
        if (sink.places)
            sink.places->push_back({quint32(text.data() - sink.page), quint32(text.size())});
        if (sink.onRecord)
            handOver(text, *sink.onRecord);
    }
    return count;
}

}  // namespace

qint64 pagesOf(const QJsonValue& dataPagination, const QJsonValue& envelopePagination)
{
    const QJsonObject pagination = json::map(present(dataPagination) ? dataPagination : envelopePagination);
    const QJsonValue pages = pagination.value(QLatin1String("pages"));
    return json::whole(json::num(present(pages) ? pages : pagination.value(QLatin1String("totalPages"))));
}

namespace {

using namespace simdjson;

ListPageInfo walkPage(const QByteArray& body, QLatin1StringView key, ItemSink sink)
{
    const std::string_view listKey(key.data(), size_t(key.size()));
    ListPageInfo info;
    QJsonValue dataPagination;
    QJsonValue envelopePagination;
    if (sink.onRecord)
        PageRecordAccess::startPage();
    if (sink.places)
        sink.places->clear();
    try {
        const PaddedPage page(body);
        sink.page = page.data();
        ondemand::document document = pageParser.iterate(page.data(), page.size(), page.capacity());
        ondemand::object envelope = document.get_object();
        for (auto field : envelope) {
            const std::string_view name = field.unescaped_key();
            ondemand::value value = field.value();
            if (name == "success") {
                bool success = true;
                if (!value.get_bool().get(success) && !success)
                    return {};  // a refusal: the client's envelope rules report it
            } else if (name == "pagination") {
                envelopePagination = paginationValue(value);
            } else if (name == "data") {
                // Read as empty, a "data" that is not an object would empty the list.
                ondemand::object data;
                if (value.get_object().get(data)) {
                    if (bool null = false; value.is_null().get(null) || !null)
                        throw json::FormatError(QStringLiteral("data"));
                    continue;
                }
                for (auto dataField : data) {
                    const std::string_view dataName = dataField.unescaped_key();
                    ondemand::value dataValue = dataField.value();
                    if (dataName == "pagination") {
                        dataPagination = paginationValue(dataValue);
                    } else if (dataName == listKey) {
                        ondemand::array items;
                        if (!dataValue.get_array().get(items))
                            info.count = readItems(items, QString(key), sink);
                        else if (bool null = false; dataValue.is_null().get(null) || !null)
                            throw json::FormatError(QString(key));
                    }
                }
            }
        }
        // Anything after the envelope (a second value, stray text) makes the answer malformed.
        if (document.current_location().error() != OUT_OF_BOUNDS)
            return {};
    } catch (const simdjson_error&) {
        return {};
    }
    info.pages = pagesOf(dataPagination, envelopePagination);
    info.readable = true;
    return info;
}

}  // namespace

ListPageInfo readListPage(const QByteArray& body, QLatin1StringView key,
                          const std::function<void(const RecordView&)>& onRecord)
{
    return walkPage(body, key, {.onRecord = &onRecord});
}

ListPageInfo readListPageInfo(const QByteArray& body, QLatin1StringView key, std::vector<RecordPlace>* places)
{
    return walkPage(body, key, {.places = places});
}

bool readListRecords(const QByteArray& body, std::span<const RecordPlace> places,
                     const std::function<void(const RecordView&)>& onRecord)
{
    PageRecordAccess::startPage();
    try {
        const PaddedPage page(body);
        for (const RecordPlace& place : places) {
            if (qsizetype(place.offset) + qsizetype(place.size) > body.size())
                return false;  // not a place in this page
            handOver(std::string_view(page.data() + place.offset, place.size), onRecord);
        }
    } catch (const simdjson_error&) {
        return false;
    }
    return true;
}
