#pragma once

#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "state/records.h"
#include "ui/tokens/badge_tone.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the defaulters page shows, computed from the shop's own reports: the key figures, the
// severity strip and the rows that pass the filters. No widgets.
class DemoStore;

namespace defaulters {

inline const QString kAllStatuses = trKey(QStringLiteral("All"));
inline const QString kAllSeverities = trKey(QStringLiteral("All severities"));

// "Low", "Medium", "High", "Critical", in this order.
const QStringList& reportSeverities();

struct ReportFilters {
    QString query;  // the raw text of the search box
    QString status = kAllStatuses;  // "All", "Active", "Settled" or "Legal"
    QString severity = kAllSeverities;

    // Anything typed (blanks count) or chosen: the page then offers "Clear filters".
    bool isFiltered() const;
};

// The key figures and segment counts, over every report of the shop.
struct ReportKpis {
    int all = 0;
    int active = 0;  // status exactly "Active"
    Money owed;  // due amounts of the active reports
    int settled = 0;
    int legal = 0;
};

ReportKpis reportKpis(const QList<DefaulterPtr>& reports);

// One card of the severity strip: the active reports of one severity.
struct SeverityFigure {
    QString severity;
    int count = 0;
    Money owed;
};

// Critical, High, Medium, Low.
QList<SeverityFigure> severityStrip(const QList<DefaulterPtr>& reports);

// The page's own mappings of a stored status and a severity.
BadgeTone pageStatusTone(const QString& status);
BadgeTone pageSeverityTone(const QString& severity);
// The position in "Low", "Medium", "High", "Critical"; -1 for any other text.
int severityRank(const QString& severity);

// Party id -> party for the parties the reports name, built once per refresh so rows look parties
// up without a scan each. Looked up in the store's own index: a large shop's reports name a few of
// its tens of thousands of parties, and indexing them all held the window's thread.
using ReportParties = QHash<QString, PartyPtr>;
ReportParties indexReportParties(const DemoStore& store, const QList<DefaulterPtr>& reports);

// The customer's name as it is, or the text "Removed customer" when the party is gone.
UiText reportCustomerName(const ReportParties& parties, const DemoDefaulter& report);

// The reports that pass every filter, in the store's order.
QList<DefaulterPtr> filterReports(const QList<DefaulterPtr>& reports, const ReportParties& parties,
                                  const ReportFilters& filters);

}  // namespace defaulters
