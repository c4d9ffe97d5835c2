#include "state/earlier_texts.h"

namespace {

// Equal dates are shared only at the same offset: a date is shown at the offset it holds.
void shareDate(QDateTime& date, const QDateTime& earlier)
{
    if (date == earlier && date.timeSpec() == earlier.timeSpec() && date.offsetFromUtc() == earlier.offsetFromUtc())
        date = earlier;
}

}  // namespace

std::shared_ptr<EarlierTexts> EarlierTexts::ofEntries(const QList<EntryPtr>& entries)
{
    auto texts = std::make_shared<EarlierTexts>();
    texts->held_.reserve(entries.size());
    for (const EntryPtr& entry : entries)
        texts->held_.append(Held{entry->id, entry->raw, entry->date});
    return texts;
}

std::shared_ptr<EarlierTexts> EarlierTexts::ofParties(const QList<PartyPtr>& parties, PartyKind kind)
{
    auto texts = std::make_shared<EarlierTexts>();
    for (const PartyPtr& party : parties) {
        if (party->kind == kind)
            texts->held_.append(Held{party->id, party->raw, party->createdAt});
    }
    return texts;
}

const EarlierTexts::Held* EarlierTexts::sameAs(const QString& id, const RecordJson& raw)
{
    if (held_.isEmpty() || id.isEmpty())
        return nullptr;
    if (byId_.isEmpty()) {
        byId_.reserve(held_.size());
        for (qsizetype i = 0; i < held_.size(); ++i)
            byId_.insert(held_[i].id, i);
    }
    const auto it = byId_.constFind(id);
    if (it == byId_.constEnd())
        return nullptr;
    const Held& held = held_[*it];
    return held.raw.text() == raw.text() ? &held : nullptr;
}

void EarlierTexts::share(LedgerEntry& entry)
{
    if (const Held* held = sameAs(entry.id, entry.raw)) {
        entry.raw = held->raw;
        entry.id = held->id;
        shareDate(entry.date, held->date);
    }
}

void EarlierTexts::share(Party& party)
{
    if (const Held* held = sameAs(party.id, party.raw)) {
        party.raw = held->raw;
        party.id = held->id;
        shareDate(party.createdAt, held->date);
    }
}
