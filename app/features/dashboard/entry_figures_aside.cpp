#include "features/dashboard/entry_figures_aside.h"

#include "core/detached_task.h"
#include "core/large_shop.h"
#include "core/stall_watch.h"
#include "state/demo_store.h"
#include "state/ledger_source.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace dashboard {

EntryFiguresAside::EntryFiguresAside(std::shared_ptr<DemoStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store))
{
}

const EntryFigures& EntryFiguresAside::of(const QDateTime& now)
{
    const Key key{store_->contentGeneration(), now.date()};
    if (read_ == key || reading_ == key)
        return figures_;
    if (!large_shop::readsAside(store_->entries().size())) {
        const stall_watch::Scope watched("dashboard entry figures");
        figures_ = entryFiguresOf(store_->ledgerSource(), now);
        read_ = key;
        return figures_;
    }
    reading_ = key;
    runDetached(readAside(this, key, store_->ledgerSource(), now), QStringLiteral("dashboard figures"));
    return figures_;
}

QCoro::Task<> EntryFiguresAside::readAside(QPointer<EntryFiguresAside> self, Key key, LedgerSource ledger, QDateTime now)
{
    QFuture<EntryFigures> reading =
        QtConcurrent::run([ledger = std::move(ledger), now] { return entryFiguresOf(ledger, now); });
    EntryFigures figures = co_await reading;
    if (!self || self->reading_ != key)
        co_return;  // gone, or a newer content is being read
    self->reading_.reset();
    if (self->store_->contentGeneration() != key.content)
        co_return;  // changed since, and nobody has asked for the new content yet: the next ask reads it
    self->figures_ = std::move(figures);
    self->read_ = key;
    emit self->ready();
}

}  // namespace dashboard
