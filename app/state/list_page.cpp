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

// Where a page's bytes are copied to for the fast parser: a buffer the thread keeps between pages
// (a page then costs a copy, not an allocation), for a walk that only looks at the page; or a
// block of the page's own, which the texts of the records read from it share: a page's records
// are its bytes, and they live about as long as one another.
enum class PageCopy { kept, own };

// The page's bytes with the fast parser's padding after them.
class PaddedPage {
public:
    PaddedPage(const QByteArray& body, PageCopy copy) : size_(size_t(body.size()))
    {
        constexpr size_t kKept = size_t(8) << 20;  // a larger page gets a block of its own
        if (copy == PageCopy::kept && size_ + SIMDJSON_PADDING <= kKept) {
            if (keptBuffer.size() < size_ + SIMDJSON_PADDING)
                keptBuffer.resize(size_ + SIMDJSON_PADDING);
            data_ = keptBuffer.data();
        } else {
            // The padding stays inside the block's capacity, after the text.
            own_ = QByteArray(qsizetype(size_ + SIMDJSON_PADDING), Qt::Uninitialized);
            data_ = own_.data();
            std::memset(data_ + size_, 0, SIMDJSON_PADDING);
            own_.truncate(qsizetype(size_));
        }
        std::memcpy(data_, body.constData(), size_);
    }
    const char* data() const { return data_; }
    size_t size() const { return size_; }
    size_t capacity() const { return size_ + SIMDJSON_PADDING; }

    // The text at `place`, sharing the page's own block (PageCopy::own).
    QByteArray text(RecordPlace place) const
    {
        Q_ASSERT(!own_.isNull());
        QByteArray part = own_;
        QByteArray::DataPointer& bytes = part.data_ptr();
        bytes.setBegin(bytes.data() + place.offset);
        bytes.size = qsizetype(place.size);
        return part;
    }

private:
    static thread_local std::vector<char> keptBuffer;
    QByteArray own_;
    char* data_ = nullptr;
    size_t size_ = 0;
};

thread_local std::vector<char> PaddedPage::keptBuffer;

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

// Parses the record written at `place` of `page` and hands it over. The fast parser may read
// past the record's end: the page's padding follows its last one.
void handOver(const PaddedPage& page, RecordPlace place, const std::function<void(const RecordView&)>& onRecord)
{
    dom::object record;
    if (recordParser.parse(reinterpret_cast<const uint8_t*>(page.data() + place.offset), place.size, false).get(record))
        throw simdjson_error(TAPE_ERROR);
    const bool indexed = recordKeys.index(record);
    onRecord(PageRecordAccess::view(record, page.text(place), indexed ? &recordKeys : nullptr));
}

// What a walk over a page does with each element of its list.
struct ItemSink {
    const std::function<void(const RecordView&)>* onRecord = nullptr;  // hands it over
    std::vector<RecordPlace>* places = nullptr;  // notes where it is written
    const PaddedPage* page = nullptr;  // the page's buffer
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
        const RecordPlace place{quint32(text.data() - sink.page->data()), quint32(text.size())};
        if (sink.places)
            sink.places->push_back(place);
        if (sink.onRecord)
            handOver(*sink.page, place, *sink.onRecord);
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
        const PaddedPage page(body, sink.onRecord ? PageCopy::own : PageCopy::kept);
        sink.page = &page;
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
        const PaddedPage page(body, PageCopy::own);
        for (const RecordPlace& place : places) {
            if (qsizetype(place.offset) + qsizetype(place.size) > body.size())
                return false;  // not a place in this page
            handOver(page, place, onRecord);
        }
    } catch (const simdjson_error&) {
        return false;
    }
    return true;
}
