/*
 * Rebuilds a list around one saved entry, splitting the filtering between this thread and pool
 * workers. The calling thread filters the first part itself, then takes the workers' parts in list
 * order, so the entries kept stay in sequence. The raw pointers to removed entries go to a further
 * task that works out the new order while the parts are joined here.
 */
#include "state/saved_in_place.h"

#include "core/worker_pool.h"

#include <QFuture>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// One part: the entries kept, and those taken out (their ids are the saved one's).
struct Part {
    QList<EntryPtr> kept;
    std::vector<const LedgerEntry*> gone;
};

}  // namespace

EntriesWithSaved entriesWithSaved(const QList<EntryPtr>& list, const QString& oldId, const QString& newId,
                                  EntryPtr saved, std::shared_ptr<const EntryOrder> order, qsizetype entriesPerPart)
{
    // At least one part, even for an empty list, and no more than the machine's ideal thread
    // count: 100000 entries at 40000 a part give 2, split at 50000.
    const qsizetype parts =
        std::clamp<qsizetype>(list.size() / std::max<qsizetype>(entriesPerPart, 1), 1, QThread::idealThreadCount());
    const auto part = [&list, &oldId, &newId](qsizetype from, qsizetype to, qsizetype room) {
        Part made;
        made.kept.reserve(room);
        for (qsizetype i = from; i < to; ++i) {
            if (list[i]->id != oldId && list[i]->id != newId)
                made.kept.append(list[i]);
            else
                made.gone.push_back(list[i].get());
        }
        return made;
    };
    std::vector<QFuture<Part>> aside;
    for (qsizetype at = 1; at < parts; ++at)
        aside.push_back(QtConcurrent::run(workerPool(), part, list.size() * at / parts, list.size() * (at + 1) / parts,
                                          list.size() * (at + 1) / parts - list.size() * at / parts));
    // The first part is made in the list returned, with room for every part: nothing is copied twice.
    Part first = part(0, list.size() / parts, list.size() + 1);
    std::vector<Part> rest;
    for (QFuture<Part>& read : aside)
        rest.push_back(read.takeResult());

    std::optional<QFuture<std::optional<EntryOrder::Rows>>> ordering;
    if (order && order->madeFrom(list)) {
        std::vector<const LedgerEntry*> gone = std::move(first.gone);
        for (const Part& made : rest)
            gone.insert(gone.end(), made.gone.begin(), made.gone.end());
        // The task holds bare pointers: the list keeps the removed entries alive, and the saved
        // one stays at its address when its pointer moves into the result. Its result is taken
        // before returning.
        ordering = QtConcurrent::run(workerPool(), [order, gone = std::move(gone), came = saved.get()] {
            return EntryOrder::rowsWith(*order, gone, {came});
        });
    }
    EntriesWithSaved made{.entries = std::move(first.kept), .order = nullptr};
    for (Part& joined : rest)
        made.entries.append(std::move(joined.kept));
    made.entries.append(std::move(saved));
    if (ordering) {
        if (std::optional<EntryOrder::Rows> rows = ordering->takeResult())
            made.order = EntryOrder::of(made.entries, std::move(*rows));
    }
    return made;
}
