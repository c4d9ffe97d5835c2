#pragma once

#include "state/records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// The store's parties, entries and payments as they were at one moment, for work off the window's
// thread: the copies share the store's lists, and a change puts new records in place of stored
// ones rather than writing into them, so a worker may read these while the store moves on.
struct LedgerSource {
    QList<PartyPtr> parties;
    QList<EntryPtr> entries;
    QList<PaymentPtr> payments;
    // Each party id's first position in `parties`; none: built on first use, by the one thread
    // that reads this copy.
    mutable std::shared_ptr<const QHash<QString, qsizetype>> partyIndex{};

    // The first party with `id`, as DemoStore::partyFor finds it; null when there is none.
    PartyPtr partyFor(const QString& id) const;
};

// Each party id's first position in `parties`.
std::shared_ptr<const QHash<QString, qsizetype>> indexPartyIds(const QList<PartyPtr>& parties);
