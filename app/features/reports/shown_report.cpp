/*
 * Builds the party index and the report first, because the chart's sums and both tables' rows are
 * then derived from those two rather than from the ledger.
 */
#include "features/reports/shown_report.h"

namespace reports {

ShownReport shownReportOf(const LedgerSource& ledger, const PageState& state, const std::optional<QString>& partyId)
{
    ShownReport shown{PartyIndex(ledger), buildReport(ledger, partyId, rangeOf(state), state.type), {}, {}, {}};
    shown.activity = activitySums(state, shown.report, shown.parties);
    shown.activityRows = activityRows(shown.parties, shown.report);
    shown.entryRows = entryRows(shown.parties, shown.report);
    return shown;
}

}  // namespace reports
