#pragma once

#include <memory>

class DemoStore;
class QWidget;

// The reports area's entry point: the reports section (ReportsView builds ReportsPage over the
// store): a week, month, year or chosen range, for all parties or one, with key figures, an
// activity chart, the party-wise and transactions tables, and CSV export or the party's statement.
QWidget* reportsView(QWidget* parent, std::shared_ptr<DemoStore> store);
