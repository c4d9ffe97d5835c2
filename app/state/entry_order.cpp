#include "state/entry_order.h"

#include "state/party_facts.h"
#include "state/tx_meta.h"

#include <algorithm>
#include <utility>
#include <vector>

void EntryTotals::count(const LedgerEntry& entry, int sign)
{
    const Money amount = Money::fromRupees(entry.amount);
    if (isGotEntry(entry)) {
        gotCount += sign;
        gotSum += sign > 0 ? amount : -amount;
    } else {
        gaveCount += sign;
        gaveSum += sign > 0 ? amount : -amount;
    }
}

namespace {

// Ordered as the texts are, as far as their first four units go (a missing unit counts as 0).
quint64 prefixKey(const QString& id)
{
    quint64 key = 0;
    for (qsizetype i = 0; i < 4; ++i)
        key = (key << 16) | (i < id.size() ? id[i].unicode() : 0);
    return key;
}

// The order without the list's position, which only entries with one id share.
bool listedBefore(const LedgerEntry& a, const LedgerEntry& b)
{
    const qint64 at = instantOrder(a.date);
    const qint64 bt = instantOrder(b.date);
    return at != bt ? at > bt : a.id.compare(b.id) > 0;
}

// More changed entries than this are ordered again in full.
constexpr size_t kMostUpdated = 64;

// The records of `before` that `now` no longer holds and those it holds anew, each in its list's
// order, found in one pass over both lists (the reload keeps the records the service sent
// unchanged, in its order); false past kMostUpdated. A record that moved counts as gone and come
// again, which updates it alike.
bool differences(const QList<EntryPtr>& before, const QList<EntryPtr>& now, std::vector<const LedgerEntry*>& gone,
                 std::vector<const LedgerEntry*>& came)
{
    const auto within = [](const QList<EntryPtr>& list, qsizetype from, const LedgerEntry* record) -> qsizetype {
        const qsizetype end = std::min(list.size(), from + qsizetype(kMostUpdated));
        for (qsizetype at = from; at < end; ++at) {
            if (list[at].get() == record)
                return at;
        }
        return -1;
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < before.size() && j < now.size()) {
        if (gone.size() + came.size() > kMostUpdated)
            return false;
        if (before[i] == now[j]) {
            ++i;
            ++j;
        } else if (const qsizetype found = within(before, i + 1, now[j].get()); found >= 0) {
            for (; i < found; ++i)
                gone.push_back(before[i].get());
        } else if (const qsizetype foundNow = within(now, j + 1, before[i].get()); foundNow >= 0) {
            for (; j < foundNow; ++j)
                came.push_back(now[j].get());
        } else {
            gone.push_back(before[i++].get());
            came.push_back(now[j++].get());
        }
    }
    for (; i < before.size(); ++i)
        gone.push_back(before[i].get());
    for (; j < now.size(); ++j)
        came.push_back(now[j].get());
    return gone.size() + came.size() <= kMostUpdated;
}

}  // namespace

EntryOrder::Key EntryOrder::keyOf(const LedgerEntry& entry, qsizetype at)
{
    return {instantOrder(entry.date), prefixKey(entry.id), at};
}

std::shared_ptr<const EntryOrder> EntryOrder::of(QList<EntryPtr> entries)
{
    std::vector<Key> keys;
    keys.reserve(size_t(entries.size()));
    EntryTotals totals;
    // The entries live apart from each other: those a few steps ahead are asked for meanwhile,
    // so that the reads of a large shop's hundreds of thousands overlap.
    constexpr qsizetype kAhead = 12;
    const QList<EntryPtr>& list = entries;  // read only: a copy of the caller's list stays shared
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i + kAhead < list.size())
            __builtin_prefetch(list[i + kAhead].get());
        const LedgerEntry& entry = *list[i];
        keys.push_back(keyOf(entry, i));
        totals.count(entry);
    }
    return of(std::move(entries), std::move(keys), totals);
}

std::shared_ptr<const EntryOrder> EntryOrder::of(QList<EntryPtr> entries, std::vector<Key> keys, EntryTotals totals)
{
    auto made = std::make_shared<EntryOrder>();
    made->entries_ = std::move(entries);
    made->totals_ = totals;
    const QList<EntryPtr>& list = made->entries_;
    // Newest first, then the greater id, then the list's order.
    std::sort(keys.begin(), keys.end(), [&list](const Key& a, const Key& b) {
        if (a.time != b.time)
            return a.time > b.time;
        if (a.idPrefix != b.idPrefix)
            return a.idPrefix > b.idPrefix;
        if (const int ids = list[a.at]->id.compare(list[b.at]->id); ids != 0)
            return ids > 0;
        return a.at < b.at;
    });
    made->newestFirst_.reserve(qsizetype(keys.size()));
    for (const Key& key : keys)
        made->newestFirst_.append(list[key.at].get());
    return made;
}

std::shared_ptr<const EntryOrder> EntryOrder::updated(const EntryOrder& earlier, QList<EntryPtr> entries)
{
    std::vector<const LedgerEntry*> gone;
    std::vector<const LedgerEntry*> came;
    if (!differences(earlier.entries_, entries, gone, came))
        return nullptr;
    std::optional<Rows> rows = rowsWith(earlier, gone, std::move(came));
    return rows ? of(std::move(entries), std::move(*rows)) : nullptr;
}

std::optional<EntryOrder::Rows> EntryOrder::rowsWith(const EntryOrder& earlier,
                                                     const std::vector<const LedgerEntry*>& gone,
                                                     std::vector<const LedgerEntry*> came)
{
    Rows made{.newestFirst = {}, .totals = earlier.totals_};
    if (gone.empty() && came.empty()) {
        made.newestFirst = earlier.newestFirst_;
        return made;
    }
    const QList<const LedgerEntry*>& rows = earlier.newestFirst_;
    // Where each gone entry is listed, found by its place in the order: a few rows read rather
    // than every row, which after a reload are no longer in the processor's cache.
    std::vector<qsizetype> goneRows;
    for (const LedgerEntry* entry : gone) {
        const auto from = std::partition_point(rows.cbegin(), rows.cend(),
                                               [entry](const LedgerEntry* row) { return listedBefore(*row, *entry); });
        auto at = from;
        while (at != rows.cend() && *at != entry && !listedBefore(*entry, **at))
            ++at;
        if (at == rows.cend() || *at != entry)
            return std::nullopt;  // not where its place says: the order is not the one of its list
        goneRows.push_back(at - rows.cbegin());
        made.totals.count(*entry, -1);
    }
    std::sort(goneRows.begin(), goneRows.end());
    // The entries that came, ordered among themselves as of() orders them (given in the list's
    // order, which breaks their ties).
    std::vector<const LedgerEntry*> cameInOrder = std::move(came);
    std::stable_sort(cameInOrder.begin(), cameInOrder.end(),
                     [](const LedgerEntry* a, const LedgerEntry* b) { return listedBefore(*a, *b); });
    std::vector<std::pair<qsizetype, const LedgerEntry*>> inserts;  // before the row at .first
    for (const LedgerEntry* entry : cameInOrder) {
        made.totals.count(*entry);
        const auto at = std::partition_point(rows.cbegin(), rows.cend(),
                                             [entry](const LedgerEntry* row) { return !listedBefore(*entry, *row); });
        inserts.emplace_back(at - rows.cbegin(), entry);
    }
    // The rows between the changed places are taken over in runs.
    QList<const LedgerEntry*>& next = made.newestFirst;
    next.resize(rows.size() - qsizetype(goneRows.size()) + qsizetype(inserts.size()));
    const LedgerEntry** out = next.data();
    qsizetype from = 0;
    size_t nextGone = 0;
    size_t nextCame = 0;
    const auto takeUpTo = [&](qsizetype end) {
        if (end > from)
            out = std::copy(rows.cbegin() + from, rows.cbegin() + end, out);
        from = std::max(from, end);
    };
    while (nextGone < goneRows.size() || nextCame < inserts.size()) {
        const qsizetype goneAt = nextGone < goneRows.size() ? goneRows[nextGone] : rows.size();
        const qsizetype cameAt = nextCame < inserts.size() ? inserts[nextCame].first : rows.size();
        if (cameAt <= goneAt) {
            takeUpTo(cameAt);
            *out++ = inserts[nextCame++].second;
        } else {
            takeUpTo(goneAt);
            from = goneAt + 1;
            ++nextGone;
        }
    }
    takeUpTo(rows.size());
    return made;
}

std::shared_ptr<const EntryOrder> EntryOrder::of(QList<EntryPtr> entries, Rows rows)
{
    auto made = std::make_shared<EntryOrder>();
    made->entries_ = std::move(entries);
    made->newestFirst_ = std::move(rows.newestFirst);
    made->totals_ = rows.totals;
    return made;
}

std::shared_ptr<const EntryOrder> EntryOrder::following(const std::shared_ptr<const EntryOrder>& earlier,
                                                        QList<EntryPtr> entries)
{
    if (earlier) {
        if (std::shared_ptr<const EntryOrder> made = updated(*earlier, entries))
            return made;
    }
    return of(std::move(entries));
}
