#pragma once

#include "state/records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The records the last reload read of one list (parties or entries), for the next reload: a record
// the service sends again as it was (a party byte for byte) is the record read then, so it is neither read again nor
// held twice over until the swap. A record read from a list page is never changed afterwards
// (a save builds a new one), which is what lets two reloads' shops hold the same object.
//
// Made on a record thread from the lists they built, and never changed after: the next reload
// looks records up in it on any thread.
class EarlierRecords {
public:
    // One of the lists (a list brings one kind). Takes lists of its own, so that the store's lists
    // stay unshared and change in place.
    EarlierRecords(const QList<PartyPtr>& parties, const QList<EntryPtr>& entries);

    // Whether the records' dates are still what reading them again would give: they hold local
    // time under the zone setting (TZ) they were read under.
    bool datesHold() const;

    // Where a reload's next record of the list is expected: the service sends a list in the same
    // order each time, so a record is looked for first where the one before it was found. One per
    // list and reload; only a record found nowhere near asks the index of every id.
    struct Place {
        qsizetype next = 0;
    };

    // The earlier party with this id when `text` is its JSON text byte for byte, else null.
    PartyPtr sameParty(const QString& id, const QByteArray& text, Place* place = nullptr) const;
    // The earlier entry with this id when reading `record` would give it as it is, else null.
    EntryPtr sameEntry(const QString& id, const RecordView& record, Place* place = nullptr) const;

    // The same in two steps: where the record with this id was in the earlier list (-1: it was
    // not), then the record there when it is unchanged. An id always has the same place, so a
    // reload can tell an id it has met from its place alone.
    qsizetype placeOf(const QString& id, Place* place = nullptr) const;
    qsizetype size() const { return parties_.isEmpty() ? entries_.size() : parties_.size(); }
    PartyPtr partyAt(qsizetype i, const QByteArray& text) const;
    EntryPtr entryAt(qsizetype i, const RecordView& record) const;

private:
    QList<PartyPtr> parties_;
    QList<EntryPtr> entries_;
    std::optional<std::string> zone_;
    // Built by the first reload that asks, on its worker: places by their id's hash, open
    // addressing at most 5/8 full, -1 where none. Only places are kept (4 bytes each, against 24
    // for a hash of views): a save's reload of a large shop asks it once, for its new record,
    // and a lookup reads the ids it meets from the records.
    mutable std::once_flag indexed_;
    mutable std::vector<qint32> byId_;
};
