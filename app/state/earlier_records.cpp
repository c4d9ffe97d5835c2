#include "state/earlier_records.h"

#include <cstdlib>

namespace {

std::optional<std::string> zoneSetting()
{
    const char* tz = std::getenv("TZ");
    return tz ? std::optional<std::string>(tz) : std::nullopt;
}

}  // namespace

EarlierRecords::EarlierRecords(const QList<PartyPtr>& parties, const QList<EntryPtr>& entries)
    : parties_(parties.cbegin(), parties.cend()), entries_(entries.cbegin(), entries.cend()), zone_(zoneSetting())
{
}

bool EarlierRecords::datesHold() const
{
    return zoneSetting() == zone_;
}

qsizetype EarlierRecords::indexOf(const QString& id) const
{
    if (id.isEmpty() || (parties_.isEmpty() && entries_.isEmpty()))
        return -1;
    std::call_once(indexed_, [this] {
        // One list of the two is held, and an id comes once in it (a repeat is dropped as read).
        byId_.reserve(parties_.size() + entries_.size());
        for (qsizetype i = 0; i < parties_.size(); ++i)
            byId_.insert(parties_[i]->id, i);
        for (qsizetype i = 0; i < entries_.size(); ++i)
            byId_.insert(entries_[i]->id, i);
    });
    return byId_.value(id, -1);
}

PartyPtr EarlierRecords::sameParty(const QString& id, const QByteArray& text) const
{
    const qsizetype i = indexOf(id);
    return i >= 0 && i < parties_.size() && parties_[i]->raw.text() == text ? parties_[i] : nullptr;
}

EntryPtr EarlierRecords::sameEntry(const QString& id, const RecordView& record) const
{
    const qsizetype i = indexOf(id);
    return i >= 0 && i < entries_.size() && readsAs(record, *entries_[i]) ? entries_[i] : nullptr;
}
