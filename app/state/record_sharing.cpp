#include "state/record_sharing.h"

#include <QHash>
#include <QStringView>

void shareIds(const ReloadedRecords& records)
{
    QHash<QStringView, QString> ids;
    ids.reserve(records.parties.size());
    for (const PartyPtr& party : records.parties)
        ids.insert(party->id, party->id);
    // A party's records mostly come one after another: the last party found is tried first,
    // which spares most look-ups in a table too large to stay in the cache.
    const QString* last = nullptr;
    const auto share = [&](QString& partyId) {
        if (last && partyId == *last) {
            partyId = *last;
            return;
        }
        const auto it = ids.constFind(partyId);
        if (it != ids.constEnd()) {
            partyId = *it;
            last = &*it;
        }
    };
    // Each entry's count is read where the entry lives: the entries a few steps ahead are asked
    // for meanwhile (the count is kept just before a record made with make_shared).
    constexpr qsizetype kAhead = 16;
    const QList<EntryPtr>& entries = records.entries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i + kAhead < entries.size())
            __builtin_prefetch(reinterpret_cast<const char*>(entries[i + kAhead].get()) - 8);
        if (entries[i].use_count() == 1)
            share(entries[i]->partyId);
    }
    for (const BillPtr& bill : records.bills)
        share(bill->partyId);
    for (const PaymentPtr& payment : records.payments)
        share(payment->partyId);
    for (const ReminderPtr& reminder : records.reminders)
        share(reminder->partyId);
    for (const DefaulterPtr& report : records.defaulters)
        share(report->partyId);
}
