#pragma once

#include "features/dashboard/dashboard_model.h"

#include <QDateTime>
#include <QList>

struct LedgerSource;

namespace dashboard {

// What the dashboard reads of every entry: the newest few, and the money moved this month and last
// month. One pass over a shop's entries, which reads only the lists it is given, so that a large
// shop's may run off the window's thread.
struct EntryFigures {
    QList<ActivityRow> recent;  // newest first, at most kRecentRows
    Money collected;  // this month's money got from customers
    Money paidOut;  // this month's money paid to suppliers
    Money lastMonthCollected;
};

EntryFigures entryFiguresOf(const LedgerSource& ledger, const QDateTime& now);

}  // namespace dashboard
