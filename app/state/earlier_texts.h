#pragma once

#include "state/records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

// The texts of the records a reload is about to replace. A new record that the service sent
// exactly as before takes the earlier record's JSON text, id and date instead of holding copies
// of its own, so that a large shop is not held twice over until the swap. The records stay new
// objects: only equal values are shared, and each side may still change its own.
//
// Taken on the window's thread as copies (the records may change while the reload runs); used
// after that only by the worker reading one list, one page after another.
class EarlierTexts {
public:
    static std::shared_ptr<EarlierTexts> ofEntries(const QList<EntryPtr>& entries);
    static std::shared_ptr<EarlierTexts> ofParties(const QList<PartyPtr>& parties, PartyKind kind);

    void share(LedgerEntry& entry);
    void share(Party& party);

    qsizetype size() const { return held_.size(); }

private:
    struct Held {
        QString id;
        RecordJson raw;
        QDateTime date;
    };

    // The earlier texts of the record `raw` holds when they are the same bytes, else null.
    const Held* sameAs(const QString& id, const RecordJson& raw);

    QList<Held> held_;
    QHash<QStringView, qsizetype> byId_;  // built on first use, on the worker
};
