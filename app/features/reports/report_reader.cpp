/*
 * Produces the report for the page, or its CSV text, from a copy of the store's lists. The party
 * is settled on the calling thread, and the computing works on captured values, so it can run in
 * place or on a worker.
 */
#include "features/reports/report_reader.h"

#include "core/large_shop.h"
#include "core/worker_pool.h"
#include "state/demo_store.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace reports {

ReportReader::ReportReader(std::shared_ptr<DemoStore> store, std::function<void(ShownReport)> show, QObject* parent)
    : QObject(parent), store_(std::move(store)), show_(std::move(show)), reads_(store_, QStringLiteral("report"))
{}

void ReportReader::read(const PageState& state)
{
    const std::optional<QString> partyId = chosenPartyId(*store_, state);
    // A value comes back only when the report was read at once; otherwise show_, passed along
    // here, receives it later.
    std::optional<ShownReport> shown = reads_.read(
        "reports figures",
        [ledger = store_->ledgerSource(), state, partyId] { return shownReportOf(ledger, state, partyId); }, show_);
    if (shown)
        show_(std::move(*shown));
}

QCoro::Task<ReportCsv> ReportReader::csv(std::shared_ptr<DemoStore> store, PageState state)
{
    const std::optional<QString> partyId = chosenPartyId(*store, state);
    const auto write = [ledger = store->ledgerSource(), state, partyId] {
        const ReportResult report = buildReport(ledger, partyId, rangeOf(state), state.type);
        return ReportCsv{reportCsv(PartyIndex(ledger), report), report.entries.size()};
    };
    if (!large_shop::readsAside(store->entries().size()))
        co_return write();
    // The coroutine owns its store pointer, and the lambda its own ledger, across the wait.
    co_return co_await QtConcurrent::run(workerPool(), write);
}

}  // namespace reports
