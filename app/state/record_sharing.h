#pragma once

#include "state/records.h"

#include <QList>

#include <algorithm>
#include <memory>

// How the records of a reload share memory with each other and with the reload before.
//
// What both helpers rely on, and what their callers keep:
// - A record read by this reload is held by its list alone (a use count of one) until the
//   snapshot is made; a party or entry taken over from the last reload is held by that reload's
//   records too (a count above one). The count alone tells them apart, so the last reload's
//   records are held for as long as this one's are being read and shared, and nothing else holds
//   this reload's records before shareIds has run (the next reload's earlier records are made
//   after it).
// - Only records of this reload are written. A record taken over is the one the shop on screen
//   holds, read on the window's thread meanwhile: it is left exactly as it is.
// - Both run where the records are built (the record threads), before the store sees them.

// The records read from a page hold their texts in one block of the page's bytes. When most of
// its records (of `placed` on the page) were taken over from the last reload instead, the few
// read now get texts of their own: the block would otherwise stay for their sake alone.
template <typename Record>
void ownTextsWhenFew(const QList<std::shared_ptr<Record>>& records, size_t placed)
{
    const auto readNow = [](const std::shared_ptr<Record>& record) { return record.use_count() == 1; };
    if (size_t(std::count_if(records.cbegin(), records.cend(), readNow)) * 2 >= placed)
        return;
    for (const std::shared_ptr<Record>& record : records) {
        if (readNow(record))
            record->raw.ownText();
    }
}

// Records name their party with the very text of the party's id, so each id is held once and a
// lookup by party can match on the text's storage before reading its characters. An id that
// names no party of `parties` stays as it was; an entry taken over is left as it is.
struct ReloadedRecords {
    const QList<PartyPtr>& parties;
    const QList<EntryPtr>& entries;
    const QList<BillPtr>& bills;
    const QList<PaymentPtr>& payments;
    const QList<ReminderPtr>& reminders;
    const QList<DefaulterPtr>& defaulters;
};
void shareIds(const ReloadedRecords& records);
