/*
 * Computes what the defaulters page shows from a list of reports: totals, severity figures, badge
 * tones and the filtered rows. Apart from the fixed severity list it keeps no state, so each
 * result depends only on its arguments. The party index has to be built first, because both the
 * customer name and the text search look the customer up in it. Status and severity are compared
 * as exact, case-sensitive text, and a value outside the known ones falls through to a default
 * instead of failing.
 */
#include "features/defaulters/defaulters_model.h"

#include "i18n/i18n.h"
#include "state/demo_store.h"

namespace defaulters {
namespace {

const QString kActive = QStringLiteral("Active");

bool isActive(const DemoDefaulter& report)
{
    return report.status == kActive;
}

}  // namespace

const QStringList& reportSeverities()
{
    static const QStringList severities{QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High"),
                                        QStringLiteral("Critical")};
    return severities;
}

bool ReportFilters::isFiltered() const
{
    return !query.isEmpty() || status != kAllStatuses || severity != kAllSeverities;
}

// A report whose status is none of the three known ones counts in `all` alone, so the other counts
// can add up to less than `all`. Settled and legal reports add nothing to `owed`.
ReportKpis reportKpis(const QList<DefaulterPtr>& reports)
{
    ReportKpis kpis;
    kpis.all = int(reports.size());
    for (const DefaulterPtr& report : reports) {
        if (isActive(*report)) {
            ++kpis.active;
            kpis.owed += Money::fromRupees(report->dueAmount);
        } else if (report->status == QLatin1String("Settled")) {
            ++kpis.settled;
        } else if (report->status == QLatin1String("Legal")) {
            ++kpis.legal;
        }
    }
    return kpis;
}

QList<SeverityFigure> severityStrip(const QList<DefaulterPtr>& reports)
{
    QList<SeverityFigure> strip;
    // Both calls return the same static list, which is what makes the two iterators comparable.
    // Walking it backwards puts Critical first, and a severity without reports still gets its zero
    // figure.
    for (auto it = reportSeverities().crbegin(); it != reportSeverities().crend(); ++it)
        strip.append(SeverityFigure{*it});
    for (const DefaulterPtr& report : reports) {
        if (!isActive(*report))
            continue;
        // A severity outside the list matches no figure, so an active report with one counts in
        // the key figures but on no card.
        for (SeverityFigure& figure : strip) {
            if (figure.severity == report->severity) {
                ++figure.count;
                figure.owed += Money::fromRupees(report->dueAmount);
            }
        }
    }
    return strip;
}

BadgeTone pageStatusTone(const QString& status)
{
    if (status == QLatin1String("Legal"))
        return BadgeTone::warning;
    if (status == QLatin1String("Settled"))
        return BadgeTone::success;
    return BadgeTone::danger;
}

BadgeTone pageSeverityTone(const QString& severity)
{
    if (severity == QLatin1String("Critical") || severity == QLatin1String("High"))
        return BadgeTone::danger;
    if (severity == QLatin1String("Medium"))
        return BadgeTone::warning;
    return BadgeTone::success;
}

int severityRank(const QString& severity)
{
    return int(reportSeverities().indexOf(severity));
}

ReportParties indexReportParties(const DemoStore& store, const QList<DefaulterPtr>& reports)
{
    ReportParties index;
    for (const DefaulterPtr& report : reports) {
        // Several reports can name the same customer; the first one does the store lookup and the
        // later ones skip it.
        if (report->partyId.isEmpty() || index.contains(report->partyId))
            continue;
        // A party the store no longer has gets no entry, so a later lookup by its id yields null
        // and the name falls back to the placeholder.
        if (PartyPtr party = store.partyFor(report->partyId))
            index.insert(report->partyId, std::move(party));
    }
    return index;
}

UiText reportCustomerName(const ReportParties& parties, const DemoDefaulter& report)
{
    const PartyPtr party = report.partyId.isEmpty() ? nullptr : parties.value(report.partyId);
    return party ? UiText::asIs(party->name) : UiText(u"Removed customer");
}

QList<DefaulterPtr> filterReports(const QList<DefaulterPtr>& reports, const ReportParties& parties,
                                  const ReportFilters& filters)
{
    // Trimmed once for all rows: a query of blanks alone leaves the needle empty and drops no row,
    // although `isFiltered` still reports it as typed.
    const QString needle = filters.query.trimmed().toLower();
    QList<DefaulterPtr> rows;
    for (const DefaulterPtr& report : reports) {
        if (filters.status != kAllStatuses && report->status != filters.status)
            continue;
        if (filters.severity != kAllSeverities && report->severity != filters.severity)
            continue;
        if (!needle.isEmpty()) {
            const PartyPtr party = report->partyId.isEmpty() ? nullptr : parties.value(report->partyId);
            // Matches the untranslated source of the name, so a removed customer is found by the
            // English placeholder text. The spaces keep the end of one field from running into the
            // start of the next.
            const QString haystack = reportCustomerName(parties, *report).source() + QLatin1Char(' ') + report->notes +
                QLatin1Char(' ') + (party ? party->phone : QString());
            if (!haystack.toLower().contains(needle))
                continue;
        }
        rows.append(report);
    }
    return rows;
}

}  // namespace defaulters
