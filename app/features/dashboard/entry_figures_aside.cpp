/*
 * Serves the dashboard's entry figures from a cache keyed by the store's content and the day. A
 * request whose key is already read or being read gets the held figures; any other starts a read,
 * which either answers at once or later replaces the figures and emits ready().
 */
#include "features/dashboard/entry_figures_aside.h"

#include "state/demo_store.h"
#include "state/ledger_source.h"

namespace dashboard {

// reads_ is built from the member store_, as the parameter has been moved from by then; this
// relies on store_ being declared first.
EntryFiguresAside::EntryFiguresAside(std::shared_ptr<DemoStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)), reads_(store_, QStringLiteral("dashboard figures"))
{}

const EntryFigures& EntryFiguresAside::of(const QDateTime& now)
{
    // The day is part of the key because the month's figures can change at midnight while the
    // content stays the same.
    const Key key{store_->contentGeneration(), now.date()};
    if (read_ == key || reading_ == key)
        return figures_;
    const auto take = [this, key](EntryFigures figures) {
        // Cleared before ready() is emitted, so a listener that calls of() at once finds the new
        // key in read_ and starts no second read.
        reading_.reset();
        figures_ = std::move(figures);
        read_ = key;
        emit ready();
    };
    std::optional<EntryFigures> figures = reads_.read(
        "dashboard entry figures", [ledger = store_->ledgerSource(), now] { return entryFiguresOf(ledger, now); },
        take);
    if (!figures) {
        // Remembers what is on its way, so repeated calls do not start the same read again; the
        // figures returned meanwhile belong to an earlier key.
        reading_ = key;
        return figures_;
    }
    figures_ = std::move(*figures);
    read_ = key;
    return figures_;
}

}  // namespace dashboard
