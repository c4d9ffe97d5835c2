#pragma once

// For the list page reader only: builds record views over the fast parser's nodes. Kept apart
// so that the parser's large header stays out of everything that includes record_view.h.
#include "state/record_view.h"

#include <simdjson.h>

#include <array>
#include <cstring>
#include <string_view>

// Whether two keys are the same bytes. Keys are short, and a call to memcmp cost more than
// comparing them here: in words that may overlap, never reading past either key.
[[gnu::always_inline]] inline bool sameKey(std::string_view a, std::string_view b)
{
    const size_t size = a.size();
    if (size != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    const auto word8 = [](const char* at) {
        quint64 word;
        std::memcpy(&word, at, 8);
        return word;
    };
    const auto word4 = [](const char* at) {
        quint32 word;
        std::memcpy(&word, at, 4);
        return word;
    };
    if (size >= 8) {
        for (size_t at = 0; at + 8 < size; at += 8) {
            if (word8(x + at) != word8(y + at))
                return false;
        }
        return word8(x + size - 8) == word8(y + size - 8);
    }
    if (size >= 4)
        return word4(x) == word4(y) && word4(x + size - 4) == word4(y + size - 4);
    return size == 0 || (x[0] == y[0] && x[size / 2] == y[size / 2] && x[size - 1] == y[size - 1]);
}

// The keys of one record, found in one walk over it: the readers ask for a dozen keys, many of
// them absent, and finding each by walking the record cost a comparison per key.
class RecordKeys {
public:
    // False when the record has too many keys to index (they are then found by walking it).
    bool index(const simdjson::dom::object& node);
    // The first element under `key`, as the walk would find it.
    bool find(RecordKey key, simdjson::dom::element& found) const
    {
        const std::string_view wanted = key.view();
        for (size_t at = key.mix() & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
            const Slot& slot = slots_[at];
            if (slot.key.data() == nullptr)
                return false;
            if (sameKey(slot.key, wanted)) {
                found = slot.value;
                return true;
            }
        }
    }

private:
    static constexpr size_t kSlots = 64;
    static constexpr size_t kMostKeys = 40;
    struct Slot {
        std::string_view key;  // empty data() for a free slot
        simdjson::dom::element value;
    };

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
    static bool find(const RecordView& view, RecordKey key, simdjson::dom::element& found)
    {
        if (view.keys_)
            return static_cast<const RecordKeys*>(view.keys_)->find(key, found);
        // A nested object, or a record of too many keys: the first field under the key.
        for (const auto field : node(view)) {
            if (sameKey(field.key, key.view())) {
                found = field.value;
                return true;
            }
        }
        return false;
    }
};
