// The entries newest first with their totals: the order of every entry, an order brought up to a
// list where a few entries came or went, and the store's own, made with each reload.
#include "support/store_fixture.h"

#include "state/entry_order.h"

#include <functional>

namespace state_test {
namespace {

EntryPtr entry(const char* id, const char* at, bool increases, double amount, const char* party = "c1")
{
    return std::make_shared<LedgerEntry>(QDateTime::fromString(QString::fromLatin1(at), Qt::ISODate),
                                         QString::fromLatin1(id), increases, QString(), QString::fromLatin1(party),
                                         amount);
}

QStringList idsOf(const EntryOrder& order)
{
    QStringList ids;
    for (const LedgerEntry* row : order.newestFirst())
        ids.append(row->id);
    return ids;
}

QString rupees(Money sum)
{
    return QString::number(sum.rupees(), 'f', 2);
}

// Newest first; equal times: the greater id as text first ("b2" > "b10"), then the list's order.
TEST(EntryOrder, NewestFirstThenTheGreaterIdThenTheListsOrder)
{
    const QList<EntryPtr> entries{
        entry("a1", "2026-03-09T10:00:00Z", true, 10),
        entry("b2", "2026-03-09T10:00:00Z", false, 20.05),
        entry("z9", "2026-03-01T10:00:00Z", true, 30.10),
        entry("b10", "2026-03-09T10:00:00Z", false, 0.95),
        entry("same", "2026-03-10T04:30:00Z", true, 1),
        entry("same", "2026-03-10T10:00:00+05:30", true, 2),  // the same moment and id: the list's order
        entry("undated", "", true, 5),  // an invalid date after every other
    };
    const auto order = EntryOrder::of(entries);
    EXPECT_EQ(idsOf(*order), (QStringList{"same", "same", "b2", "b10", "a1", "z9", "undated"}));
    EXPECT_EQ(order->newestFirst()[0], entries[4].get());
    EXPECT_EQ(order->newestFirst()[1], entries[5].get());
    // Got: b2 ₹20.05 and b10 ₹0.95. Gave: 10 + 30.10 + 1 + 2 + 5 = ₹48.10.
    EXPECT_EQ(order->totals().gotCount, 2);
    EXPECT_EQ(rupees(order->totals().gotSum), "21.00");
    EXPECT_EQ(order->totals().gaveCount, 5);
    EXPECT_EQ(rupees(order->totals().gaveSum), "48.10");
    EXPECT_TRUE(order->madeFrom(entries));
    QList<EntryPtr> changed = entries;
    changed.removeLast();
    EXPECT_FALSE(order->madeFrom(changed));
}

// A save and the reload after it change a few entries: the order is brought up to date without
// ordering the rest again, with the rows and totals a full order gives. Many changes leave it to
// a full order.
TEST(EntryOrder, AnOrderUpdatedForAFewEntriesIsTheOneMadeInFull)
{
    // Got: e2 ₹20.05. Gave: e3 ₹30.10 and e1 ₹10.25.
    const QList<EntryPtr> start{
        entry("e3", "2026-03-09T10:00:00Z", true, 30.10),
        entry("e2", "2026-03-08T10:00:00Z", false, 20.05),
        entry("e1", "2026-03-07T10:00:00Z", true, 10.25),
    };
    struct Case {
        const char* name;
        std::function<void(QList<EntryPtr>& entries)> change;
        bool updated;
        int gotCount = 0;
        const char* gotSum = "";
        int gaveCount = 0;
        const char* gaveSum = "";
    };
    const QList<Case> cases{
        {"a new entry between two",
         [](QList<EntryPtr>& e) { e.append(entry("e9", "2026-03-08T12:00:00Z", true, 90.45)); }, true, 1, "20.05", 3,
         "130.80"},
        {"a new entry at the same time as another, with a greater id",
         [](QList<EntryPtr>& e) { e.append(entry("e4", "2026-03-09T10:00:00Z", false, 40.30)); }, true, 2, "60.35", 2,
         "40.35"},
        {"new entries at one moment, given in the list's order",
         [](QList<EntryPtr>& e) {
             e.prepend(entry("n1", "2026-03-08T10:00:00Z", false, 1));
             e.append(entry("n3", "2026-03-08T10:00:00Z", false, 2));
         },
         true, 3, "23.05", 2, "40.35"},
        {"an entry gone and one edited",
         [](QList<EntryPtr>& e) {
             e.removeAt(2);
             e[0] = entry("e3", "2026-03-06T10:00:00Z", true, 35.15);
         },
         true, 1, "20.05", 1, "35.15"},
        {"an edit that turns given money into got",
         [](QList<EntryPtr>& e) { e[0] = entry("e3", "2026-03-09T10:00:00Z", false, 30.10); }, true, 2, "50.15", 1,
         "10.25"},
        {"nothing changed", [](QList<EntryPtr>&) {}, true, 1, "20.05", 2, "40.35"},
        {"every entry gone", [](QList<EntryPtr>& e) { e.clear(); }, true, 0, "0.00", 0, "0.00"},
        {"many entries",
         [](QList<EntryPtr>& e) {
             for (int i = 0; i < 70; ++i)
                 e.append(entry(qPrintable(QStringLiteral("m%1").arg(i)), "2026-03-01T10:00:00Z", true, 1));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = EntryOrder::of(start);
        QList<EntryPtr> now = start;
        c.change(now);
        const std::shared_ptr<const EntryOrder> updated = EntryOrder::updated(*before, now);
        ASSERT_EQ(updated != nullptr, c.updated);
        const auto full = EntryOrder::of(now);
        const auto following = EntryOrder::following(before, now);
        EXPECT_EQ(following->newestFirst(), full->newestFirst());
        EXPECT_TRUE(following->madeFrom(now));
        if (!updated)
            continue;
        EXPECT_EQ(updated->newestFirst(), full->newestFirst());
        EXPECT_TRUE(updated->madeFrom(now));
        EXPECT_EQ(updated->totals().gotCount, c.gotCount);
        EXPECT_EQ(rupees(updated->totals().gotSum), c.gotSum);
        EXPECT_EQ(updated->totals().gaveCount, c.gaveCount);
        EXPECT_EQ(rupees(updated->totals().gaveSum), c.gaveSum);
        EXPECT_TRUE(updated->totals() == full->totals());
    }
}

using StoreEntryOrder = StoreTest;

QJsonObject entryJson(const char* id, const char* type, double amount, const char* at)
{
    return QJsonObject{{"_id", id},
                       {"party", obj(R"({"partyId": "c1"})")},
                       {"type", type},
                       {"totalAmount", amount},
                       {"transactionDate", at}};
}

// Each reload orders the store's entries aside; the next one brings that order up to date. An
// order is the store's only while the store holds the very list it was made from.
TEST_F(StoreEntryOrder, EachReloadOrdersTheEntriesAndOnlyAnOrderOfTheListHeldCounts)
{
    QJsonArray entries{entryJson("t1", "debit", 50, "2026-03-01T10:00:00Z"),
                       entryJson("t2", "credit", 30, "2026-03-02T10:00:00Z")};
    serveMember("/transactions", "transactions", &entries);
    runSync(store->refresh());
    const std::shared_ptr<const EntryOrder> first = store->entryOrderIfMade();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->madeFrom(store->entries()));
    EXPECT_EQ(idsOf(*first), (QStringList{"t2", "t1"}));
    EXPECT_EQ(first->totals().gotCount, 1);
    EXPECT_EQ(first->totals().gaveCount, 1);

    entries.append(entryJson("t3", "credit", 20, "2026-03-03T10:00:00Z"));
    runSync(store->refresh());
    const std::shared_ptr<const EntryOrder> second = store->entryOrderIfMade();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(idsOf(*second), (QStringList{"t3", "t2", "t1"}));
    EXPECT_EQ(store->entryOrder(), second);

    // An order of another list is not taken; one of the list held is, in place of the one held.
    store->keepEntryOrder(first);
    EXPECT_EQ(store->entryOrderIfMade(), second);
    const std::shared_ptr<const EntryOrder> again = EntryOrder::of(store->entries());
    store->keepEntryOrder(again);
    EXPECT_EQ(store->entryOrderIfMade(), again);

    store->clear();
    EXPECT_EQ(store->entryOrderIfMade(), nullptr);
    ASSERT_NE(store->entryOrder(), nullptr);
    EXPECT_TRUE(store->entryOrder()->newestFirst().isEmpty());
}

}  // namespace
}  // namespace state_test
