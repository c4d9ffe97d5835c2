#include "features/parties/party_list_model.h"

#include "core/id_index.h"
#include "features/parties/ledger_walk.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/tokens/format.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace parties {
namespace {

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

bool passesFilter(const PartyRow& row, int filter)
{
    switch (filter) {
    case kFilterPositive: return row.balance > 0;
    case kFilterNegative: return row.balance < 0;
    case kFilterSettled: return row.balance == 0;
    case kFilterDefaulters: return row.party->kind == PartyKind::customer && row.defaulter;
    default: return true;
    }
}

// Larger first; a balance that is not a number goes last, so the order stays a strict one.
bool balanceBefore(double a, double b, bool largestFirst)
{
    if (std::isnan(a) || std::isnan(b))
        return !std::isnan(a) && std::isnan(b);
    return largestFirst ? a > b : a < b;
}

}  // namespace

QString partySortLabel(PartySort sort)
{
    switch (sort) {
    case PartySort::newest: return trKey(QStringLiteral("Newest first"));
    case PartySort::name: return trKey(QStringLiteral("Name A to Z"));
    case PartySort::highest: return trKey(QStringLiteral("Highest balance"));
    case PartySort::lowest: return trKey(QStringLiteral("Lowest balance"));
    }
    return {};
}

QList<int> filtersFor(PartyKind kind)
{
    if (kind == PartyKind::customer)
        return {kFilterAll, kFilterPositive, kFilterNegative, kFilterSettled, kFilterDefaulters};
    return {kFilterAll, kFilterPositive, kFilterNegative, kFilterSettled};
}

QString filterLabel(PartyKind kind, int filter)
{
    const bool customer = kind == PartyKind::customer;
    switch (filter) {
    case kFilterAll: return trKey(QStringLiteral("All"));
    case kFilterPositive: return customer ? trKey(QStringLiteral("To receive")) : trKey(QStringLiteral("Payable"));
    case kFilterNegative: return customer ? trKey(QStringLiteral("To pay")) : trKey(QStringLiteral("To receive"));
    case kFilterSettled: return trKey(QStringLiteral("Settled"));
    case kFilterDefaulters: return trKey(QStringLiteral("Defaulters"));
    default: return {};
    }
}

QString statusLabel(PartyKind kind, PartyStatus status)
{
    const bool customer = kind == PartyKind::customer;
    switch (status) {
    case PartyStatus::owed: return customer ? trKey(QStringLiteral("To receive")) : trKey(QStringLiteral("Payable"));
    case PartyStatus::advance: return customer ? trKey(QStringLiteral("To pay")) : trKey(QStringLiteral("To receive"));
    case PartyStatus::settled: return trKey(QStringLiteral("Settled"));
    case PartyStatus::fresh: return trKey(QStringLiteral("New"));
    }
    return {};
}

BadgeTone statusTone(PartyStatus status)
{
    switch (status) {
    case PartyStatus::owed: return BadgeTone::danger;
    case PartyStatus::advance: return BadgeTone::info;
    case PartyStatus::settled: return BadgeTone::success;
    case PartyStatus::fresh: return BadgeTone::neutral;
    }
    return BadgeTone::neutral;
}

double shownBalance(double balance)
{
    return balance == 0 ? 0.0 : std::fabs(balance);
}

QList<PartyRow> partyRows(const DemoStore& store, const QList<PartyRow>& previous)
{
    // The rows first, with what each party's record says; then one pass over the merged ledger
    // adds the entries. The figures are DemoStore::balanceFor's: the service's own balance wins,
    // else the signed opening plus the stored entries; the first party with an id is the one
    // the store finds, and every party with that id shows its figures.
    const QList<PartyPtr>& parties = store.parties();
    QList<PartyRow> rows;
    rows.reserve(parties.size());
    IdIndex rowOf(parties.size());
    std::vector<char> ownBalance(size_t(parties.size()), 0);
    // The row whose figures each row shows: its own, or the first one with the same id.
    std::vector<qsizetype> figuresOf(size_t(parties.size()));
    // The previous build's row of the same party, found near the same position (a party added
    // or removed shifts the rest by one), when its texts are unchanged: its keys are reused.
    qsizetype shift = 0;
    const auto unchanged = [&](qsizetype at, const Party& party) -> const PartyRow* {
        for (const qsizetype step : {shift, shift - 1, shift + 1}) {
            const qsizetype j = at + step;
            if (j < 0 || j >= previous.size())
                continue;
            const Party& old = *previous[j].party;
            if (old.id == party.id && old.name == party.name && old.email == party.email && old.phone == party.phone) {
                shift = step;
                return &previous[j];
            }
        }
        return nullptr;
    };
    for (const PartyPtr& party : parties) {
        PartyRow row;
        row.party = party;
        const qsizetype at = rows.size();
        const qsizetype first = rowOf.insert(party->id, at);
        figuresOf[size_t(at)] = first;
        if (first == at) {
            ownBalance[size_t(at)] = party->serviceBalance.has_value();
            row.balance = party->serviceBalance.value_or(party->signedOpening());
        }
        if (const PartyRow* old = unchanged(at, *party)) {
            row.nameKey = old->nameKey;
            row.emailKey = old->emailKey;
            row.phoneDigits = old->phoneDigits;
        } else {
            row.nameKey = party->name.toLower();
            row.emailKey = party->email.toLower();
            row.phoneDigits = asciiDigits(party->phone);
        }
        rows.append(std::move(row));
    }

    std::vector<char> hasEntries(size_t(rows.size()), 0);
    const auto noteDate = [&](qsizetype at, const QDateTime& date) {
        QDateTime& last = rows[at].lastActivity;
        if (!hasEntries[size_t(at)] || date > last)
            last = date;
        hasEntries[size_t(at)] = 1;
    };
    {
        // The entries are far more than the parties, and each lives apart: the pass compares
        // instants as numbers, keeps a pointer to each party's newest date instead of copying
        // it, and asks for the entries a few steps ahead so their loads overlap.
        std::vector<qint64> newestAt(size_t(rows.size()));
        std::vector<const QDateTime*> newest(size_t(rows.size()), nullptr);
        const QList<EntryPtr>& entries = store.entries();
        constexpr qsizetype kAhead = 12;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (i + kAhead < entries.size())
                __builtin_prefetch(entries[i + kAhead].get());
            const LedgerEntry& entry = *entries[i];
            const qsizetype at = rowOf.find(entry.partyId);
            if (at < 0)
                continue;
            if (!ownBalance[size_t(at)])
                rows[at].balance += entry.increases ? entry.amount : -entry.amount;
            // An invalid date is the earliest, as QDateTime orders it.
            const qint64 instant = entry.date.isValid() ? entry.date.toMSecsSinceEpoch()
                                                        : std::numeric_limits<qint64>::min();
            if (!newest[size_t(at)] || instant > newestAt[size_t(at)]) {
                newest[size_t(at)] = &entry.date;
                newestAt[size_t(at)] = instant;
            }
        }
        for (qsizetype at = 0; at < rows.size(); ++at) {
            if (newest[size_t(at)]) {
                rows[at].lastActivity = *newest[size_t(at)];
                hasEntries[size_t(at)] = 1;
            }
        }
    }
    // A completed payment counts unless its linked entry is stored. Whether that entry is stored
    // matters here only when the payment would change the party's figures: its party has no
    // entry yet, or the payment is newer than its newest one. Only those are looked up.
    QList<PaymentPtr> derived;
    QSet<QString> doubtful;
    for (const PaymentPtr& payment : store.payments()) {
        if (!countsAsEntry(*payment))
            continue;
        const qsizetype at = rowOf.find(payment->partyId);
        if (at < 0)
            continue;
        const bool changesFigures = !hasEntries[size_t(at)] || payment->date > rows[at].lastActivity;
        if (!changesFigures)
            continue;
        derived.append(payment);
        if (payment->ledgerEntryId)
            doubtful.insert(*payment->ledgerEntryId);
    }
    const QSet<QString> stored = storedEntryIds(store, doubtful);
    for (const PaymentPtr& payment : std::as_const(derived)) {
        if (!payment->ledgerEntryId || !stored.contains(*payment->ledgerEntryId))
            noteDate(rowOf.find(payment->partyId), payment->date);
    }

    QSet<QString> defaulters;
    for (const DefaulterPtr& report : store.defaulters()) {
        if (report->status == QLatin1String("Active"))
            defaulters.insert(report->partyId);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        PartyRow& row = rows[i];
        const qsizetype first = figuresOf[size_t(i)];
        if (first != i) {
            row.balance = rows[first].balance;
            row.lastActivity = rows[first].lastActivity;
        }
        row.status = statusFor(row.balance, hasEntries[size_t(first)]);
        row.defaulter = defaulters.contains(row.party->id);
    }
    return rows;
}

QList<PartyRow> visibleRows(const QList<PartyRow>& rows, const PartyQuery& query)
{
    const QString needle = query.search.trimmed().toLower();
    const QString digits = asciiDigits(needle);
    // Positions are sorted, not rows: a row is costly to move.
    std::vector<qsizetype> shown;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PartyRow& row = rows[i];
        if (row.party->kind != query.kind || !passesFilter(row, query.filter))
            continue;
        if (!needle.isEmpty()) {
            const bool match = row.nameKey.contains(needle) || row.emailKey.contains(needle)
                || (!digits.isEmpty() && row.phoneDigits.contains(digits));
            if (!match)
                continue;
        }
        shown.push_back(i);
    }
    const auto by = [&rows](auto less) {
        return [&rows, less](qsizetype a, qsizetype b) { return less(rows[a], rows[b]); };
    };
    switch (query.sort) {
    case PartySort::newest:
        std::stable_sort(shown.begin(), shown.end(), by([](const PartyRow& a, const PartyRow& b) {
                             if (a.party->createdAt != b.party->createdAt)
                                 return a.party->createdAt > b.party->createdAt;
                             return a.nameKey < b.nameKey;
                         }));
        break;
    case PartySort::name:
        std::stable_sort(shown.begin(), shown.end(),
                         by([](const PartyRow& a, const PartyRow& b) { return a.nameKey < b.nameKey; }));
        break;
    case PartySort::highest:
    case PartySort::lowest: {
        const bool largestFirst = query.sort == PartySort::highest;
        std::stable_sort(shown.begin(), shown.end(), by([largestFirst](const PartyRow& a, const PartyRow& b) {
                             return balanceBefore(a.balance, b.balance, largestFirst);
                         }));
        break;
    }
    }
    QList<PartyRow> result;
    result.reserve(qsizetype(shown.size()));
    for (qsizetype i : shown)
        result.append(rows[i]);
    return result;
}

PartyKpis partyKpis(const QList<PartyRow>& rows, PartyKind kind)
{
    PartyKpis kpis;
    for (const PartyRow& row : rows) {
        if (row.party->kind != kind)
            continue;
        ++kpis.total;
        if (row.balance > 0)
            kpis.positive += row.balance;
        else if (row.balance < 0)
            kpis.negative += -row.balance;
        else if (row.balance == 0)
            ++kpis.settled;
    }
    return kpis;
}

int countOf(const QList<PartyRow>& rows, PartyKind kind)
{
    return int(std::count_if(rows.begin(), rows.end(), [kind](const PartyRow& row) { return row.party->kind == kind; }));
}

QString lastActivityText(const PartyRow& row)
{
    // English: the table translates it where it is shown.
    return row.lastActivity.isValid() ? formatDate(row.lastActivity) : trKey(QStringLiteral("No activity"));
}

PartyListState PartyListState::start(std::optional<PartyKind> kind, const std::optional<QString>& selectedPartyId,
                                     const DemoStore& store)
{
    PartyListState state;
    state.fixedKind = kind;
    state.selectedId = selectedPartyId;
    if (kind) {
        state.kind = *kind;
    } else if (selectedPartyId) {
        if (const PartyPtr party = store.partyFor(*selectedPartyId))
            state.kind = party->kind;
    }
    return state;
}

void PartyListState::switchKind(PartyKind next)
{
    kind = next;
    filter = kFilterAll;
    search.clear();
}

void PartyListState::resetFilters()
{
    search.clear();
    filter = kFilterAll;
    sort = PartySort::newest;
}

bool PartyListState::canClearFilters() const
{
    return !search.trimmed().isEmpty() || filter != kFilterAll || sort != PartySort::newest;
}

bool PartyListState::adoptSelection(const std::optional<QString>& previous, const std::optional<QString>& next,
                                    const DemoStore& store)
{
    if (!next || next == previous)
        return false;
    selectedId = next;
    if (fixedKind) {
        kind = *fixedKind;
    } else if (const PartyPtr party = store.partyFor(*next)) {
        kind = party->kind;
    }
    return true;
}

}  // namespace parties
