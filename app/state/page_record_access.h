#pragma once

// For the list page reader only: builds record views over the fast parser's nodes. Kept apart
// so that the parser's large header stays out of everything that includes record_view.h.
#include "state/record_view.h"

#include <simdjson.h>

class PageRecordAccess {
public:
    // `node` must outlive the view (it lives in the calling thread's parser until its next parse).
    static RecordView view(const simdjson::dom::object& node, QByteArray text);
    static simdjson::dom::object node(const RecordView& view);
};
