/*
 * Holds the logic behind the reports page: changing the period, turning the page's state into a
 * date range and a report, and preparing the chart's bars and the export's names. The state is a
 * plain value that choosePeriod, shiftPeriod and applyCustomRange modify, while the other
 * functions only read it. For the chart, activitySums adds up the amounts per day or month and
 * activityBuckets then labels those sums; both need the same state, since each decides from it
 * whether the bars are months.
 */
#include "features/reports/reports_model.h"

#include "api/api_paths.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "ui/calendar_names.h"
#include "ui/compact_money.h"
#include "ui/tokens/format.h"

#include <QHash>

namespace reports {

namespace {

constexpr int kDailyLimit = 62;  // longer custom ranges are drawn by month
constexpr int kAllLabelled = 20;  // up to this many bars each gets a label
constexpr int kSparseLabels = 3;

QString bucketTooltip(const QString& head, Money got, Money gave)
{
    return head + QLatin1Char('\n') + trText(QStringLiteral("You got: %1")).arg(compactMoney(got)) + QLatin1Char('\n') +
        trText(QStringLiteral("You gave: %1")).arg(compactMoney(gave));
}

struct Sums {
    Money got;
    Money gave;
};

}  // namespace

// Choosing the period already shown keeps the anchor, so a user who has paged back stays there; a
// different period starts again from now. With openPicker the state is already custom but has no
// range, and until one is applied rangeOf falls back to the anchor's month.
PeriodChoice choosePeriod(PageState& state, ReportPeriod period, const QDateTime& now)
{
    if (period == state.period)
        return PeriodChoice::unchanged;
    state.period = period;
    state.anchor = now;
    if (period == ReportPeriod::custom && !state.customRange)
        return PeriodChoice::openPicker;
    return PeriodChoice::changed;
}

void shiftPeriod(PageState& state, int step)
{
    const QDate day = state.anchor.date();
    switch (state.period) {
    case ReportPeriod::weekly: state.anchor = state.anchor.addDays(7 * step); break;
    case ReportPeriod::monthly:
        // Moves to the first day before adding months, so a late day is never cut to fit a shorter
        // month: from 31 January one step gives 1 February.
        state.anchor = QDateTime(QDate(day.year(), day.month(), 1).addMonths(step), QTime(0, 0));
        break;
    // Day 1 exists in each year, while 29 February moved by one year would be an invalid date.
    case ReportPeriod::yearly: state.anchor = QDateTime(QDate(day.year() + step, day.month(), 1), QTime(0, 0)); break;
    case ReportPeriod::custom: break;
    }
}

// The start and end are taken as given, not swapped: an end before the start makes a range that
// contains nothing.
void applyCustomRange(PageState& state, const QDate& start, const QDate& end)
{
    state.customRange = ReportRange{QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(23, 59, 59))};
    state.period = ReportPeriod::custom;
}

ReportRange rangeOf(const PageState& state)
{
    return ReportRange::of(state.period, state.anchor, state.customRange);
}

// An id whose party is no longer in the store counts as no choice, so the report covers all
// parties instead of coming out empty. The state itself keeps the id.
std::optional<QString> chosenPartyId(const DemoStore& store, const PageState& state)
{
    if (state.partyId && store.partyFor(*state.partyId))
        return state.partyId;
    return std::nullopt;
}

bool filtersActive(const DemoStore& store, const PageState& state)
{
    return chosenPartyId(store, state).has_value() || state.type != ReportType::all;
}

ReportResult reportOf(const DemoStore& store, const PageState& state)
{
    return buildReport(store, chosenPartyId(store, state), rangeOf(state), state.type);
}

// True while the range still has time left: on 7 March the range of March qualifies, that of
// February does not.
bool atCurrentOrFuture(const ReportRange& range, const QDateTime& now)
{
    return range.to > now;
}

QString rangeLabel(ReportPeriod period, const ReportRange& range)
{
    switch (period) {
    case ReportPeriod::monthly:
        return trText(calendar_names::month(range.from.date().month())) + QLatin1Char(' ') +
            QString::number(range.from.date().year());
    case ReportPeriod::yearly: return QString::number(range.from.date().year());
    case ReportPeriod::weekly:
    case ReportPeriod::custom: break;
    }
    return fmtDay(range.from) + QStringLiteral("  -  ") + fmtDay(range.to);
}

UiText currentPeriodLabel(ReportPeriod period)
{
    switch (period) {
    case ReportPeriod::weekly: return UiText(u"This week");
    case ReportPeriod::monthly: return UiText(u"This month");
    case ReportPeriod::yearly: return UiText(u"This year");
    case ReportPeriod::custom: break;
    }
    return {};
}

namespace {

// Yearly reports always use months. A custom range of 62 days is still drawn by day, one of 63 by
// month.
bool byMonth(const PageState& state, const ReportRange& range)
{
    return state.period == ReportPeriod::yearly || (state.period == ReportPeriod::custom && range.days() > kDailyLimit);
}

}  // namespace

// Adds the entries up by key first and then walks the calendar through the range, so days or
// months without entries still get a bucket and the bars stay in date order.
QList<ActivitySums> activitySums(const PageState& state, const ReportResult& report, const PartyIndex& parties)
{
    const ReportRange range = rangeOf(state);
    QList<ActivitySums> buckets;
    if (byMonth(state, range)) {
        QHash<int, Sums> sumsOf;  // year × 12 + month − 1
        for (const EntryPtr& entry : report.entries) {
            const QDate day = entry->date.date();
            // The key numbers months without a gap between years: December 2025 is 24311, January
            // 2026 is 24312. The lookup below must use the same formula.
            Sums& sums = sumsOf[day.year() * 12 + day.month() - 1];
            (parties.isGot(*entry) ? sums.got : sums.gave) += Money::fromRupees(entry->amount);
        }
        // Starts at the first of the month even when the range begins later. A custom range from
        // 15 January to 20 March gives three buckets, the outer two holding only the entries
        // inside the range.
        for (QDate month(range.from.date().year(), range.from.date().month(), 1);
             QDateTime(month, QTime(0, 0)) <= range.to; month = month.addMonths(1)) {
            const Sums sums = sumsOf.value(month.year() * 12 + month.month() - 1);
            buckets.append({month, sums.got, sums.gave});
        }
        return buckets;
    }
    QHash<QDate, Sums> sumsOf;
    for (const EntryPtr& entry : report.entries) {
        Sums& sums = sumsOf[entry->date.date()];
        (parties.isGot(*entry) ? sums.got : sums.gave) += Money::fromRupees(entry->amount);
    }
    for (QDate day = range.from.date(); QDateTime(day, QTime(0, 0)) <= range.to; day = day.addDays(1)) {
        const Sums sums = sumsOf.value(day);
        buckets.append({day, sums.got, sums.gave});
    }
    return buckets;
}

QList<BarGroup> activityBuckets(const PageState& state, const QList<ActivitySums>& sums)
{
    const bool monthly = byMonth(state, rangeOf(state));
    QList<BarGroup> buckets;
    buckets.reserve(sums.size());
    for (const ActivitySums& bucket : sums) {
        const QDate day = bucket.start;
        UiText label;
        QString head;
        if (monthly) {
            label = UiText(calendar_names::shortMonth(day.month()));
            head = label.shown() + QLatin1Char(' ') + QString::number(day.year());
        } else {
            // A weekday is a word of the language; a day of the month is a number, shown as it is.
            label = state.period == ReportPeriod::weekly ? UiText(calendar_names::shortDay(day.dayOfWeek()))
                                                         : UiText::asIs(QString::number(day.day()));
            head = fmtDay(QDateTime(day, QTime(0, 0)));
        }
        // Got comes before gave in the values as in the tooltip; the chart tells the two bars
        // apart by this order.
        buckets.append(
            {label, {bucket.got.rupees(), bucket.gave.rupees()}, bucketTooltip(head, bucket.got, bucket.gave)});
    }
    return buckets;
}

// Twelve months or twenty days get a label on each bar; a month of 31 days gets one on every
// third.
int labelEveryFor(int buckets)
{
    return buckets <= kAllLabelled ? 1 : kSparseLabels;
}

// Any kind other than supplier goes to the customers' path.
QString statementPath(const Party& party)
{
    // The id is encoded: it can never add a segment or a query.
    return recordPath(party.kind == PartyKind::supplier ? QStringLiteral("/suppliers") : QStringLiteral("/customers"),
                      party.id, QStringLiteral("statement"));
}

ApiQuery statementQuery(const ReportRange& range)
{
    return {{QStringLiteral("format"), QStringLiteral("csv")},
            {QStringLiteral("from"), json::writeDate(range.from)},
            {QStringLiteral("to"), json::writeDate(range.to)}};
}

// Only the start goes into the name: a range from 1 March 2026 ends it in 2026-03-01.csv.
QString reportFileName(const ReportRange& range)
{
    return QStringLiteral("Mintora_Report_") + formatIso(range.from) + QStringLiteral(".csv");
}

}  // namespace reports
