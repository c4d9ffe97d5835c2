#pragma once

#include "state/records.h"

#include <QList>
#include <QString>

// A large shop's entries with a saved entry in place: without those of its old (local) id and its
// new one, then the saved one. Made on a worker, the list passed over in parts side by side, each
// part read and copied apart (every entry lies far from the next in memory), the parts joined in
// order.
QList<EntryPtr> entriesWithSaved(const QList<EntryPtr>& list, const QString& oldId, const QString& newId,
                                 EntryPtr saved, qsizetype entriesPerPart = 40000);
