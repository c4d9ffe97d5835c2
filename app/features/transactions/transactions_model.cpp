#include "features/transactions/transactions_model.h"

#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/tx_meta_store.h"

#include <QHash>

#include <algorithm>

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

QList<HubRow> indexEntries(const DemoStore& store)
{
    QHash<QString, PartyPtr> parties;
    parties.reserve(store.parties().size());
    for (const PartyPtr& party : store.parties())
        parties.insert(party->id, party);

    QList<HubRow> index;
    index.reserve(store.entries().size());
    const QChar blank(QLatin1Char(' '));
    for (const EntryPtr& entry : store.entries()) {
        auto row = std::make_shared<IndexedEntry>();
        const TxMeta meta = TxMetaStore::of(store, *entry);
        const PartyPtr party = parties.value(entry->partyId);
        row->entry = entry;
        row->category = meta.category;
        row->mode = meta.paymentMode;
        row->note = noteOf(*entry);
        row->itemCount = meta.category == TxCategory::itemized ? int(meta.lines.size()) : 0;
        if (party)
            row->partyName = party->name;
        row->supplier = party && party->kind == PartyKind::supplier;
        // directionLabel's rule on the party found above: its own lookup scans every party, once
        // per entry, which a shop of 10,000 parties cannot afford.
        if (row->supplier)
            row->directionLabel = entry->increases ? QStringLiteral("Purchase") : QStringLiteral("Payment");
        else
            row->directionLabel = entry->increases ? QStringLiteral("You Gave") : QStringLiteral("You Got");
        QString text = (party ? party->name : QString()) + blank + (party ? party->phone : QString()) + blank + row->note
            + blank + meta.referenceNo + blank + meta.paymentMode;
        for (const TxLine& line : meta.lines)
            text += blank + line.name;
        row->haystack = text.toLower();
        row->day = entry->date.date();
        row->got = isGotEntry(*entry);
        index.append(std::move(row));
    }
    std::stable_sort(index.begin(), index.end(), [](const HubRow& a, const HubRow& b) {
        if (a->entry->date != b->entry->date)
            return a->entry->date > b->entry->date;
        return a->entry->id > b->entry->id;
    });
    return index;
}

namespace {

bool matchesNeedle(const IndexedEntry& row, const HubFilters& filters, const std::optional<DateRange>& range,
                   const QString& needle, bool ignoreDir)
{
    if (!ignoreDir && filters.direction != DirFilter::all && row.got != (filters.direction == DirFilter::got))
        return false;
    if (filters.type && row.category != *filters.type)
        return false;
    if (filters.method && row.mode != *filters.method)
        return false;
    if (range && (row.day < range->start || row.day > range->end))
        return false;
    return needle.isEmpty() || row.haystack.contains(needle);
}

QString needleOf(const HubFilters& filters)
{
    return filters.query.trimmed().toLower();
}

}  // namespace

bool matchesFilters(const IndexedEntry& row, const HubFilters& filters, const std::optional<DateRange>& range,
                    bool ignoreDir)
{
    return matchesNeedle(row, filters, range, needleOf(filters), ignoreDir);
}

HubView hubView(const QList<HubRow>& index, const HubFilters& filters, QDate today)
{
    HubView view;
    const std::optional<DateRange> range = presetRange(filters, today);
    const QString needle = needleOf(filters);
    for (const HubRow& row : index) {
        if (!matchesNeedle(*row, filters, range, needle, true))
            continue;
        if (row->got) {
            ++view.gotCount;
            view.gotSum += row->entry->amount;
        } else {
            ++view.gaveCount;
            view.gaveSum += row->entry->amount;
        }
        if (filters.direction == DirFilter::all || row->got == (filters.direction == DirFilter::got))
            view.rows.append(row);
    }
    return view;
}

QString partyCellCaption(const IndexedEntry& row)
{
    if (row.category == TxCategory::itemized) {
        const QString items = row.itemCount == 1 ? trText(QStringLiteral("%1 item")).arg(row.itemCount)
                                                 : trText(QStringLiteral("%1 items")).arg(row.itemCount);
        return row.note.isEmpty() ? items : items + QStringLiteral(" · ") + row.note;
    }
    return row.note.isEmpty() ? trText(QStringLiteral("No note")) : row.note;
}

}  // namespace transactions
