#pragma once

#include "state/record_view.h"

#include <QByteArray>
#include <QJsonValue>

#include <functional>
#include <span>
#include <vector>

// What a list page's answer says besides its records.
struct ListPageInfo {
    bool readable = false;  // false: not a successful envelope the fast parser could read
    qsizetype count = 0;  // records on the page
    qint64 pages = 0;  // its pagination's "pages" (or "totalPages"); 0 when not given
};

// The page count a list page's pagination gives ("pages", else "totalPages"): the one under
// "data" when present, else the envelope's; 0 when neither says.
qint64 pagesOf(const QJsonValue& dataPagination, const QJsonValue& envelopePagination);

// Reads the body of a list page ({"success": true, "data": {key: [...], "pagination": {...}}})
// with the fast parser, handing each record to `onRecord` in order. Touches nothing shared, so
// it may run on a worker thread. A "data" that is not an object or null, a value under `key` that
// is neither a list nor null, and an element that is not an object throw json::FormatError. When
// the answer is not readable (a refusal, malformed JSON), records already handed over must be
// dropped.
ListPageInfo readListPage(const QByteArray& body, QLatin1StringView key,
                          const std::function<void(const RecordView&)>& onRecord);

// Where one record of a list page is written: its text's offset and size in the page's bytes.
struct RecordPlace {
    quint32 offset = 0;
    quint32 size = 0;
};

// The same walk without building the records: whether the page is readable, its record count and
// page count, for deciding the next request. It accepts every page readListPage accepts; as it
// does not parse the records, it may accept a page whose records readListPage finds malformed, and
// throw json::FormatError on a page that readListPage finds unreadable before reaching that point.
// With `places`, it notes where each record is written, for readListRecords.
ListPageInfo readListPageInfo(const QByteArray& body, QLatin1StringView key,
                              std::vector<RecordPlace>* places = nullptr);

// The records written at `places` of `body` (as readListPageInfo found them), handed to `onRecord`
// in order, without walking the page again. False when one of them is not valid JSON; records
// already handed over must then be dropped. The readers' json::FormatError passes through.
bool readListRecords(const QByteArray& body, std::span<const RecordPlace> places,
                     const std::function<void(const RecordView&)>& onRecord);
