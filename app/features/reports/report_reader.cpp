#include "features/reports/report_reader.h"

#include "core/detached_task.h"
#include "core/large_shop.h"
#include "core/let_go_aside.h"
#include "core/stall_watch.h"
#include "state/demo_store.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace reports {

ReportReader::ReportReader(std::shared_ptr<DemoStore> store, std::function<void(ShownReport)> show, QObject* parent)
    : QObject(parent), store_(std::move(store)), show_(std::move(show))
{
}

void ReportReader::read(const PageState& state)
{
    const quint64 ask = ++asked_;
    const std::optional<QString> partyId = chosenPartyId(*store_, state);
    if (!large_shop::readsAside(store_->entries().size())) {
        ShownReport shown = [&] {
            const stall_watch::Scope watched("reports figures");
            return shownReportOf(store_->ledgerSource(), state, partyId);
        }();
        show_(std::move(shown));
        return;
    }
    runDetached(readAside(this, ask, store_->contentGeneration(), store_->ledgerSource(), state, partyId),
                QStringLiteral("report"));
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
    co_return co_await QtConcurrent::run(write);
}

QCoro::Task<> ReportReader::readAside(QPointer<ReportReader> self, quint64 ask, quint64 content, LedgerSource ledger,
                                      PageState state, std::optional<QString> partyId)
{
    QFuture<ShownReport> reading = QtConcurrent::run([ledger = std::move(ledger), state, partyId] {
        return shownReportOf(ledger, state, partyId);
    });
    ShownReport shown = co_await reading;
    // Gone, asked again since, or the store's content changed and nobody has asked for the new
    // one yet (a page out of sight asks when it shows again).
    if (!self || self->asked_ != ask || self->store_->contentGeneration() != content) {
        letGoAside(std::move(shown));
        co_return;
    }
    self->show_(std::move(shown));
}

}  // namespace reports
