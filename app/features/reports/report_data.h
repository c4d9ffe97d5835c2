#pragma once

#include "i18n/ui_text.h"
#include "state/ledger_source.h"
#include "state/records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class DemoStore;

// The computing side of the reports section: periods and their ranges, the report of a range
// (entries with totals per party), which entries count as money got, and the report as CSV.
// Everything is computed from the store, or from its lists taken for a worker, on each call;
// nothing is kept.

enum class ReportPeriod { weekly, monthly, yearly, custom };
inline constexpr std::array<ReportPeriod, 4> kReportPeriods{ReportPeriod::weekly, ReportPeriod::monthly,
                                                            ReportPeriod::yearly, ReportPeriod::custom};
// "Weekly", "Monthly", "Yearly", "Custom" (English; shown translated).
UiText reportPeriodLabel(ReportPeriod period);

enum class ReportType { all, got, gave };
inline constexpr std::array<ReportType, 3> kReportTypes{ReportType::all, ReportType::got, ReportType::gave};
// "All entries", "You got", "You gave".
UiText reportTypeLabel(ReportType type);

// Two local date-times, both ends inside. Ranges made here run from 00:00:00 to 23:59:59.
struct ReportRange {
    QDateTime from;
    QDateTime to;

    // The week (Monday to Sunday), month or year around `anchor`; `custom` gives the custom
    // range as it is, or the anchor's month when there is none.
    static ReportRange of(ReportPeriod period, const QDateTime& anchor,
                          const std::optional<ReportRange>& custom = std::nullopt);
    // Calendar days from the date of `from` to the date of `to`, both counted (a week is 7).
    int days() const;
    // Neither before `from` nor after `to`, where `to` covers its whole last second: an entry at
    // 23:59:59.500 on the last day belongs to the range it was written in.
    bool contains(const QDateTime& at) const;

    bool operator==(const ReportRange&) const = default;
};

// One party's totals within a report.
struct PartyActivity {
    QString partyId;
    int count = 0;
    Money got;
    Money gave;
};

struct ReportResult {
    QList<EntryPtr> entries;  // newest first
    Money gotTotal;
    Money gaveTotal;
    int gotCount = 0;
    int gaveCount = 0;
    QList<PartyActivity> parties;  // by the party's name, lower-cased
};

// Whether the entry counts as money the shop got: a payment's entry when it was received; any
// other entry of a supplier when it raises the balance, of a customer (or of a party no longer
// in the store) when it does not.
bool entryIsGot(const DemoStore& store, const LedgerEntry& entry);

// The parties by id (the first of each id), for work over many entries at once: the store's own
// index of its lists, shared, so nothing is indexed again. A copy may go to a worker.
class PartyIndex {
public:
    PartyIndex() = default;
    explicit PartyIndex(const DemoStore& store);
    explicit PartyIndex(LedgerSource ledger);
    PartyPtr party(const QString& id) const { return ledger_.partyFor(id); }
    // The party's name, or "Deleted party".
    QString nameOf(const QString& id) const;
    bool isGot(const LedgerEntry& entry) const;
    const QList<PartyPtr>& parties() const { return ledger_.parties; }

private:
    LedgerSource ledger_;
};

// The ledger entries (stored ones and those of completed payments) of the range, of one party
// when `partyId` is given, of the type; with totals per party.
ReportResult buildReport(const DemoStore& store, const std::optional<QString>& partyId, const ReportRange& range,
                         ReportType type);
// The same of the lists as they were, on any thread.
ReportResult buildReport(const LedgerSource& ledger, const std::optional<QString>& partyId, const ReportRange& range,
                         ReportType type);

// "Date,Party,Type,Note,You got,You gave" and a line per entry, each ending in a line feed; the
// party and the note quoted, and kept from being read as a formula by spreadsheet programs.
QString reportCsv(const DemoStore& store, const ReportResult& result);
// The same with the parties of the lists the report was read from, on any thread.
QString reportCsv(const PartyIndex& parties, const ReportResult& result);

// The date as "2026-03-07".
QString formatIso(const QDateTime& at);
