#pragma once

#include "api/api_client.h"
#include "features/reports/report_data.h"
#include "i18n/ui_text.h"
#include "ui/chart_layout.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class DemoStore;

// What the reports page shows, as plain functions of its five state values and the store, so the
// page's rules are tested without widgets.
namespace reports {

struct PageState {
    ReportPeriod period = ReportPeriod::monthly;
    QDateTime anchor;  // the moment the period is taken around
    std::optional<ReportRange> customRange;
    std::optional<QString> partyId;
    ReportType type = ReportType::all;
};

// What choosing a period asks of the page.
enum class PeriodChoice { unchanged, changed, openPicker };

// The segmented control: nothing for the current period; otherwise the period and a fresh anchor,
// and the picker for a first custom range (the page shows the anchor's month meanwhile).
PeriodChoice choosePeriod(PageState& state, ReportPeriod period, const QDateTime& now);
// Previous (-1) or next (+1): a week, or the first of the month before or after, or the same
// month a year before or after. Nothing for a custom range.
void shiftPeriod(PageState& state, int step);
// The picker's answer: the start at 00:00 and the end date at 23:59:59; the period is custom.
void applyCustomRange(PageState& state, const QDate& start, const QDate& end);

ReportRange rangeOf(const PageState& state);
// The chosen party's id while the store still has that party.
std::optional<QString> chosenPartyId(const DemoStore& store, const PageState& state);
bool filtersActive(const DemoStore& store, const PageState& state);
ReportResult reportOf(const DemoStore& store, const PageState& state);

// The range ends after `now`: the page never moves into a period that has not begun.
bool atCurrentOrFuture(const ReportRange& range, const QDateTime& now);
// "December 2026" (the month translated), "2026", or "5 Mar 2026  -  11 Mar 2026".
QString rangeLabel(ReportPeriod period, const ReportRange& range);
// "This week", "This month", "This year"; empty for custom.
UiText currentPeriodLabel(ReportPeriod period);

// One bucket of the activity chart: a day, or a month (from its first day), with its sums.
struct ActivitySums {
    QDate start;
    Money got;
    Money gave;
    bool operator==(const ActivitySums&) const = default;
};
// The activity chart's buckets with the report's sums: a bucket per day, or per month for a year
// or a custom range over 62 days. No text, so that a worker may read them.
QList<ActivitySums> activitySums(const PageState& state, const ReportResult& report, const PartyIndex& parties);
// The chart's bars of those buckets: the sums, a label (English weekday or month names go through
// the chart's translation) and a translated tooltip.
QList<BarGroup> activityBuckets(const PageState& state, const QList<ActivitySums>& sums);
// A label under every bar up to 20 bars, else under every third.
int labelEveryFor(int buckets);

// The party's statement on the service, and its query for the range.
QString statementPath(const Party& party);
ApiQuery statementQuery(const ReportRange& range);
// "Mintora_Report_2026-12-01.csv"
QString reportFileName(const ReportRange& range);

}  // namespace reports
