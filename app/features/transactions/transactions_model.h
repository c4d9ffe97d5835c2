#pragma once

#include "state/records.h"
#include "state/tx_meta.h"
#include "ui/fields/date_range_dialog.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class DemoStore;

// What the transactions hub shows, computed from the store's entries: the rows that pass the
// filters and the key figures. No widgets.
namespace transactions {

enum class DirFilter { all, got, gave };

enum class DatePreset { allTime, today, last7Days, last30Days, thisMonth, customRange };

// The presets in the order the date filter offers them.
const QList<DatePreset>& datePresets();
// "All time", "Today", "Last 7 days", "Last 30 days", "This month", "Custom range".
QString datePresetLabel(DatePreset preset);

struct HubFilters {
    QString query;  // as typed, untrimmed
    DirFilter direction = DirFilter::all;
    std::optional<TxCategory> type;
    std::optional<QString> method;  // a payment mode ("UPI")
    DatePreset preset = DatePreset::allTime;
    // Kept while another preset is chosen, and offered again for the next custom range.
    std::optional<DateRange> customRange;

    // Anything typed (blanks count) or chosen.
    bool hasFilters() const;
};

// The calendar days the preset covers (both ends included), counted back from `today` in days,
// never in hours: a zone with daylight saving neither loses nor gains a day. None: no limit.
std::optional<DateRange> presetRange(const HubFilters& filters, QDate today);

// The date picker closed: a picked range becomes the custom range; a dismissal with no custom
// range yet falls back to "All time", and otherwise changes nothing.
void applyPickedRange(HubFilters& filters, const std::optional<DateRange>& picked);

// One stored entry with what the filters and the table read, taken once per store change.
struct IndexedEntry {
    EntryPtr entry;
    double amount = 0;  // the entry's, kept beside the rest so a filter pass reads only the rows
    TxCategory category = TxCategory::simple;
    QString mode;
    QString note;       // noteOf the entry
    int itemCount = 0;  // item lines of an itemized entry
    std::optional<QString> partyName;  // none: the store holds no such party
    bool supplier = false;
    QString directionLabel;  // "You Got", "Payment", ... (English)
    // Lower-cased: party name, phone, note, reference, mode, item names. Held by the index
    // that made the row (rows share the index's one block of storage).
    QStringView haystack;
    QDate day;
    // The entry's date in milliseconds since the epoch, as its heading sorts by it and the rows
    // come (an invalid date as the least): worked out once here, as a local time's conversion
    // costs a zone lookup each time.
    qint64 time = 0;
    bool got = false;
};
using HubRow = std::shared_ptr<const IndexedEntry>;

// How many rows are money got and given, and their sums.
struct HubTotals {
    int gotCount = 0;
    int gaveCount = 0;
    Money gotSum;
    Money gaveSum;

    // Counts the row in (+1) or out (-1).
    void count(const IndexedEntry& row, int sign = 1);
    bool operator==(const HubTotals&) const = default;
};

// The rows of every stored entry, newest first, with the totals of them all: what the key figures
// show without a filter, kept with the rows so that the unfiltered hub reads no row for them.
struct HubIndex {
    QList<HubRow> rows;
    HubTotals totals;
};

// What an index reads of the store: its lists as they were at one moment (copies share the
// store's, and keep them while the store moves on), so that it can be built on a worker.
struct EntryIndexSource {
    QList<PartyPtr> parties;
    QList<EntryPtr> entries;
    QList<PaymentPtr> payments;
};

// The store's entries, newest first (equal times: the greater id first), with their details.
// Every row of one index lives in one shared block: no allocation per row. It reads only the
// records, never the store, so it may run off the window's thread.
HubIndex indexEntries(const DemoStore& store);
HubIndex indexEntries(const EntryIndexSource& store);

// `index`, built from `indexed`, brought up to `now` when only a few entries came or went (a save,
// and the reload after it, which keeps the records the service sent unchanged): the same rows and
// totals as indexEntries(now) without reading every entry again. None when more changed, or
// anything the rows read of the parties (name, phone, kind) or, for entries without stored JSON,
// the payments.
std::optional<HubIndex> updatedIndex(const HubIndex& index, const EntryIndexSource& indexed,
                                     const EntryIndexSource& now);

// Whether the entry passes the filters; the direction is skipped with `ignoreDir`.
bool matchesFilters(const IndexedEntry& row, const HubFilters& filters, const std::optional<DateRange>& range,
                    bool ignoreDir = false);

struct HubView {
    QList<HubRow> rows;  // every filter, in the index's order
    // Over every filter but the direction, so choosing a direction leaves them as they are.
    int gotCount = 0;
    int gaveCount = 0;
    Money gotSum;
    Money gaveSum;

    int entryCount() const { return gotCount + gaveCount; }
};

HubView hubView(const HubIndex& index, const HubFilters& filters, QDate today);

// The grey line under the party's name: "3 items", "1 item · Diwali stock", the note, or
// "No note"; translated.
QString partyCellCaption(const IndexedEntry& row);

}  // namespace transactions
