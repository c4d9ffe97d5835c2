#pragma once

#include "i18n/ui_text.h"
#include "state/party_facts.h"
#include "state/party_store.h"
#include "state/records.h"
#include "ui/tokens/badge_tone.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class DemoStore;

// What the party list shows and counts, computed from the store without widgets. The store's
// lists are indexed once per change (partyRows); a keystroke only filters and sorts those rows.
namespace parties {

enum class PartySort { newest, name, highest, lowest };
inline constexpr std::array<PartySort, 4> kPartySorts{PartySort::newest, PartySort::name, PartySort::highest,
                                                      PartySort::lowest};
UiText partySortLabel(PartySort sort);

// The balance filters by position: 0 all, 1 balance above 0, 2 below 0, 3 exactly 0, 4 customers
// with an active defaulter report (offered for customers only).
inline constexpr int kFilterAll = 0;
inline constexpr int kFilterPositive = 1;
inline constexpr int kFilterNegative = 2;
inline constexpr int kFilterSettled = 3;
inline constexpr int kFilterDefaulters = 4;
QList<int> filtersFor(PartyKind kind);
UiText filterLabel(PartyKind kind, int filter);

// The status badge of a party, by its kind.
UiText statusLabel(PartyKind kind, PartyStatus status);
BadgeTone statusTone(PartyStatus status);

// The amount a balance shows: its magnitude, 0 for exactly 0.
double shownBalance(double balance);

// One party as the list shows it: everything derived from the store, and the search and sort keys.
// The keys stay with the store's party facts the row holds on to, so a row copies no text.
struct PartyRow {
    PartyPtr party;
    double balance = 0;
    PartyStatus status = PartyStatus::fresh;
    bool defaulter = false;  // has an active defaulter report
    QDateTime lastActivity;  // the newest entry's date; invalid without entries
    qint64 createdOrder = 0;  // orders as the party's createdAt does
    std::shared_ptr<const PartyFacts> facts;
    const PartyFacts::Facts* keys = nullptr;  // in `facts`; none: empty keys

    const QString& nameKey() const;  // lower-cased
    const QString& emailKey() const;  // lower-cased
    const QString& phoneDigits() const;
};

// Every party of the store, in the store's order, from one pass over its entries, completed
// payments and defaulter reports. The figures agree with DemoStore::balanceFor and PartyStore.
QList<PartyRow> partyRows(const DemoStore& store);

// What partyRows reads of the store, held by value, so that the rows can be made on a worker.
struct PartyRowsSource {
    QList<PartyPtr> parties;
    std::shared_ptr<const PartyFacts> facts;  // none: made where the rows are made
    QList<EntryPtr> entries;
    QList<PaymentPtr> payments;
    QList<DefaulterPtr> defaulters;

    static PartyRowsSource of(const DemoStore& store);
};
QList<PartyRow> partyRows(const PartyRowsSource& source);

struct PartyQuery {
    PartyKind kind = PartyKind::customer;
    int filter = kFilterAll;
    PartySort sort = PartySort::newest;
    QString search;

    bool operator==(const PartyQuery&) const = default;
};

// The rows of the kind that pass the filter and the search, in the chosen order.
QList<PartyRow> visibleRows(const QList<PartyRow>& rows, const PartyQuery& query);

// The four key figures over every party of the kind, whatever the search, filter and sort.
struct PartyKpis {
    int total = 0;
    Money positive;  // the sum of balances above 0
    Money negative;  // the sum of the magnitudes of balances below 0
    int settled = 0;  // balance exactly 0
};
PartyKpis partyKpis(const QList<PartyRow>& rows, PartyKind kind);
// The number of parties of each kind (the Ledger's switch shows them).
int countOf(const QList<PartyRow>& rows, PartyKind kind);

// formatDate of the newest entry, or "No activity".
UiText lastActivityText(const PartyRow& row);

// The screen's choices: kind, filter, sort, search and the party whose ledger is open. The
// widgets show it; every rule about how it changes lives here.
struct PartyListState {
    std::optional<PartyKind> fixedKind;  // the Customers and Suppliers sections fix it
    PartyKind kind = PartyKind::customer;
    std::optional<QString> selectedId;
    int filter = kFilterAll;
    PartySort sort = PartySort::newest;
    QString search;

    // The kind given, else the kind of the selected party, else customer; the selection as given.
    static PartyListState start(std::optional<PartyKind> kind, const std::optional<QString>& selectedPartyId,
                                const DemoStore& store);

    // The Ledger's switch: another kind starts from "All" with an empty search; the sort stays.
    void switchKind(PartyKind next);
    // Empty search, "All", newest first; the kind stays.
    void resetFilters();
    bool canClearFilters() const;
    // The workspace hands over its selection again. A new one that is set is adopted (with its
    // party's kind in the Ledger); an unchanged or removed one leaves the user's choice alone.
    // True when the state changed.
    bool adoptSelection(const std::optional<QString>& previous, const std::optional<QString>& next,
                        const DemoStore& store);

    PartyQuery query() const { return {kind, filter, sort, search}; }
};

}  // namespace parties
