#pragma once

#include "features/reports/report_data.h"
#include "ui/table/app_table.h"

#include <QString>

class DemoStore;

namespace reports {

// One row of the party-wise table.
struct ActivityRow {
    PartyActivity activity;
    QString name;  // empty for a party no longer in the store
};

// One row of the transactions table.
struct EntryRow {
    EntryPtr entry;
    QString name;  // empty for a party no longer in the store
    bool got = false;
};

QList<ActivityRow> activityRows(const PartyIndex& parties, const ReportResult& report);
QList<EntryRow> entryRows(const PartyIndex& parties, const ReportResult& report);

// "Party-wise activity": party, entries, got, gave, net; in the report's name order until sorted.
AppTable<ActivityRow>* partyActivityTable(QWidget* parent);
// "Transactions": date, party with the note, type, amount; newest first.
AppTable<EntryRow>* transactionsTable(QWidget* parent);

// The empty states' messages, which depend on whether a filter is on.
void showActivityEmpty(AppTable<ActivityRow>* table, bool filtersActive);
void showEntriesEmpty(AppTable<EntryRow>* table, bool filtersActive);

}  // namespace reports
