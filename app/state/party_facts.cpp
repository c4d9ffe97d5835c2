#include "state/party_facts.h"

#include <QSet>

#include <limits>

QString asciiDigits(const QString& text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

qint64 instantOrder(const QDateTime& date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

std::shared_ptr<const PartyFacts> PartyFacts::of(const QList<PartyPtr>& parties, const QList<EntryPtr>& entries,
                                                 const QList<PaymentPtr>& payments)
{
    return withLedger(ofParties(parties), parties, entries, payments);
}

std::shared_ptr<PartyFacts> PartyFacts::ofParties(const QList<PartyPtr>& parties)
{
    std::shared_ptr<PartyFacts> built(new PartyFacts(parties.size()));
    std::vector<Facts>& facts = built->facts_;
    facts.resize(size_t(parties.size()));
    for (qsizetype at = 0; at < parties.size(); ++at) {
        const Party& party = *parties[at];
        Facts& f = facts[size_t(at)];
        f.first = built->index_.insert(party.id, at);
        if (f.first == at)
            f.ledgerBalance = Money::fromRupees(party.signedOpening());
        f.createdOrder = instantOrder(party.createdAt);
        f.nameKey = party.name.toLower();
        f.emailKey = party.email.toLower();
        f.phoneDigits = asciiDigits(party.phone);
    }
    return built;
}

std::shared_ptr<const PartyFacts> PartyFacts::withLedger(std::shared_ptr<PartyFacts> built,
                                                         const QList<PartyPtr>& parties, const QList<EntryPtr>& entries,
                                                         const QList<PaymentPtr>& payments)
{
    std::vector<Facts>& facts = built->facts_;
    // A completed payment names the entry it made; its entry has the payment's party. Only the
    // entries of parties with such payments are looked for among them.
    QSet<QString> linked;
    std::vector<char> hasLinked(facts.size());
    for (const PaymentPtr& payment : payments) {
        const qsizetype at = built->index_.find(payment->partyId);
        if (at >= 0 && payment->status == QLatin1String("Completed") && payment->ledgerEntryId) {
            linked.insert(*payment->ledgerEntryId);
            hasLinked[size_t(at)] = 1;
        }
    }
    // The entries are far more than the parties, and each lives apart: the pass compares instants
    // as numbers and asks for the entries a few steps ahead so that their loads overlap.
    QSet<QString> stored;
    std::vector<qint64> newestAt(facts.size());
    constexpr qsizetype kAhead = 12;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i + kAhead < entries.size())
            __builtin_prefetch(entries[i + kAhead].get());
        const LedgerEntry& entry = *entries[i];
        const qsizetype at = built->index_.find(entry.partyId);
        if (at < 0)
            continue;
        Facts& f = facts[size_t(at)];
        const Money amount = Money::fromRupees(entry.amount);
        f.ledgerBalance += entry.increases ? amount : -amount;
        if (hasLinked[size_t(at)] && linked.contains(entry.id))
            stored.insert(entry.id);
        const qint64 instant = instantOrder(entry.date);
        if (!f.newestEntry || instant > newestAt[size_t(at)]) {
            f.newestEntry = &entry.date;
            newestAt[size_t(at)] = instant;
        }
    }
    // A payment whose entry is not stored counts as itself, once (the merged ledger's rule).
    for (const PaymentPtr& payment : payments) {
        const qsizetype at = built->index_.find(payment->partyId);
        if (at < 0 || payment->status != QLatin1String("Completed"))
            continue;
        if (payment->ledgerEntryId && stored.contains(*payment->ledgerEntryId))
            continue;
        const Money amount = Money::fromRupees(payment->amount);
        facts[size_t(at)].ledgerBalance += paymentRaisesBalance(*payment, parties[at].get()) ? amount : -amount;
    }
    return built;
}
