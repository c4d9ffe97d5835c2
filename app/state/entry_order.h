#pragma once

#include "core/money.h"
#include "state/records.h"

#include <QList>

#include <memory>
#include <optional>
#include <vector>

// How many of a list's entries are money got and given, and their sums.
struct EntryTotals {
    int gotCount = 0;
    int gaveCount = 0;
    Money gotSum;
    Money gaveSum;

    // Counts the entry in (+1) or out (-1).
    void count(const LedgerEntry& entry, int sign = 1);
    int entryCount() const { return gotCount + gaveCount; }
    bool operator==(const EntryTotals&) const = default;
};

// A list of entries newest first (a later time first; equal times: the greater id first, then the
// list's own order), with the totals of them all: what a list of every entry shows before any
// filter, without a row of its own per entry. It holds the list it was made from (a copy that
// shares the store's), so its pointers stay valid wherever it is read; it never changes, so it is
// made on any thread and read on any. The store keeps the one of its entries (DemoStore::entryOrder).
class EntryOrder {
public:
    // An entry's place in the order, as read from it.
    struct Key {
        qint64 time = 0;
        quint64 idPrefix = 0;  // the id's first four UTF-16 units, so most ties skip the texts
        qsizetype at = 0;  // its position in its list
    };
    static Key keyOf(const LedgerEntry& entry, qsizetype at);

    static std::shared_ptr<const EntryOrder> of(QList<EntryPtr> entries);
    // The same from every entry's key and the totals, read where the entries were made (a reload
    // reads them as it builds its pages), so that no entry is read again here.
    static std::shared_ptr<const EntryOrder> of(QList<EntryPtr> entries, std::vector<Key> keys, EntryTotals totals);
    // `earlier` brought up to `entries` when only a few entries came or went (a save, and the
    // reload after it, which keeps the records the service sent unchanged): the order and totals
    // of(entries) gives without ordering every entry again. None when more changed.
    static std::shared_ptr<const EntryOrder> updated(const EntryOrder& earlier, QList<EntryPtr> entries);
    // The rows and totals of `earlier` with `gone` (entries of its list) taken out and `came` put in
    // (in the new list's order): what updated() makes, from changes told rather than found, so that
    // a save makes them beside the list they will order; of(entries, rows) then joins the two.
    // None when a gone entry is not in `earlier`.
    struct Rows {
        QList<const LedgerEntry*> newestFirst;
        EntryTotals totals;
    };
    static std::optional<Rows> rowsWith(const EntryOrder& earlier, const std::vector<const LedgerEntry*>& gone,
                                        std::vector<const LedgerEntry*> came);
    static std::shared_ptr<const EntryOrder> of(QList<EntryPtr> entries, Rows rows);
    // updated() from `earlier` where it can be, else of().
    static std::shared_ptr<const EntryOrder> following(const std::shared_ptr<const EntryOrder>& earlier,
                                                       QList<EntryPtr> entries);

    // Whether it was made from this very list: a list changed since is another one, as the order's
    // own copy keeps the one it read.
    bool madeFrom(const QList<EntryPtr>& entries) const
    {
        return entries.size() == entries_.size() && (entries.isEmpty() || entries.constData() == entries_.constData());
    }
    const QList<EntryPtr>& entries() const { return entries_; }
    const QList<const LedgerEntry*>& newestFirst() const { return newestFirst_; }
    const EntryTotals& totals() const { return totals_; }

private:
    QList<EntryPtr> entries_;
    QList<const LedgerEntry*> newestFirst_;
    EntryTotals totals_;
};
