// A saved entry put in place of its old and new ids in a large shop's list, made in parts side by
// side: the same list as one pass makes, in the list's order, wherever the ids fall; and, given the
// list's order, the order a full ordering of the new list gives.
#include "state/saved_in_place.h"
#include "support/record_ids.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using testing_support::idsOf;

TEST(SavedInPlace, TheSavedEntryTakesThePlaceOfBothItsIdsInOrderWhateverThePartsAre)
{
    const QStringList ten{"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"};
    // What is read: the old id, the new id, and the list made.
    const std::vector<std::tuple<const char*, QString, QString, QStringList>> cases{
        {"neither id in the list", "local-1", "r-1", ten + QStringList{"saved"}},
        {"the old id at a part's start", "e3", "r-1", {"e0", "e1", "e2", "e4", "e5", "e6", "e7", "e8", "e9", "saved"}},
        {"both ids, first and last", "e0", "e9", {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "saved"}},
    };
    for (const auto& [name, oldId, newId, expected] : cases) {
        for (const qsizetype perPart : {qsizetype(3), qsizetype(1000)}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(perPart) + " entries a part");
            QList<EntryPtr> list;
            for (qsizetype i = 0; i < ten.size(); ++i)
                list.append(std::make_shared<LedgerEntry>(QDateTime(QDate(2026, 1, 2 + int(i % 4)), QTime(9, 0)),
                                                          ten[i], i % 3 == 0, QString(), QStringLiteral("p1"),
                                                          10.25 * double(i + 1)));
            auto saved = std::make_shared<LedgerEntry>(*list[0]);
            saved->id = QStringLiteral("saved");
            saved->date = QDateTime(QDate(2026, 1, 3), QTime(9, 0));  // among the others, not first
            const EntriesWithSaved next = entriesWithSaved(list, oldId, newId, saved, EntryOrder::of(list), perPart);
            EXPECT_EQ(idsOf(next.entries), expected);
            EXPECT_EQ(next.entries.last(), saved);
            EXPECT_EQ(idsOf(list), ten) << "the list it was made from is left as it was";

            ASSERT_TRUE(next.order);
            const auto full = EntryOrder::of(next.entries);
            EXPECT_TRUE(next.order->madeFrom(next.entries));
            EXPECT_EQ(next.order->newestFirst(), full->newestFirst());
            EXPECT_TRUE(next.order->totals() == full->totals());

            EXPECT_FALSE(entriesWithSaved(list, oldId, newId, saved, nullptr, perPart).order);
            EXPECT_FALSE(entriesWithSaved(list, oldId, newId, saved, EntryOrder::of(next.entries), perPart).order)
                << "an order of another list is not brought up to this one";
        }
    }
}

}  // namespace
