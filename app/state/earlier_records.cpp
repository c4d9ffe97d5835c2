#include "state/earlier_records.h"

#include <QHashFunctions>

#include <cstdlib>

namespace {

std::optional<std::string> zoneSetting()
{
    const char* tz = std::getenv("TZ");
    return tz ? std::optional<std::string>(tz) : std::nullopt;
}

// A list of its own holding the same records. Each record's count is raised where the record
// lives, apart from the others: the records a few steps ahead are asked for meanwhile, so that a
// large shop's hundreds of thousands of reads overlap instead of following one another.
template <typename Ptr>
QList<Ptr> heldAgain(const QList<Ptr>& records)
{
    constexpr qsizetype kAhead = 16;
    QList<Ptr> held;
    held.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i + kAhead < records.size()) {
            // The count is kept just before a record made with make_shared.
            const char* record = reinterpret_cast<const char*>(records[i + kAhead].get());
            __builtin_prefetch(record, 1);
            __builtin_prefetch(record - 8, 1);
        }
        held.append(records[i]);
    }
    return held;
}

}  // namespace

EarlierRecords::EarlierRecords(const QList<PartyPtr>& parties, const QList<EntryPtr>& entries)
    : parties_(heldAgain(parties)), entries_(heldAgain(entries)), zone_(zoneSetting())
{}

bool EarlierRecords::datesHold() const
{
    return zoneSetting() == zone_;
}

qsizetype EarlierRecords::placeOf(const QString& id, Place* place) const
{
    if (id.isEmpty() || (parties_.isEmpty() && entries_.isEmpty()))
        return -1;
    // One list of the two is held, and an id comes once in it (a repeat is dropped as read).
    const qsizetype size = this->size();
    const auto idAt = [this](qsizetype i) -> const QString& {
        return parties_.isEmpty() ? entries_[i]->id : parties_[i]->id;
    };
    if (place) {
        // Where the last one was found, or a step either way: a record came or went before it.
        for (const qsizetype step : {0, 1, -1, 2}) {
            const qsizetype i = place->next + step;
            if (i >= 0 && i < size && idAt(i) == id) {
                place->next = i + 1;
                return i;
            }
        }
    }
    std::call_once(indexed_, [&] {
        size_t capacity = 16;
        while (capacity * 5 < size_t(size) * 8)
            capacity *= 2;
        byId_.assign(capacity, -1);
        for (qsizetype i = 0; i < size; ++i) {
            if (idAt(i).isEmpty())
                continue;
            size_t at = qHash(idAt(i)) & (capacity - 1);
            while (byId_[at] >= 0)
                at = (at + 1) & (capacity - 1);
            byId_[at] = qint32(i);
        }
    });
    const size_t mask = byId_.size() - 1;
    for (size_t at = qHash(id) & mask;; at = (at + 1) & mask) {
        const qint32 i = byId_[at];
        if (i < 0)
            return -1;
        if (idAt(i) == id) {
            if (place)
                place->next = i + 1;
            return i;
        }
    }
}

PartyPtr EarlierRecords::partyAt(qsizetype i, const QByteArray& text) const
{
    return i >= 0 && i < parties_.size() && parties_[i]->raw.text() == text ? parties_[i] : nullptr;
}

EntryPtr EarlierRecords::entryAt(qsizetype i, const RecordView& record) const
{
    return i >= 0 && i < entries_.size() && readsAs(record, *entries_[i]) ? entries_[i] : nullptr;
}

PartyPtr EarlierRecords::sameParty(const QString& id, const QByteArray& text, Place* place) const
{
    return partyAt(placeOf(id, place), text);
}

EntryPtr EarlierRecords::sameEntry(const QString& id, const RecordView& record, Place* place) const
{
    return entryAt(placeOf(id, place), record);
}
