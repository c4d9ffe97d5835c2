#pragma once

#include "core/id_index.h"
#include "state/records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// What the screens look up for every party, read in one pass over a shop's parties and entries:
// its ledger balance, its newest entry and its search keys. The store builds it with each reload
// on the reload's worker, and again on first use after a change of its own, so that the party
// lists need not walk every entry. Its look-ups and entry dates refer to the parties and entries
// it was built from, so they are read only while the store's lists are those; its texts are its own.
class PartyFacts {
public:
    struct Facts {
        qsizetype first = -1;  // the first party with this one's id: the store finds that one
        // The signed opening plus the party's entries in the store's order, then its completed
        // payments that have no stored entry of their own, as DemoStore::balanceFor adds them;
        // only on the first party of an id.
        Money ledgerBalance;
        const QDateTime* newestEntry = nullptr;  // null without entries; on the first party of an id
        qint64 createdOrder = 0;  // orders as its createdAt does (invalid first)
        QString nameKey;  // lower-cased
        QString emailKey;  // lower-cased
        QString phoneDigits;  // the ASCII digits of the phone
    };

    static std::shared_ptr<const PartyFacts> of(const QList<PartyPtr>& parties, const QList<EntryPtr>& entries,
                                                const QList<PaymentPtr>& payments);
    // The same in two steps, so that a reload makes the first while its entries are still coming:
    // what each party holds of its own (its balance is its opening alone), then what its entries and
    // payments add, over the same parties.
    static std::shared_ptr<PartyFacts> ofParties(const QList<PartyPtr>& parties);
    static std::shared_ptr<const PartyFacts> withLedger(std::shared_ptr<PartyFacts> facts,
                                                        const QList<PartyPtr>& parties, const QList<EntryPtr>& entries,
                                                        const QList<PaymentPtr>& payments);

    // The position of the first party with `id`, or -1.
    qsizetype find(const QString& id) const { return index_.find(id); }
    // By the party's position in the list it was built from.
    const Facts& at(qsizetype position) const { return facts_[size_t(position)]; }
    qsizetype size() const { return qsizetype(facts_.size()); }

private:
    explicit PartyFacts(qsizetype size) : index_(size) {}

    IdIndex index_;
    std::vector<Facts> facts_;
};

// The ASCII digits of `text`, in order.
QString asciiDigits(const QString& text);
// A number that orders as QDateTime orders `date`: an invalid date before every valid one.
qint64 instantOrder(const QDateTime& date);
