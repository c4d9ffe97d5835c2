// The party list's rules without widgets: search, balance filters, key figures, sorting, the
// index over the store and the screen's choices.
#include "features/parties/party_list_model.h"

#include "parties_fixture.h"

#include <cmath>
#include <limits>

namespace parties_test {
namespace {

using namespace parties;

QStringList ids(const QList<PartyRow>& rows)
{
    QStringList out;
    for (const PartyRow& row : rows)
        out.append(row.party->id);
    return out;
}

class PartyListModel : public ShopTest {
protected:
    QStringList shown(PartyQuery query) const { return ids(visibleRows(partyRows(*store), query)); }
};

TEST_F(PartyListModel, TheIndexAgreesWithTheStoreRulesForEveryParty)
{
    const QList<PartyRow> rows = partyRows(*store);
    ASSERT_EQ(rows.size(), store->parties().size());
    for (const PartyRow& row : rows) {
        SCOPED_TRACE(row.party->id.toStdString());
        EXPECT_EQ(row.balance, store->balanceFor(row.party->id));
        EXPECT_EQ(row.status, PartyStore::statusOf(*store, *row.party));
        const QList<EntryPtr> entries = PartyStore::entriesOf(*store, row.party->id);
        EXPECT_EQ(row.lastActivity, entries.isEmpty() ? QDateTime() : entries.first()->date);
        EXPECT_EQ(row.defaulter, PartyStore::activeDefaulterOf(*store, row.party->id) != nullptr);
    }
    // The cases the shop was made for.
    const auto rowOf = [&](const char* id) {
        return *std::find_if(rows.begin(), rows.end(),
                             [id](const PartyRow& r) { return r.party->id == QLatin1String(id); });
    };
    EXPECT_EQ(lastActivityText(rowOf("c2")).shown(), QStringLiteral("10/03/2026"))
        << "a completed payment without an entry counts";
    EXPECT_EQ(lastActivityText(rowOf("c5")).shown(), QStringLiteral("10/02/2026"))
        << "a payment with its own entry counts once";
    EXPECT_EQ(lastActivityText(rowOf("c1")).shown(), QStringLiteral("No activity"))
        << "a failed payment is no activity";
    EXPECT_EQ(rowOf("c3").status, PartyStatus::settled) << "back to 0 after entries";
    EXPECT_EQ(rowOf("c6").status, PartyStatus::fresh);

    // A customer and a supplier with one id: both rows show the figures of the one the store
    // finds, the customer.
    serveShop();
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c7", "name": "First", "balance": 10})")}});
    serveList("/suppliers", "suppliers", {QJsonArray{obj(R"({"_id": "c7", "name": "Second", "balance": 20})")}});
    runSync(store->refresh());
    const QList<PartyRow> twins = partyRows(*store);
    ASSERT_EQ(twins.size(), 2);
    EXPECT_EQ(twins[0].balance, 10);
    EXPECT_EQ(twins[1].balance, 10);
    EXPECT_EQ(twins[1].balance, store->balanceFor(QStringLiteral("c7")));
}

TEST_F(PartyListModel, SearchMatchesNamesEmailsAndPhoneDigits)
{
    struct Case {
        PartyKind kind;
        const char* search;
        QStringList expected;
    };
    const Case cases[] = {
        {PartyKind::customer, "", {"c6", "c3", "c1", "c2", "c5", "c4"}},
        {PartyKind::customer, "   ", {"c6", "c3", "c1", "c2", "c5", "c4"}},
        // Digits against phones written with "+", blanks, dashes and brackets.
        {PartyKind::customer, "98765", {"c1"}},
        {PartyKind::customer, "9876543210", {"c1"}},
        {PartyKind::customer, "(990) 001", {"c2"}},
        // Letters and digits: the name, and every phone holding the digits.
        {PartyKind::customer, "abc12", {"c2", "c5", "c4"}},
        {PartyKind::supplier, "abc12", {"s2"}},
        {PartyKind::customer, "ASHA@", {"c1"}},
        {PartyKind::customer, "  meena ", {"c5"}},
        {PartyKind::customer, "रमेश", {"c3"}},
        // No digits: phones are not searched.
        {PartyKind::customer, "+", {}},
        {PartyKind::customer, "zzz", {}},
    };
    for (const Case& c : cases) {
        PartyQuery query;
        query.kind = c.kind;
        query.search = QString::fromUtf8(c.search);
        EXPECT_EQ(shown(query), c.expected) << c.search;
    }
}

// The store's facts follow every reload: after one that renamed a party, added one in front
// and dropped another, every row shows its party's own keys and figures.
TEST_F(PartyListModel, RowsFollowAReloadThatMovedThePartiesAround)
{
    const QList<PartyRow> before = partyRows(*store);
    QJsonArray customers;
    customers.append(obj(R"({"_id": "c0", "name": "New Front", "phone": "9000000000"})"));
    for (const PartyRow& row : before) {
        if (row.party->kind != PartyKind::customer || row.party->id == QLatin1String("c3"))
            continue;
        QJsonObject party{{"_id", row.party->id},
                          {"name", row.party->name},
                          {"phone", row.party->phone},
                          {"email", row.party->email}};
        if (row.party->id == QLatin1String("c1"))
            party.insert("name", "Bharat Traders");
        customers.append(party);
    }
    serveList("/customers", "customers", {customers});
    runSync(store->refresh());

    const QList<PartyRow> rows = partyRows(*store);
    ASSERT_EQ(rows.size(), store->parties().size());
    for (const PartyRow& row : rows) {
        SCOPED_TRACE(row.party->id.toStdString());
        EXPECT_EQ(row.nameKey(), row.party->name.toLower());
        EXPECT_EQ(row.balance, store->balanceFor(row.party->id));
    }
    PartyQuery query;
    query.search = QStringLiteral("bharat");
    EXPECT_EQ(ids(visibleRows(rows, query)), QStringList{"c1"});
    query.search = QStringLiteral("asha stores");
    EXPECT_TRUE(visibleRows(rows, query).isEmpty());
    query.search = QStringLiteral("9000000000");
    EXPECT_EQ(ids(visibleRows(rows, query)), QStringList{"c0"});
}

TEST_F(PartyListModel, BalanceFiltersAndDefaultersByKind)
{
    struct Case {
        PartyKind kind;
        int filter;
        QStringList expected;
    };
    const Case cases[] = {
        {PartyKind::customer, kFilterPositive, {"c1", "c5", "c4"}},
        {PartyKind::customer, kFilterNegative, {"c2"}},  // -0.01
        {PartyKind::customer, kFilterSettled, {"c6", "c3"}},
        // Only an active report; c1's settled one does not count.
        {PartyKind::customer, kFilterDefaulters, {"c5"}},
        {PartyKind::supplier, kFilterPositive, {"s2"}},
        {PartyKind::supplier, kFilterNegative, {"s1"}},
        {PartyKind::supplier, kFilterSettled, {}},
    };
    for (const Case& c : cases) {
        PartyQuery query;
        query.kind = c.kind;
        query.filter = c.filter;
        EXPECT_EQ(shown(query), c.expected) << int(c.kind) << " filter " << c.filter;
    }
    EXPECT_EQ(filtersFor(PartyKind::customer).size(), 5);
    EXPECT_EQ(filtersFor(PartyKind::supplier).size(), 4) << "no Defaulters for suppliers";
    EXPECT_EQ(filterLabel(PartyKind::customer, kFilterPositive).source(), QStringLiteral("To receive"));
    EXPECT_EQ(filterLabel(PartyKind::supplier, kFilterPositive).source(), QStringLiteral("Payable"));
    EXPECT_EQ(filterLabel(PartyKind::supplier, kFilterNegative).source(), QStringLiteral("To receive"));

    // A supplier never passes Defaulters, even with an active report under its id.
    serveShop();
    serveList("/defaulters", "defaulters",
              {QJsonArray{obj(R"({"_id": "d3", "customer": "s1", "status": "active", "dueAmount": 1})")}});
    runSync(store->refresh());
    PartyQuery query;
    query.kind = PartyKind::supplier;
    query.filter = kFilterDefaulters;
    EXPECT_TRUE(shown(query).isEmpty());
}

TEST_F(PartyListModel, ABalanceThatIsNoNumberPassesNoBalanceFilterAndSortsLast)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QList<PartyRow> rows;
    for (double balance : {-0.01, 0.0, nan, 5.0, -3.0}) {
        PartyRow row;
        row.party = std::make_shared<Party>(PartyKind::customer);
        row.party->id = QString::number(rows.size());
        row.balance = balance;
        rows.append(row);
    }
    const auto filtered = [&](int filter) {
        PartyQuery query;
        query.filter = filter;
        query.sort = PartySort::lowest;
        return ids(visibleRows(rows, query));
    };
    EXPECT_EQ(filtered(kFilterPositive), QStringList({"3"}));
    EXPECT_EQ(filtered(kFilterNegative), QStringList({"4", "0"}));
    EXPECT_EQ(filtered(kFilterSettled), QStringList({"1"}));
    EXPECT_EQ(filtered(kFilterAll).last(), QStringLiteral("2"));

    const PartyKpis kpis = partyKpis(rows, PartyKind::customer);
    EXPECT_EQ(kpis.total, 5);
    EXPECT_DOUBLE_EQ(kpis.positive.rupees(), 5);
    EXPECT_DOUBLE_EQ(kpis.negative.rupees(), 3.01);
    EXPECT_EQ(kpis.settled, 1);
}

TEST_F(PartyListModel, KeyFiguresCountEveryPartyOfTheKindWhateverTheQuery)
{
    const QList<PartyRow> rows = partyRows(*store);
    const PartyKpis customers = partyKpis(rows, PartyKind::customer);
    EXPECT_EQ(customers.total, 6);
    EXPECT_DOUBLE_EQ(customers.positive.rupees(), 1775);
    // c2's advance of a paisa and its payment of 50 without an entry of its own.
    EXPECT_DOUBLE_EQ(customers.negative.rupees(), 50.01);
    EXPECT_EQ(customers.settled, 2) << "a new party counts as settled";
    const PartyKpis suppliers = partyKpis(rows, PartyKind::supplier);
    EXPECT_EQ(suppliers.total, 2);
    EXPECT_DOUBLE_EQ(suppliers.positive.rupees(), 250);
    EXPECT_DOUBLE_EQ(suppliers.negative.rupees(), 500);
    EXPECT_EQ(suppliers.settled, 0);
    // The figures take no query at all: the same rows give the same figures under any filter.
    EXPECT_EQ(countOf(rows, PartyKind::customer), 6);
}

TEST_F(PartyListModel, EverySortAndTiesOnlyUnderNewest)
{
    const auto sorted = [&](PartySort sort) {
        PartyQuery query;
        query.sort = sort;
        return shown(query);
    };
    // Newest: c1 and c2 were created at the same moment, so the name decides.
    EXPECT_EQ(sorted(PartySort::newest), QStringList({"c6", "c3", "c1", "c2", "c5", "c4"}));
    // By code point: Latin before Devanagari, case ignored.
    EXPECT_EQ(sorted(PartySort::name), QStringList({"c1", "c5", "c6", "c2", "c4", "c3"}));
    // c3 and c6 are both at 0; their order among themselves is not fixed.
    const QStringList highest = sorted(PartySort::highest);
    EXPECT_EQ(highest.mid(0, 3), QStringList({"c1", "c5", "c4"}));
    EXPECT_EQ(highest.last(), QStringLiteral("c2"));
    const QStringList lowest = sorted(PartySort::lowest);
    EXPECT_EQ(lowest.first(), QStringLiteral("c2"));
    EXPECT_EQ(lowest.mid(3), QStringList({"c4", "c5", "c1"}));
}

TEST_F(PartyListModel, TheLedgerSwitchResetsFilterAndSearchButKeepsTheSort)
{
    PartyListState state = PartyListState::start(std::nullopt, std::nullopt, *store);
    EXPECT_EQ(state.kind, PartyKind::customer);
    state.search = QStringLiteral("asha");
    state.filter = kFilterDefaulters;
    state.sort = PartySort::highest;
    EXPECT_TRUE(state.canClearFilters());
    state.switchKind(PartyKind::supplier);
    EXPECT_EQ(state.kind, PartyKind::supplier);
    EXPECT_EQ(state.filter, kFilterAll);
    EXPECT_TRUE(state.search.isEmpty());
    EXPECT_EQ(state.sort, PartySort::highest);

    state.resetFilters();
    EXPECT_EQ(state.sort, PartySort::newest);
    EXPECT_EQ(state.kind, PartyKind::supplier) << "clearing keeps the kind";
    state.search = QStringLiteral("   ");
    EXPECT_FALSE(state.canClearFilters()) << "blanks are no search";
}

TEST_F(PartyListModel, ASelectionIsAdoptedWhenNewAndIgnoredWhenUnchangedOrRemoved)
{
    // The Ledger starts on the selected party's kind.
    PartyListState ledger = PartyListState::start(std::nullopt, QStringLiteral("s1"), *store);
    EXPECT_EQ(ledger.kind, PartyKind::supplier);
    EXPECT_EQ(ledger.selectedId, QStringLiteral("s1"));

    ledger.selectedId.reset();  // the user went back to the list
    EXPECT_FALSE(ledger.adoptSelection(QStringLiteral("s1"), QStringLiteral("s1"), *store)) << "unchanged";
    EXPECT_FALSE(ledger.selectedId.has_value());
    EXPECT_FALSE(ledger.adoptSelection(QStringLiteral("s1"), std::nullopt, *store)) << "removed";
    EXPECT_FALSE(ledger.selectedId.has_value());

    ledger.filter = kFilterDefaulters;
    EXPECT_TRUE(ledger.adoptSelection(QStringLiteral("s1"), QStringLiteral("c5"), *store));
    EXPECT_EQ(ledger.selectedId, QStringLiteral("c5"));
    EXPECT_EQ(ledger.kind, PartyKind::customer);
    EXPECT_TRUE(ledger.adoptSelection(QStringLiteral("c5"), QStringLiteral("s2"), *store));
    EXPECT_EQ(ledger.kind, PartyKind::supplier);
    // The filter stays: with Defaulters kept, the supplier list is empty and can be cleared.
    EXPECT_EQ(ledger.filter, kFilterDefaulters);
    EXPECT_TRUE(visibleRows(partyRows(*store), ledger.query()).isEmpty());
    EXPECT_TRUE(ledger.canClearFilters());

    // An id the store does not know is still taken; the kind stays.
    EXPECT_TRUE(ledger.adoptSelection(QStringLiteral("s2"), QStringLiteral("gone"), *store));
    EXPECT_EQ(ledger.selectedId, QStringLiteral("gone"));
    EXPECT_EQ(ledger.kind, PartyKind::supplier);

    // A fixed kind never moves.
    PartyListState customers = PartyListState::start(PartyKind::customer, std::nullopt, *store);
    EXPECT_TRUE(customers.adoptSelection(std::nullopt, QStringLiteral("s1"), *store));
    EXPECT_EQ(customers.kind, PartyKind::customer);
}

}  // namespace
}  // namespace parties_test
