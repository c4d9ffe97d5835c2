#pragma once

#include "state/records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <mutex>

// What a reload read of one record, kept for the next reload: its JSON text, id and date.
struct KeptText {
    QString id;
    RecordJson raw;
    QDateTime date;
};
using KeptTexts = QList<KeptText>;

KeptText keptText(const LedgerEntry& entry);
KeptText keptText(const Party& party);

// The texts the last reload read of one list. A record that the next reload reads exactly as
// before takes these instead of holding copies of its own, so that a large shop is not held twice
// over until the swap. The records stay new objects: only equal values are shared, and each side
// may still change its own.
//
// Made by the workers that built the records, before anything else saw them, and never changed
// after: reloads that overlap may share texts from it on any thread.
class EarlierTexts {
public:
    explicit EarlierTexts(KeptTexts texts) : held_(std::move(texts)) {}

    void share(LedgerEntry& entry) const;
    void share(Party& party) const;

private:
    // The earlier texts of the record when they are the same bytes, else null.
    const KeptText* sameAs(const QString& id, const RecordJson& raw) const;

    KeptTexts held_;
    // Built by the first reload that asks, on its worker.
    mutable std::once_flag indexed_;
    mutable QHash<QStringView, qsizetype> byId_;
};
