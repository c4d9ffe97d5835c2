#include "features/parties/party_list_model.h"

#include "features/common/party_balances.h"
#include "features/parties/ledger_walk.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/tokens/format.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace parties {
namespace {

QString asciiDigits(const QString& text)
{
    QString digits;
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

QString kindPlural(PartyKind kind)
{
    return kind == PartyKind::customer ? trKey(QStringLiteral("customers")) : trKey(QStringLiteral("suppliers"));
}

QList<PartyRow> partyRows(const DemoStore& store)
{
    const QHash<QString, double> balances = partyBalances(store);

    // The newest date of each party's entries in the merged ledger.
    QHash<QString, QDateTime> newest;
    const auto note = [&newest](const QString& partyId, const QDateTime& date) {
        auto it = newest.find(partyId);
        if (it == newest.end())
            newest.insert(partyId, date);
        else if (date > *it)
            *it = date;
    };
    walkLedger(
        store, [&](const LedgerEntry& entry) { note(entry.partyId, entry.date); },
        [&](const DemoPayment& payment) { note(payment.partyId, payment.date); });
    QSet<QString> defaulters;
    for (const DefaulterPtr& report : store.defaulters()) {
        if (report->status == QLatin1String("Active"))
            defaulters.insert(report->partyId);
    }

    QList<PartyRow> rows;
    rows.reserve(store.parties().size());
    for (const PartyPtr& party : store.parties()) {
        PartyRow row;
        row.party = party;
        row.balance = balances.value(party->id);
        const auto last = newest.constFind(party->id);
        if (last != newest.constEnd())
            row.lastActivity = *last;
        row.status = statusFor(row.balance, last != newest.constEnd());
        row.defaulter = defaulters.contains(party->id);
        row.nameKey = party->name.toLower();
        row.emailKey = party->email.toLower();
        row.phoneDigits = asciiDigits(party->phone);
        rows.append(std::move(row));
    }
    return rows;
}

QList<PartyRow> visibleRows(const QList<PartyRow>& rows, const PartyQuery& query)
{
    const QString needle = query.search.trimmed().toLower();
    const QString digits = asciiDigits(needle);
    QList<PartyRow> shown;
    for (const PartyRow& row : rows) {
        if (row.party->kind != query.kind || !passesFilter(row, query.filter))
            continue;
        if (!needle.isEmpty()) {
            const bool match = row.nameKey.contains(needle) || row.emailKey.contains(needle)
                || (!digits.isEmpty() && row.phoneDigits.contains(digits));
            if (!match)
                continue;
        }
        shown.append(row);
    }
    switch (query.sort) {
    case PartySort::newest:
        std::stable_sort(shown.begin(), shown.end(), [](const PartyRow& a, const PartyRow& b) {
            if (a.party->createdAt != b.party->createdAt)
                return a.party->createdAt > b.party->createdAt;
            return a.nameKey < b.nameKey;
        });
        break;
    case PartySort::name:
        std::stable_sort(shown.begin(), shown.end(),
                         [](const PartyRow& a, const PartyRow& b) { return a.nameKey < b.nameKey; });
        break;
    case PartySort::highest:
    case PartySort::lowest: {
        const bool largestFirst = query.sort == PartySort::highest;
        std::stable_sort(shown.begin(), shown.end(), [largestFirst](const PartyRow& a, const PartyRow& b) {
            return balanceBefore(a.balance, b.balance, largestFirst);
        });
        break;
    }
    }
    return shown;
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
