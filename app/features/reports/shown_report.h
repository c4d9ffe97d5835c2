#pragma once

#include "features/reports/report_data.h"
#include "features/reports/reports_model.h"
#include "features/reports/reports_tables.h"

#include <optional>

namespace reports {

// What the page shows of one report apart from texts: the figures, the chart's sums and both
// tables' rows, read from the parties, entries and payments as they were, on any thread.
struct ShownReport {
    PartyIndex parties;  // of the lists read: the party field's choices
    ReportResult report;
    QList<ActivitySums> activity;
    QList<ActivityRow> activityRows;
    QList<EntryRow> entryRows;
};

// `partyId` is the state's party while the lists still hold it (chosenPartyId).
ShownReport shownReportOf(const LedgerSource& ledger, const PageState& state, const std::optional<QString>& partyId);

}  // namespace reports
