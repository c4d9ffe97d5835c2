#pragma once

// For the list page reader only: builds record views over the fast parser's nodes. Kept apart
// so that the parser's large header stays out of everything that includes record_view.h.
#include "state/record_view.h"

#include <simdjson.h>

#include <array>
#include <string_view>

// The keys of one record, found in one walk over it: the readers ask for a dozen keys, many of
// them absent, and finding each by walking the record cost a comparison per key.
class RecordKeys {
public:
    // False when the record has too many keys to index (they are then found by walking it).
    bool index(const simdjson::dom::object& node);
    // The first element under `key`, as the walk would find it.
    bool find(std::string_view key, simdjson::dom::element& found) const;

private:
    static constexpr size_t kSlots = 64;
    static constexpr size_t kMostKeys = 40;
    struct Slot {
        std::string_view key;  // empty data() for a free slot
        simdjson::dom::element value;
    };
    static size_t slotOf(std::string_view key);

    std::array<Slot, kSlots> slots_;
    std::array<quint8, kMostKeys> used_;
    size_t usedCount_ = 0;
};

class PageRecordAccess {
public:
    // Called before a page's records are read.
    static void startPage();
    // `node` must outlive the view (it lives in the calling thread's parser until its next parse),
    // and so must `keys` when given: the index of `node`'s keys.
    static RecordView view(const simdjson::dom::object& node, QByteArray text, const RecordKeys* keys = nullptr);
    static simdjson::dom::object node(const RecordView& view);
    // The first element under `key`, if there is one.
    static bool find(const RecordView& view, std::string_view key, simdjson::dom::element& found);
};
