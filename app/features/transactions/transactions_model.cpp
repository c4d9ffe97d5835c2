#include "features/transactions/transactions_model.h"

#include "core/id_index.h"
#include "i18n/i18n.h"
#include "i18n/plural.h"
#include "state/demo_store.h"
#include "state/tx_meta_store.h"

#include <QHash>
#include <QSet>
#include <QStringMatcher>

#include <algorithm>
#include <limits>
#include <vector>

namespace transactions {

const QList<DatePreset>& datePresets()
{
    static const QList<DatePreset> presets{DatePreset::allTime,    DatePreset::today,     DatePreset::last7Days,
                                           DatePreset::last30Days, DatePreset::thisMonth, DatePreset::customRange};
    return presets;
}

QString datePresetLabel(DatePreset preset)
{
    switch (preset) {
    case DatePreset::allTime: return QStringLiteral("All time");
    case DatePreset::today: return QStringLiteral("Today");
    case DatePreset::last7Days: return QStringLiteral("Last 7 days");
    case DatePreset::last30Days: return QStringLiteral("Last 30 days");
    case DatePreset::thisMonth: return QStringLiteral("This month");
    case DatePreset::customRange: return QStringLiteral("Custom range");
    }
    return QStringLiteral("All time");
}

bool HubFilters::hasFilters() const
{
    return !query.isEmpty() || direction != DirFilter::all || type || method || preset != DatePreset::allTime;
}

std::optional<DateRange> presetRange(const HubFilters& filters, QDate today)
{
    switch (filters.preset) {
    case DatePreset::allTime: return std::nullopt;
    case DatePreset::today: return DateRange{today, today};
    case DatePreset::last7Days: return DateRange{today.addDays(-6), today};
    case DatePreset::last30Days: return DateRange{today.addDays(-29), today};
    case DatePreset::thisMonth: return DateRange{QDate(today.year(), today.month(), 1), today};
    case DatePreset::customRange: return filters.customRange;
    }
    return std::nullopt;
}

void applyPickedRange(HubFilters& filters, const std::optional<DateRange>& picked)
{
    if (picked) {
        filters.customRange = picked;
        filters.preset = DatePreset::customRange;
    } else if (!filters.customRange) {
        filters.preset = DatePreset::allTime;
    }
}

namespace {

// Appends `text` lower-cased, as QString::toLower would write it; plain ASCII without a copy.
void appendLower(QString& out, QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            out += text.toString().toLower();
            return;
        }
    }
    const qsizetype at = out.size();
    out.resize(at + text.size());
    QChar* to = out.data() + at;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *to++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    }
}

// What the index reads of a party, once per party rather than once per entry.
struct PartyFacts {
    const Party* party = nullptr;
    QString searchText;  // lower-cased name and phone
};

// Rows and their search texts; the rows' texts are views into `text`.
struct IndexBlock {
    std::vector<IndexedEntry> rows;
    QString text;
};

// An entry's place in the order: newest first, then the greater id, then the store's order.
struct SortKey {
    qint64 time = 0;
    quint64 idPrefix = 0;  // the id's first four UTF-16 units, so most ties skip the texts
    qsizetype at = 0;
};

// An invalid time sorts after every valid one, as QDateTime orders them.
qint64 timeKey(const QDateTime& date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Ordered as the texts are, as far as their first four units go (a missing unit counts as 0).
quint64 prefixKey(const QString& id)
{
    quint64 key = 0;
    for (qsizetype i = 0; i < 4; ++i)
        key = (key << 16) | (i < id.size() ? id[i].unicode() : 0);
    return key;
}

}  // namespace

void HubTotals::count(const IndexedEntry& row, int sign)
{
    const Money amount = Money::fromRupees(row.amount);
    if (row.got) {
        gotCount += sign;
        gotSum += sign > 0 ? amount : -amount;
    } else {
        gaveCount += sign;
        gaveSum += sign > 0 ? amount : -amount;
    }
}

HubIndex indexEntries(const DemoStore& store)
{
    return indexEntries(EntryIndexSource{store.parties(), store.entries(), store.payments()});
}

HubIndex indexEntries(const EntryIndexSource& store)
{
    const QChar blank(QLatin1Char(' '));
    const QList<PartyPtr>& storeParties = store.parties;
    // The first party with an id is the one the store finds.
    IdIndex partyAt(storeParties.size());
    std::vector<PartyFacts> parties;
    parties.reserve(size_t(storeParties.size()));
    for (const PartyPtr& party : storeParties) {
        if (partyAt.insert(party->id, qsizetype(parties.size())) != qsizetype(parties.size()))
            continue;
        PartyFacts facts{party.get(), {}};
        appendLower(facts.searchText, party->name);
        facts.searchText += blank;
        appendLower(facts.searchText, party->phone);
        parties.push_back(std::move(facts));
    }
    // Entries not yet saved take their mode from a linked payment: the store's first for each.
    std::optional<QHash<QString, const DemoPayment*>> linkedPayments;
    const auto linkedTo = [&](const QString& entryId) -> const DemoPayment* {
        if (!linkedPayments) {
            linkedPayments.emplace();
            for (const PaymentPtr& payment : store.payments) {
                if (payment->ledgerEntryId && !linkedPayments->contains(*payment->ledgerEntryId))
                    linkedPayments->insert(*payment->ledgerEntryId, payment.get());
            }
        }
        return linkedPayments->value(entryId);
    };

    const QList<EntryPtr>& entries = store.entries;
    std::vector<SortKey> order;
    order.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i)
        order.push_back({timeKey(entries[i]->date), prefixKey(entries[i]->id), i});
    std::sort(order.begin(), order.end(), [&](const SortKey& a, const SortKey& b) {
        if (a.time != b.time)
            return a.time > b.time;
        if (a.idPrefix != b.idPrefix)
            return a.idPrefix > b.idPrefix;
        if (const int ids = entries[a.at]->id.compare(entries[b.at]->id); ids != 0)
            return ids > 0;
        return a.at < b.at;
    });

    auto block = std::make_shared<IndexBlock>();
    block->rows.reserve(order.size());
    block->text.reserve(qsizetype(order.size()) * 40);
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    spans.reserve(order.size());
    for (const SortKey& key : order) {
        const EntryPtr& entry = entries[key.at];
        const qsizetype partyIndex = partyAt.find(entry->partyId);
        const Party* party = partyIndex < 0 ? nullptr : parties[size_t(partyIndex)].party;

        std::optional<TxMeta> unsaved;
        if (entry->raw.isEmpty())
            unsaved = TxMetaStore::ofUnsaved(*entry, linkedTo(entry->id));
        const TxFields& fields = entry->raw.fields();
        IndexedEntry& row = block->rows.emplace_back();
        row.entry = entry;
        row.amount = entry->amount;
        row.category = unsaved ? unsaved->category : fields.category;
        row.mode = unsaved ? unsaved->paymentMode : txPaymentModes().at(fields.mode);
        row.note = noteOf(*entry);
        const QList<TxLine>& lines = unsaved ? unsaved->lines : fields.lines();
        row.itemCount = row.category == TxCategory::itemized ? int(lines.size()) : 0;
        if (party)
            row.partyName = party->name;
        row.supplier = party && party->kind == PartyKind::supplier;
        // directionLabel's rule on the party found above: its own lookup scans every party, once
        // per entry, which a shop of 10,000 parties cannot afford.
        if (row.supplier)
            row.directionLabel = entry->increases ? QStringLiteral("Purchase") : QStringLiteral("Payment");
        else
            row.directionLabel = entry->increases ? QStringLiteral("You Gave") : QStringLiteral("You Got");
        row.day = entry->date.date();
        row.time = timeKey(entry->date);
        row.got = isGotEntry(*entry);

        QString& text = block->text;
        const qsizetype start = text.size();
        if (party)
            text += parties[size_t(partyIndex)].searchText;
        else
            text += blank;
        text += blank;
        appendLower(text, row.note);
        text += blank;
        appendLower(text, unsaved ? unsaved->referenceNo : fields.referenceNo());
        text += blank;
        appendLower(text, row.mode);
        for (const TxLine& line : lines) {
            text += blank;
            appendLower(text, line.name);
        }
        spans.emplace_back(start, text.size() - start);
    }
    // The text no longer grows: the views may point into it now.
    const QString& text = block->text;
    HubIndex index;
    index.rows.reserve(qsizetype(order.size()));
    for (size_t at = 0; at < order.size(); ++at) {
        IndexedEntry& row = block->rows[at];
        row.haystack = QStringView(text).mid(spans[at].first, spans[at].second);
        index.totals.count(row);
        index.rows.append(HubRow(block, &row));
    }
    return index;
}

namespace {

// More changed entries than this are read again in full, off the window's thread for a large shop.
constexpr size_t kMostUpdated = 64;

// The rows read each party's name, phone and kind, and find the first party with an id.
bool sameForRows(const QList<PartyPtr>& before, const QList<PartyPtr>& now)
{
    if (before.size() != now.size())
        return false;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const Party& a = *before[i];
        const Party& b = *now[i];
        if (&a != &b && (a.id != b.id || a.name != b.name || a.phone != b.phone || a.kind != b.kind))
            return false;
    }
    return true;
}

bool samePayments(const QList<PaymentPtr>& before, const QList<PaymentPtr>& now)
{
    if (before.size() != now.size())
        return false;
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (before[i] != now[i] && before[i]->ledgerEntryId != now[i]->ledgerEntryId)
            return false;
    }
    return true;
}

// The records of `before` that `now` no longer holds and those it holds anew, found in one pass
// over both lists (the reload keeps the records the service sent unchanged, in its order); false
// past kMostUpdated. A record that moved counts as gone and come again, which updates it alike.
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
    if (gone.size() + came.size() > kMostUpdated)
        return false;
    std::sort(gone.begin(), gone.end());
    std::sort(came.begin(), came.end());
    return true;
}

// The index's order without the store's position, which only entries with one id share.
bool listedBefore(const LedgerEntry& a, const LedgerEntry& b)
{
    const qint64 at = timeKey(a.date);
    const qint64 bt = timeKey(b.date);
    return at != bt ? at > bt : a.id.compare(b.id) > 0;
}

// Where `entry` is listed in `rows`, found by its place in the order: a few rows read rather than
// every row, which after a reload are no longer in the processor's cache.
qsizetype rowOf(const QList<HubRow>& rows, const LedgerEntry* entry)
{
    const auto from = std::partition_point(rows.cbegin(), rows.cend(),
                                           [entry](const HubRow& row) { return listedBefore(*row->entry, *entry); });
    for (auto at = from; at != rows.cend() && !listedBefore(*entry, *(*at)->entry); ++at) {
        if ((*at)->entry.get() == entry)
            return at - rows.cbegin();
    }
    return -1;
}

}  // namespace

std::optional<HubIndex> updatedIndex(const HubIndex& index, const EntryIndexSource& indexed,
                                     const EntryIndexSource& now)
{
    if (!sameForRows(indexed.parties, now.parties))
        return std::nullopt;
    // Payments name the mode of entries without stored JSON only: the service's entries have it.
    if (!samePayments(indexed.payments, now.payments)
        && std::any_of(now.entries.cbegin(), now.entries.cend(), [](const EntryPtr& e) { return e->raw.isEmpty(); }))
        return std::nullopt;
    std::vector<const LedgerEntry*> gone;
    std::vector<const LedgerEntry*> came;
    if (!differences(indexed.entries, now.entries, gone, came))
        return std::nullopt;
    if (gone.empty() && came.empty())
        return index;

    HubIndex updated{QList<HubRow>(), index.totals};
    std::vector<qsizetype> goneRows;
    for (const LedgerEntry* entry : gone) {
        const qsizetype at = rowOf(index.rows, entry);
        if (at < 0)
            return std::nullopt;  // not where its place says: the index is not the one of `indexed`
        goneRows.push_back(at);
        updated.totals.count(*index.rows[at], -1);
    }
    std::sort(goneRows.begin(), goneRows.end());

    EntryIndexSource cameSource;
    QSet<QString> cameParties;
    for (const EntryPtr& entry : now.entries) {
        if (std::binary_search(came.begin(), came.end(), entry.get())) {
            cameSource.entries.append(entry);
            cameParties.insert(entry->partyId);
        }
    }
    // Only their parties, in the store's order: the first with an id stays the one found.
    for (const PartyPtr& party : now.parties) {
        if (cameParties.contains(party->id))
            cameSource.parties.append(party);
    }
    cameSource.payments = now.payments;
    const HubIndex cameIndex = indexEntries(cameSource);
    updated.totals.gotCount += cameIndex.totals.gotCount;
    updated.totals.gaveCount += cameIndex.totals.gaveCount;
    updated.totals.gotSum += cameIndex.totals.gotSum;
    updated.totals.gaveSum += cameIndex.totals.gaveSum;

    // The rows between the changed places are taken over in runs, without reading them.
    std::vector<std::pair<qsizetype, HubRow>> inserts;  // before the row at .first
    for (const HubRow& row : cameIndex.rows) {
        const auto at = std::partition_point(index.rows.cbegin(), index.rows.cend(), [&row](const HubRow& held) {
            return !listedBefore(*row->entry, *held->entry);
        });
        inserts.emplace_back(at - index.rows.cbegin(), row);
    }
    updated.rows.reserve(index.rows.size() - qsizetype(goneRows.size()) + cameIndex.rows.size());
    qsizetype from = 0;
    size_t nextGone = 0;
    size_t nextCame = 0;
    const auto takeUpTo = [&](qsizetype end) {
        for (; from < end; ++from)
            updated.rows.append(index.rows[from]);
    };
    while (nextGone < goneRows.size() || nextCame < inserts.size()) {
        const qsizetype goneAt = nextGone < goneRows.size() ? goneRows[nextGone] : index.rows.size();
        const qsizetype cameAt = nextCame < inserts.size() ? inserts[nextCame].first : index.rows.size();
        if (cameAt <= goneAt) {
            takeUpTo(cameAt);
            updated.rows.append(inserts[nextCame++].second);
        } else {
            takeUpTo(goneAt);
            from = goneAt + 1;
            ++nextGone;
        }
    }
    takeUpTo(index.rows.size());
    return updated;
}

namespace {

bool matchesNeedle(const IndexedEntry& row, const HubFilters& filters, const std::optional<DateRange>& range,
                   const QStringMatcher* needle, bool ignoreDir)
{
    if (!ignoreDir && filters.direction != DirFilter::all && row.got != (filters.direction == DirFilter::got))
        return false;
    if (filters.type && row.category != *filters.type)
        return false;
    if (filters.method && row.mode != *filters.method)
        return false;
    if (range && (row.day < range->start || row.day > range->end))
        return false;
    return !needle || needle->indexIn(row.haystack) >= 0;
}

QString needleOf(const HubFilters& filters)
{
    return filters.query.trimmed().toLower();
}

}  // namespace

bool matchesFilters(const IndexedEntry& row, const HubFilters& filters, const std::optional<DateRange>& range,
                    bool ignoreDir)
{
    const QString needle = needleOf(filters);
    const QStringMatcher matcher(needle);
    return matchesNeedle(row, filters, range, needle.isEmpty() ? nullptr : &matcher, ignoreDir);
}

HubView hubView(const HubIndex& index, const HubFilters& filters, QDate today)
{
    HubView view;
    const std::optional<DateRange> range = presetRange(filters, today);
    const QString needle = needleOf(filters);
    if (needle.isEmpty() && !filters.type && !filters.method && !range) {
        // No filter but perhaps the direction: the index's totals, and without a direction its rows.
        view.gotCount = index.totals.gotCount;
        view.gaveCount = index.totals.gaveCount;
        view.gotSum = index.totals.gotSum;
        view.gaveSum = index.totals.gaveSum;
        if (filters.direction == DirFilter::all) {
            view.rows = index.rows;
            return view;
        }
        for (const HubRow& row : index.rows) {
            if (row->got == (filters.direction == DirFilter::got))
                view.rows.append(row);
        }
        return view;
    }
    // One skip table for the whole list, not one search set up per row.
    const QStringMatcher matcher(needle);
    const QStringMatcher* search = needle.isEmpty() ? nullptr : &matcher;
    view.rows.reserve(index.rows.size());
    for (const HubRow& row : index.rows) {
        if (!matchesNeedle(*row, filters, range, search, true))
            continue;
        if (row->got) {
            ++view.gotCount;
            view.gotSum += Money::fromRupees(row->amount);
        } else {
            ++view.gaveCount;
            view.gaveSum += Money::fromRupees(row->amount);
        }
        if (filters.direction == DirFilter::all || row->got == (filters.direction == DirFilter::got))
            view.rows.append(row);
    }
    return view;
}

QString partyCellCaption(const IndexedEntry& row)
{
    if (row.category == TxCategory::itemized) {
        const QString items = trCount(row.itemCount, QStringLiteral("%1 item"), QStringLiteral("%1 items"));
        return row.note.isEmpty() ? items : items + QStringLiteral(" · ") + row.note;
    }
    return row.note.isEmpty() ? trText(QStringLiteral("No note")) : row.note;
}

}  // namespace transactions
