#include "state/earlier_texts.h"

namespace {

// Equal dates are shared only at the same offset: a date is shown at the offset it holds.
void shareDate(QDateTime& date, const QDateTime& earlier)
{
    if (date == earlier && date.timeSpec() == earlier.timeSpec() && date.offsetFromUtc() == earlier.offsetFromUtc())
        date = earlier;
}

}  // namespace

KeptText keptText(const LedgerEntry& entry)
{
    return KeptText{entry.id, entry.raw, entry.date};
}

KeptText keptText(const Party& party)
{
    return KeptText{party.id, party.raw, party.createdAt};
}

const KeptText* EarlierTexts::sameAs(const QString& id, const RecordJson& raw) const
{
    if (held_.isEmpty() || id.isEmpty())
        return nullptr;
    std::call_once(indexed_, [this] {
        byId_.reserve(held_.size());
        for (qsizetype i = 0; i < held_.size(); ++i)
            byId_.insert(held_[i].id, i);
    });
    const auto it = byId_.constFind(id);
    if (it == byId_.constEnd())
        return nullptr;
    const KeptText& held = held_[*it];
    return held.raw.text() == raw.text() ? &held : nullptr;
}

void EarlierTexts::share(LedgerEntry& entry) const
{
    if (const KeptText* held = sameAs(entry.id, entry.raw)) {
        // The same text: the details the entry read from its own stay valid (assigning the
        // text alone would parse it again to read them).
        entry.raw = EntryJson(held->raw, entry.raw.fields());
        entry.id = held->id;
        shareDate(entry.date, held->date);
    }
}

void EarlierTexts::share(Party& party) const
{
    if (const KeptText* held = sameAs(party.id, party.raw)) {
        party.raw = held->raw;
        party.id = held->id;
        shareDate(party.createdAt, held->date);
    }
}
