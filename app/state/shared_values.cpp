#include "state/shared_values.h"

#include "state/json_values.h"
#include "state/utf8_text.h"

#include <QArrayData>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// The hash of a short text, in whole words (the last one overlapping the one before it): the
// library's general hash cost more than the rest of a lookup. Each word is multiplied by a
// constant of its own, so the products do not wait for one another, and one mix at the end
// brings every bit of them to the low bits the table uses: ids that differ only in their last
// digits still land far apart.
size_t hashOf(std::string_view bytes)
{
    const char* at = bytes.data();
    const size_t size = bytes.size();
    // Odd, so that each product keeps every bit of its word.
    static constexpr quint64 kTimes[4] = {0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL,
                                          0xd6e8feb86659fd93ULL};
    quint64 hash = size;
    if (size < 8) {
        quint64 word = 0;
        if (size > 0)  // an empty view may have no bytes at all
            std::memcpy(&word, at, size);
        hash ^= word * kTimes[0];
    } else {
        quint64 word;
        size_t index = 0;
        for (size_t from = 0; from + 8 < size; from += 8, ++index) {
            std::memcpy(&word, at + from, 8);
            hash ^= word * kTimes[index & 3] + index;
        }
        std::memcpy(&word, at + size - 8, 8);
        hash ^= word * kTimes[index & 3] + index;
    }
    hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ULL;
    hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebULL;
    return size_t(hash ^ (hash >> 31));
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
        const size_t hash = hashOf(bytes);
        if (slots_.empty())
            slots_.resize(kFirstSize);
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.length == kEmpty)
                break;
            if (slot.hash == hash && slot.length == bytes.size() &&
                std::memcmp(slot.key, bytes.data(), bytes.size()) == 0)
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
            __builtin_prefetch(&slots_[hashOf(bytes) & (slots_.size() - 1)]);
    }

    void warm(std::string_view bytes) const
    {
        if (slots_.empty())
            return;
        const size_t hash = hashOf(bytes);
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

// Whether the dates' zone setting was compared for the page being read: once a page is enough
// (the environment is searched for it), and the zone does not change in the middle of a page.
thread_local bool zoneCheckedForPage = false;

// Dates recur too (a day's entries, records saved together): one value per thread per text,
// for as long as the zone setting is the one they were turned into local time under.
thread_local ByShortText<QDateTime> datePool;
thread_local std::optional<std::string> datePoolZone;

}  // namespace

namespace shared_values {

QString text(std::string_view utf8)
{
    if (utf8.size() > ByShortText<QString>::kLongest)
        return utf8Text(utf8);
    return textPool.get(utf8, [&] { return utf8Text(utf8); });
}

void warmText(std::string_view utf8, bool tableOnly)
{
    if (utf8.size() > ByShortText<QString>::kLongest)
        return;
    if (tableOnly)
        textPool.fetchSlot(utf8);
    else
        textPool.warm(utf8);
}

void startPage()
{
    zoneCheckedForPage = false;
}

QDateTime date(std::string_view written)
{
    if (!zoneCheckedForPage) {
        const char* tz = std::getenv("TZ");
        if (tz ? (!datePoolZone || *datePoolZone != tz) : datePoolZone.has_value()) {
            datePool.clear();
            datePoolZone = tz ? std::optional<std::string>(tz) : std::nullopt;
        }
        zoneCheckedForPage = true;
    }
    if (written.size() > ByShortText<QDateTime>::kLongest)
        return json::dateFromUtf8(written);
    const QDateTime kept = datePool.get(written, [&] { return json::parseDateUtf8(written).value_or(QDateTime()); });
    if (!kept.isValid())
        return json::dateFromUtf8(written);  // unreadable (or out of range): "now", as the readers give
    return kept;
}

}  // namespace shared_values
