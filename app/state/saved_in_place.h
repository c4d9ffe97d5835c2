#pragma once

#include "state/entry_order.h"
#include "state/records.h"

#include <QList>
#include <QString>

#include <memory>

// A large shop's entries with a saved entry in place: without those of its old (local) id and its
// new one, then the saved one. Made on a worker, the list passed over in parts side by side, each
// part read and copied apart (every entry lies far from the next in memory), the parts joined in
// order. Given the order of `list`, the order of the list made is made beside the joining, from the
// entries the parts took out, so that nobody orders the new list again.
struct EntriesWithSaved {
    QList<EntryPtr> entries;
    std::shared_ptr<const EntryOrder> order;  // none when none was given (or it was not of `list`)
};
EntriesWithSaved entriesWithSaved(const QList<EntryPtr>& list, const QString& oldId, const QString& newId,
                                  EntryPtr saved, std::shared_ptr<const EntryOrder> order = nullptr,
                                  qsizetype entriesPerPart = 40000);
