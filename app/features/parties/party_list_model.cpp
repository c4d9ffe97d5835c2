/*
 * Turns the store's parties, entries, payments and defaulter reports into list rows, then filters,
 * sorts and counts those rows without touching the store again. partyRows does the indexing: it
 * works out balance, last activity, status and defaulter mark per party and ties each row to the
 * shared facts that own its search keys. visibleRows and partyKpis both take that full list, so a
 * search narrows the first and leaves the figures of the second alone. PartyListState holds the
 * screen's choices and yields the query that visibleRows runs.
 */
#include "features/parties/party_list_model.h"

#include "features/parties/ledger_walk.h"
#include "state/demo_store.h"
#include "state/party_facts.h"
#include "ui/tokens/format.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace parties {
namespace {

// A filter number outside the known five lets the row through. A balance that is not a number
// fails all three sign filters, so such a row shows under "All" and, for a marked customer, under
// "Defaulters".
bool passesFilter(const PartyRow& row, int filter)
{
    switch (filter) {
    case kFilterPositive: return row.balance > 0;
    case kFilterNegative: return row.balance < 0;
    case kFilterSettled: return row.balance == 0;
    // The defaulter mark is set by party id whatever the kind, so the kind has to be checked here
    // as well.
    case kFilterDefaulters: return row.party->kind == PartyKind::customer && row.defaulter;
    default: return true;
    }
}

// Larger first; a balance that is not a number goes last, so the order stays a strict one.
bool balanceBefore(double a, double b, bool largestFirst)
{
    // With one NaN, the real number comes first in both directions; with two, neither comes first
    // and they count as equal. A plain comparison would make NaN equal to every number, which
    // breaks the ordering std::stable_sort requires.
    if (std::isnan(a) || std::isnan(b))
        return !std::isnan(a) && std::isnan(b);
    return largestFirst ? a > b : a < b;
}

}  // namespace

UiText partySortLabel(PartySort sort)
{
    switch (sort) {
    case PartySort::newest: return u"Newest first";
    case PartySort::name: return u"Name A to Z";
    case PartySort::highest: return u"Highest balance";
    case PartySort::lowest: return u"Lowest balance";
    }
    return {};
}

QList<int> filtersFor(PartyKind kind)
{
    if (kind == PartyKind::customer)
        return {kFilterAll, kFilterPositive, kFilterNegative, kFilterSettled, kFilterDefaulters};
    return {kFilterAll, kFilterPositive, kFilterNegative, kFilterSettled};
}

// The sign means the opposite for the two kinds: a balance of 500 is money to receive from a
// customer but money payable to a supplier. statusLabel uses the same words, so a tab and the
// badges of its rows agree.
UiText filterLabel(PartyKind kind, int filter)
{
    const bool customer = kind == PartyKind::customer;
    switch (filter) {
    case kFilterAll: return u"All";
    case kFilterPositive: return customer ? UiText(u"To receive") : UiText(u"Payable");
    case kFilterNegative: return customer ? UiText(u"To pay") : UiText(u"To receive");
    case kFilterSettled: return u"Settled";
    case kFilterDefaulters: return u"Defaulters";
    default: return {};
    }
}

UiText statusLabel(PartyKind kind, PartyStatus status)
{
    const bool customer = kind == PartyKind::customer;
    switch (status) {
    case PartyStatus::owed: return customer ? UiText(u"To receive") : UiText(u"Payable");
    case PartyStatus::advance: return customer ? UiText(u"To pay") : UiText(u"To receive");
    case PartyStatus::settled: return u"Settled";
    case PartyStatus::fresh: return u"New";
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
    // -250 gives 250, and negative zero gives plain 0. The sign is lost here, so a caller has to
    // show it another way, as the list does with its colour and badge.
    return balance == 0 ? 0.0 : std::fabs(balance);
}

namespace {
// The key getters return references, so a row without keys needs a string that outlives the call;
// a temporary would dangle.
const QString noKey;
}

// The reference points into the facts the row shares, so it must not be kept longer than some
// holder of those facts, such as the row or a copy of it.
const QString& PartyRow::nameKey() const
{
    return keys ? keys->nameKey : noKey;
}

const QString& PartyRow::emailKey() const
{
    return keys ? keys->emailKey : noKey;
}

const QString& PartyRow::phoneDigits() const
{
    return keys ? keys->phoneDigits : noKey;
}

// Takes the facts only if the store already has them, so the pointer may be null; partyRows then
// builds them from the same lists, on whichever thread it runs.
PartyRowsSource PartyRowsSource::of(const DemoStore& store)
{
    return {store.parties(), store.partyFactsIfMade(), store.entries(), store.payments(), store.defaulters()};
}

QList<PartyRow> partyRows(const DemoStore& store)
{
    PartyRowsSource source = PartyRowsSource::of(store);
    source.facts = store.partyFactsShared();  // kept by the store for the other screens
    return partyRows(source);
}

// Works in three steps whose order matters: ledger figures from the facts, then dates from
// completed payments, then status and defaulter mark. Status comes last because a payment can
// still turn a party without entries into one with activity.
QList<PartyRow> partyRows(const PartyRowsSource& source)
{
    // The store's facts give each party's ledger and keys; the completed payments and defaulter
    // reports are added here. The figures are DemoStore::balanceFor's: the service's own balance
    // wins, else the signed opening plus the stored entries; the first party with an id is the
    // one the store finds, and every party with that id shows its figures.
    const QList<PartyPtr>& parties = source.parties;
    const std::shared_ptr<const PartyFacts> factsHeld =
        source.facts ? source.facts : PartyFacts::of(source.parties, source.entries, source.payments);
    const PartyFacts& facts = *factsHeld;
    QList<PartyRow> rows;
    rows.reserve(parties.size());
    // Tells per position whether the party has an entry or a counted payment. It feeds statusFor,
    // and it tells noteDate whether there is an earlier date to compare with.
    std::vector<char> hasEntries(size_t(parties.size()), 0);
    for (qsizetype at = 0; at < parties.size(); ++at) {
        const Party& party = *parties[at];
        const PartyFacts::Facts& f = facts.at(at);
        PartyRow row;
        row.party = parties[at];
        // Only the first party with an id gets figures here; later ones with the same id are
        // filled from it in the last loop.
        if (f.first == at) {
            row.balance = party.serviceBalance.value_or(f.ledgerBalance.rupees());
            if (f.newestEntry) {
                row.lastActivity = *f.newestEntry;
                hasEntries[size_t(at)] = 1;
            }
        }
        row.createdOrder = f.createdOrder;
        // The row shares ownership of the facts because the keys pointer on the next line points
        // inside them.
        row.facts = factsHeld;
        row.keys = &f;
        rows.append(std::move(row));
    }
    // The first date for a party is taken without a comparison; after that only a newer one
    // replaces it.
    const auto noteDate = [&](qsizetype at, const QDateTime& date) {
        QDateTime& last = rows[at].lastActivity;
        if (!hasEntries[size_t(at)] || date > last)
            last = date;
        hasEntries[size_t(at)] = 1;
    };
    // A completed payment counts unless its linked entry is stored. Whether that entry is stored
    // matters here only when the payment would change the party's figures: its party has no
    // entry yet, or the payment is newer than its newest one. Only those are looked up.
    QList<PaymentPtr> derived;
    QSet<QString> doubtful;
    for (const PaymentPtr& payment : source.payments) {
        if (!countsAsEntry(*payment))
            continue;
        // A payment whose party is not in the list is skipped, which also keeps a negative
        // position from being used as an index.
        const qsizetype at = facts.find(payment->partyId);
        if (at < 0)
            continue;
        const bool changesFigures = !hasEntries[size_t(at)] || payment->date > rows[at].lastActivity;
        if (!changesFigures)
            continue;
        derived.append(payment);
        if (payment->ledgerEntryId)
            doubtful.insert(*payment->ledgerEntryId);
    }
    const QSet<QString> stored = storedEntryIds(source.entries, doubtful);
    // Dates are compared again in noteDate, because several payments of one party can be waiting.
    // With no entries, payments of 3 May and 5 May both pass the first loop in either order, and 5
    // May remains.
    for (const PaymentPtr& payment : std::as_const(derived)) {
        if (!payment->ledgerEntryId || !stored.contains(*payment->ledgerEntryId))
            noteDate(facts.find(payment->partyId), payment->date);
    }

    QSet<QString> defaulters;
    for (const DefaulterPtr& report : source.defaulters) {
        if (report->status == QLatin1String("Active"))
            defaulters.insert(report->partyId);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        PartyRow& row = rows[i];
        // The balances and dates of first positions are final by now, so duplicates can copy them
        // in one pass.
        const qsizetype first = facts.at(i).first;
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
    // The search is also tried as digits, so a number can match however the user spaces it.
    const QString digits = asciiDigits(needle);
    // Positions are sorted, not rows: a row is costly to move.
    std::vector<qsizetype> shown;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PartyRow& row = rows[i];
        if (row.party->kind != query.kind || !passesFilter(row, query.filter))
            continue;
        if (!needle.isEmpty()) {
            // An empty string is contained in every string, so without the check on digits a
            // search for letters alone would match every phone number.
            const bool match = row.nameKey().contains(needle) || row.emailKey().contains(needle) ||
                (!digits.isEmpty() && row.phoneDigits().contains(digits));
            if (!match)
                continue;
        }
        shown.push_back(i);
    }
    // Wraps a comparison of two rows into one of two positions. It refers to rows, so it is usable
    // only within this call.
    const auto by = [&rows](auto less) {
        return [&rows, less](qsizetype a, qsizetype b) { return less(rows[a], rows[b]); };
    };
    switch (query.sort) {
    case PartySort::newest:
        std::stable_sort(shown.begin(), shown.end(), by([](const PartyRow& a, const PartyRow& b) {
                             // Parties with the same creation order fall back to their name; if
                             // that is equal too, the stable sort keeps the store's order.
                             if (a.createdOrder != b.createdOrder)
                                 return a.createdOrder > b.createdOrder;
                             return a.nameKey() < b.nameKey();
                         }));
        break;
    case PartySort::name:
        std::stable_sort(shown.begin(), shown.end(),
                         by([](const PartyRow& a, const PartyRow& b) { return a.nameKey() < b.nameKey(); }));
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
        // Balances of 500, -200 and 0 give a total of 3, positive 500, negative 200 and one
        // settled. A balance that is not a number counts in the total only.
        if (row.balance > 0)
            kpis.positive += Money::fromRupees(row.balance);
        else if (row.balance < 0)
            kpis.negative += -Money::fromRupees(row.balance);
        else if (row.balance == 0)
            ++kpis.settled;
    }
    return kpis;
}

int countOf(const QList<PartyRow>& rows, PartyKind kind)
{
    return int(
        std::count_if(rows.begin(), rows.end(), [kind](const PartyRow& row) { return row.party->kind == kind; }));
}

UiText lastActivityText(const PartyRow& row)
{
    return row.lastActivity.isValid() ? UiText::asIs(formatDate(row.lastActivity)) : UiText(u"No activity");
}

PartyListState PartyListState::start(std::optional<PartyKind> kind, const std::optional<QString>& selectedPartyId,
                                     const DemoStore& store)
{
    PartyListState state;
    state.fixedKind = kind;
    state.selectedId = selectedPartyId;
    // A given kind wins over the kind of the selected party. An id the store does not find leaves
    // the kind at customer, and the selection is kept all the same.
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
    // The defaulters filter is not offered for suppliers and passes none of them, so carrying it
    // over would leave an empty list with no tab to explain it.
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
    // The search is trimmed as in visibleRows: one of spaces alone filters nothing, so there is
    // nothing to clear.
    return !search.trimmed().isEmpty() || filter != kFilterAll || sort != PartySort::newest;
}

bool PartyListState::adoptSelection(const std::optional<QString>& previous, const std::optional<QString>& next,
                                    const DemoStore& store)
{
    // The comparison is with what the workspace handed over before, not with selectedId. If it
    // passes "a" twice while the user has since opened "b", "b" stays.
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
