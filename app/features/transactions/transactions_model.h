#pragma once

#include "core/id_index.h"
#include "i18n/ui_text.h"
#include "state/entry_order.h"
#include "state/records.h"
#include "state/tx_meta.h"
#include "ui/fields/date_range_dialog.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DemoStore;

// What the transactions hub shows, computed from the store's entries: the rows that pass the
// filters and the key figures. No widgets.
namespace transactions {

enum class DirFilter { all, got, gave };

enum class DatePreset { allTime, today, last7Days, last30Days, thisMonth, customRange };

// The presets in the order the date filter offers them.
const QList<DatePreset>& datePresets();
// "All time", "Today", "Last 7 days", "Last 30 days", "This month", "Custom range".
UiText datePresetLabel(DatePreset preset);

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

// One stored entry with what the filters and the table read beside the record: worked out when
// the entry is shown or passed over, never kept for every entry.
struct HubEntry {
    const LedgerEntry* entry = nullptr;
    TxCategory category = TxCategory::simple;
    QString mode;
    QString note;  // noteOf the entry
    int itemCount = 0;  // item lines of an itemized entry
    std::optional<QString> partyName;  // none: the store holds no such party
    bool supplier = false;
    QString directionLabel;  // "You Got", "Payment", ... (English)
    QDate day;
    bool got = false;
};

// A row of the hub is an entry of the store: the rows point into the lists a HubSource holds.
using HubRow = const LedgerEntry*;

struct HubView {
    QList<HubRow> rows;  // every filter, in the source's order
    // Over every filter but the direction, so choosing a direction leaves them as they are.
    int gotCount = 0;
    int gaveCount = 0;
    Money gotSum;
    Money gaveSum;

    int entryCount() const { return gotCount + gaveCount; }
};

// What the hub's rows read beside their entries, of one content of the store: the entries newest
// first with their totals (the store's EntryOrder), the parties and the payments. It holds the
// lists, so its rows may be read for as long as it is held, and never changes: made on a worker
// for a large shop, read on any thread.
class HubSource {
public:
    // What it reads of the parties is taken over from `earlier` while they are the same records.
    HubSource(std::shared_ptr<const EntryOrder> order, const QList<PartyPtr>& parties, QList<PaymentPtr> payments,
              const HubSource* earlier = nullptr);
    // Of the store as it is now; its entries' order is made here when the store has none.
    static std::shared_ptr<const HubSource> of(const DemoStore& store);

    const EntryOrder& order() const { return *order_; }
    std::shared_ptr<const EntryOrder> orderShared() const { return order_; }
    // Every entry, newest first (equal times: the greater id first, then the store's order).
    const QList<HubRow>& rows() const;
    // The row with what the table and the filters read of it.
    HubEntry entryOf(HubRow row) const;
    // What a search looks through, lower-cased: the party's name and phone, the note, the
    // reference, the mode and the item names, one blank between them; appended to `into`.
    void appendSearchText(const HubEntry& row, QString& into) const;
    // The payment the service made the entry for (the first with its id), or null.
    const DemoPayment* paymentOf(const LedgerEntry& entry) const;

    // The rows from `from` up to `to` that pass the filters, with their figures; `needle` is the
    // query trimmed and lower-cased. hubView passes over a large shop's rows in parts.
    HubView passOver(qsizetype from, qsizetype to, const HubFilters& filters, const std::optional<DateRange>& range,
                     const QString& needle) const;

private:
    // What the filters read of an entry beside its own fields, read in place.
    struct Details {
        TxCategory category = TxCategory::simple;
        const TxFields* fields = nullptr;  // none: the entry has no stored JSON, `unsaved` says
        std::optional<TxMeta> unsaved;

        const QString& mode() const { return fields ? txPaymentModes().at(fields->mode) : unsaved->paymentMode; }
        const QString& reference() const { return fields ? fields->referenceNo() : unsaved->referenceNo; }
        const QList<TxLine>& lines() const { return fields ? fields->lines() : unsaved->lines; }
    };
    Details detailsOf(const LedgerEntry& entry) const;
    void appendSearchText(const LedgerEntry& entry, const Details& details, std::u16string& into) const;
    // The entry's part of its search text: all but the party's part, from the blank after it.
    void appendEntryText(const LedgerEntry& entry, const Details& details, std::u16string& into) const;

    struct PartyFacts {
        const Party* party = nullptr;
        size_t textAt = 0;  // in the texts: the lower-cased name and phone
        size_t textSize = 0;
    };
    // What the rows read of the parties, made once for as long as they are the same records.
    struct Parties {
        explicit Parties(QList<PartyPtr> parties);
        bool sameRecords(const QList<PartyPtr>& parties) const;

        QList<PartyPtr> list;
        IdIndex at;  // the first party with an id is the one the store finds
        std::vector<PartyFacts> facts;
        std::u16string texts;  // every party's search text in one block, read in the entries' order
    };
    const PartyFacts* partyOf(const LedgerEntry& entry) const;
    // The party's part of a search text: a blank without a party.
    QStringView partyText(const PartyFacts* facts) const;

    std::shared_ptr<const EntryOrder> order_;
    std::shared_ptr<const Parties> parties_;
    QList<PaymentPtr> payments_;
    QHash<QString, const DemoPayment*> paymentOfEntry_;
};

HubView hubView(const HubSource& source, const HubFilters& filters, QDate today);

// The grey line under the party's name: "3 items", "1 item · Diwali stock", the note, or
// "No note"; translated.
QString partyCellCaption(const HubEntry& row);

}  // namespace transactions
