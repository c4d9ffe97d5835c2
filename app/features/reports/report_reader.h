#pragma once

#include "features/reports/shown_report.h"
#include "state/read_aside.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class DemoStore;

namespace reports {

// The report as CSV text, with its count of rows.
struct ReportCsv {
    QString text;
    qsizetype rows = 0;
};

// Reads what the page shows of the store's content for a state of the page: at once for a small
// shop; for a large one on a worker, from the lists as they were, handed over only while the store
// still holds that content and no newer read has been asked for (a stale report is never shown).
class ReportReader : public QObject {
public:
    ReportReader(std::shared_ptr<DemoStore> store, std::function<void(ShownReport)> show, QObject* parent = nullptr);

    // Reads the report of `state`; `show` gets it now or once the worker is done.
    void read(const PageState& state);
    // The report of `state` as CSV (reportCsv), read the same way: at once, or on a worker.
    static QCoro::Task<ReportCsv> csv(std::shared_ptr<DemoStore> store, PageState state);

private:
    std::shared_ptr<DemoStore> store_;
    std::function<void(ShownReport)> show_;
    ReadAside reads_;  // only the last read's report is shown
};

}  // namespace reports
