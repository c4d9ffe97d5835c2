/*
 * Checks how the pages of a list become records during a reload. A quick look finds the places of
 * the records in a page, a turn from the shared ListBuild fixes where the page belongs, and the
 * read puts its records into that build. The build joins the pages, so it is also where repeated
 * ids are dropped and where pages that are read early wait. Pages are read in sequence through a
 * helper in most tests and out of order, on one thread, in the last. Records from an earlier read
 * can be passed in, and unchanged ones must then be reused.
 */
#include "state/reload_page.h"

#include "api/api_exception.h"
#include "state/earlier_records.h"
#include "state/json_values.h"

#include "support/gtest_printers.h"
#include "support/platform_doubles.h"
#include "support/zone_scope.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace reload;

// What a list's pages gave, read one after another as a reload reads them: a page the quick look
// takes is built from its places, any other is read the Qt way.
struct ListRead {
    // Filled only when every page was read; after a failure it stays empty, even if earlier pages
    // gave records.
    PageRecords records;
    ListPageInfo last;  // of the last page read
    std::optional<QString> failure;
};

// Turns a failure into text the tables can compare: a service message as it is, a format error
// with the key that was wrong. The pointer must not be null, as rethrowing a null one is
// undefined, so callers test it first.
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        return error.message();
    } catch (const json::FormatError& error) {
        return QStringLiteral("malformed ") + error.key();
    } catch (...) {
        return QStringLiteral("other");
    }
}

// Reads the pages in their order into one build, since a record repeated on a later page can only
// be noticed by what the build already holds. The first failure ends the read. earlier may be
// null, which means there is nothing to reuse.
ListRead readList(ListIndex list, const std::vector<QByteArray>& pages,
                  std::shared_ptr<const EarlierRecords> earlier = nullptr)
{
    auto build = std::make_shared<ListBuild>(100);
    ListRead read;
    for (const QByteArray& body : pages) {
        PageRead page;
        try {
            const PageLook look = lookAtPage(body, list);
            // The look may find a page readable although the fast parser later gives up on one of
            // its values; readPage copes with that itself. The other branch is for pages whose
            // list the look could not place.
            if (look.info.readable) {
                page = readPage(body, look.places, look.info, list, build, earlier, build->handOut(look.info.count));
            } else {
                // The page takes its turn with a count of 0, so turns are still handed out once
                // for each page.
                build->handOut(0);
                // readPageWithQt works directly on the build, so the lock is held around the call.
                // It is taken after handOut, which is called without it.
                const std::lock_guard locked(build->lock);
                page = readPageWithQt(body, list, *build, earlier.get());
            }
        } catch (...) {
            // readPage reports a failure in its result, while the other calls may throw. Storing
            // the exception here brings both to the same check below.
            page.failure = std::current_exception();
        }
        if (page.failure) {
            read.failure = failureText(page.failure);
            return read;
        }
        read.last = page.info;
    }
    // Moves the records out, as the build is done with once every page is in.
    read.records = std::move(build->records);
    return read;
}

// Every record read, in the order of the lists, as "id" with what tells it apart.
QStringList described(const PageRecords& records)
{
    // The suffix tells apart records that share a type or whose ids look alike. A movement is
    // shown by its product's id, so "p1 movement" comes from the record m1.
    QStringList all;
    for (const PartyPtr& party : records.parties)
        all.append(party->id + (party->kind == PartyKind::customer ? " customer" : " supplier"));
    for (const EntryPtr& entry : records.entries)
        all.append(entry->id);
    for (const BillPtr& bill : records.bills)
        all.append(bill->id + (bill->isEstimate ? " estimate" : " bill"));
    for (const ProductPtr& product : records.products)
        all.append(product->id + " product");
    for (const ReminderPtr& reminder : records.reminders)
        all.append(reminder->id + " reminder");
    for (const DefaulterPtr& defaulter : records.defaulters)
        all.append(defaulter->id + " defaulter");
    for (const PaymentPtr& payment : records.payments)
        all.append(payment->id + " payment");
    for (const StockMovement& movement : records.movements)
        all.append(movement.productId + " movement");
    return all;
}

// A successful page of `key` with `records` and what follows the list inside "data".
QByteArray page(const char* key, const char* records, const char* tail = "")
{
    // The records are pasted in as written, so a test can send broken JSON. The tail must start
    // with its own comma: customers with a tail of ,"pagination":{"pages":3} gives a page count
    // beside the list, inside "data".
    return QByteArray(R"({"success":true,"data":{")") + key + R"(":[)" + records + "]" + tail + "}}";
}

TEST(ReloadPage, PagesIntoRecords)
{
    const auto doubles = testing_support::installPlatformDoubles();
    // One list with its pages and what reading them must give. Either records, count and pageCount
    // matter, or failure does.
    struct Case {
        const char* name;
        ListIndex list;
        std::vector<QByteArray> pages;
        QStringList records;
        qsizetype count = 0;  // of the last page
        // Stays 0 for pages that don't say how many there are.
        qint64 pageCount = 0;
        std::optional<QString> failure = std::nullopt;
    };
    // The cases go from whole pages of each list, through repeated and missing ids, to a page the
    // fast parser can't finish, and then to empty and failing ones. In the last case the first
    // page is good, but its record must not be handed over once the second fails.
    const Case cases[] = {
        {"customers, with the page count under data",
         customers,
         {page("customers", R"({"_id":"c1","name":"Asha"},{"_id":"c2"})", R"(,"pagination":{"pages":3})")},
         {"c1 customer", "c2 customer"},
         2,
         3},
        {"suppliers, with the page count on the envelope",
         suppliers,
         {R"({"success":true,"data":{"suppliers":[{"_id":"s1"}]},"pagination":{"totalPages":4}})"},
         {"s1 supplier"},
         1,
         4},
        {"a record again on its page and on the next is held once",
         transactions,
         {page("transactions", R"({"_id":"t1"},{"_id":"t2"},{"_id":"t1"})"),
          page("transactions", R"({"_id":"t2"},{"_id":"t3"})")},
         {"t1", "t2", "t3"},
         2},
        {"records without an id are all kept",
         transactions,
         {page("transactions", R"({"note":"a"},{"note":"b"})")},
         {"", ""},
         2},
        {"bills", billList, {page("bills", R"({"_id":"b1"})")}, {"b1 bill"}, 1},
        {"estimates", estimates, {page("estimates", R"({"_id":"e1"})")}, {"e1 estimate"}, 1},
        {"products", productList, {page("products", R"({"_id":"p1"})")}, {"p1 product"}, 1},
        {"reminders", reminderList, {page("reminders", R"({"_id":"r1"})")}, {"r1 reminder"}, 1},
        {"defaulters", defaulterList, {page("defaulters", R"({"_id":"d1","customer":"c1"})")}, {"d1 defaulter"}, 1},
        {"payments", paymentList, {page("payments", R"({"_id":"y1"})")}, {"y1 payment"}, 1},
        {"stock movements", movementList, {page("movements", R"({"_id":"m1","product":"p1"})")}, {"p1 movement"}, 1},
        // A whole number past 64 bits: only Qt's reader takes it. The record the fast parser read
        // before it is read again, not skipped as seen.
        {"a record only Qt's reader takes",
         transactions,
         {page("transactions", R"({"_id":"t1"},{"_id":"t2","ref":123456789012345678901234567890})",
               R"(,"pagination":{"pages":2})")},
         {"t1", "t2"},
         2,
         2},
        {"absent or null data, or a null list, is an empty page",
         customers,
         {R"({"success":true})", R"({"success":true,"data":null})", R"({"success":true,"data":{"customers":null}})"},
         {},
         0},
        {"a record no reader takes",
         transactions,
         {page("transactions", R"({"_id":"t1"},{"_id":"t2","paid":tru})")},
         {},
         0,
         0,
         QStringLiteral("The server returned an invalid response.")},
        {"an element that is not a record",
         transactions,
         {page("transactions", R"({"_id":"t1"},5)")},
         {},
         0,
         0,
         QStringLiteral("malformed transactions")},
        {"a list of the wrong kind",
         customers,
         {R"({"success":true,"data":{"customers":{}}})"},
         {},
         0,
         0,
         QStringLiteral("malformed customers")},
        {"data of the wrong kind",
         customers,
         {R"({"success":true,"data":[]})"},
         {},
         0,
         0,
         QStringLiteral("malformed data")},
        {"a refusal in the envelope",
         customers,
         {R"({"success":false,"message":"This shop is closed."})"},
         {},
         0,
         0,
         QStringLiteral("This shop is closed.")},
        {"a page cut short",
         customers,
         {R"({"success":true,"data":{"customers":[{"_id":"c1"})"},
         {},
         0,
         0,
         QStringLiteral("The server returned an invalid response.")},
        {"a failure on a later page",
         customers,
         {page("customers", R"({"_id":"c1"})"), R"({"success":false,"message":"Too many requests."})"},
         {},
         0,
         0,
         QStringLiteral("Too many requests.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListRead read = readList(c.list, c.pages);
        EXPECT_EQ(read.failure, c.failure);
        // A failed list gives no records, so there is nothing more to compare.
        if (c.failure)
            continue;
        EXPECT_EQ(described(read.records), c.records);
        EXPECT_TRUE(read.last.readable);
        // The count is what the last page wrote, not what was kept: in the repeated-record case
        // that page sends t2 and t3 and counts 2, though t2 was already held.
        EXPECT_EQ(read.last.count, c.count);
        EXPECT_EQ(read.last.pages, c.pageCount);
    }
}

// A party or entry sent exactly as the last reload read it is that record; one sent otherwise,
// or any once the zone its dates were read under changed, is read anew.
TEST(ReloadPage, ARecordSentAsBeforeIsTheRecordReadThen)
{
    const auto doubles = testing_support::installPlatformDoubles();
    const QByteArray parties = page("customers", R"({"_id":"c1","name":"Asha"},{"_id":"c2","name":"Ravi"})");
    const QByteArray entries = page("transactions",
                                    R"({"_id":"t1","totalAmount":5,"transactionDate":"2026-03-05T10:20:30.000Z"},)"
                                    R"({"_id":"t2","totalAmount":7})");
    // The first reads have no earlier records, so everything here is built new and can serve as
    // the earlier state below.
    const ListRead before = readList(customers, {parties});
    const ListRead entriesBefore = readList(transactions, {entries});
    ASSERT_EQ(before.records.parties.size(), 2);
    ASSERT_EQ(entriesBefore.records.entries.size(), 2);
    // EarlierRecords takes parties and entries together; each test read needs one of them, so the
    // other list is empty.
    const auto earlierParties = std::make_shared<const EarlierRecords>(before.records.parties, QList<EntryPtr>());
    const auto earlierEntries =
        std::make_shared<const EarlierRecords>(QList<PartyPtr>(), entriesBefore.records.entries);

    // c1 is sent as before and c2 with another name, so one page shows both outcomes.
    const ListRead again = readList(
        customers, {page("customers", R"({"_id":"c1","name":"Asha"},{"_id":"c2","name":"Ravi S"})")}, earlierParties);
    ASSERT_EQ(again.records.parties.size(), 2);
    // Compares the pointers, not the fields: a new record with the same values would fail here.
    EXPECT_EQ(again.records.parties[0], before.records.parties[0]);
    EXPECT_NE(again.records.parties[1], before.records.parties[1]);
    EXPECT_EQ(again.records.parties[1]->name, "Ravi S");

    // The same for entries: t1 is unchanged, and t2's total goes from 7 to 8.
    const ListRead entriesAgain =
        readList(transactions,
                 {page("transactions",
                       R"({"_id":"t1","totalAmount":5,"transactionDate":"2026-03-05T10:20:30.000Z"},)"
                       R"({"_id":"t2","totalAmount":8})")},
                 earlierEntries);
    ASSERT_EQ(entriesAgain.records.entries.size(), 2);
    EXPECT_EQ(entriesAgain.records.entries[0], entriesBefore.records.entries[0]);
    EXPECT_NE(entriesAgain.records.entries[1], entriesBefore.records.entries[1]);

    // The zone changes only now, after the earlier entries were read under the first one, and
    // stays changed to the end of the test.
    const testing_support::ZoneScope elsewhere("Asia/Tokyo");
    // The bytes and the earlier records are the same as before, so the zone alone can make t1 a
    // new record. A date kept from the old zone would otherwise be shown with the wrong local
    // time.
    const ListRead otherZone = readList(transactions, {entries}, earlierEntries);
    ASSERT_EQ(otherZone.records.entries.size(), 2);
    EXPECT_NE(otherZone.records.entries[0], entriesBefore.records.entries[0]);
}

// An entry read from a page is compared with the one read before where the page writes it: a
// text in any script or with escapes, a date in another zone's form and a party's id are the same
// when reading them would give the same, and only then.
TEST(ReloadPage, AnEntrySentAsBeforeIsComparedWhereItIsWritten)
{
    const auto doubles = testing_support::installPlatformDoubles();
    // Wraps the members in a record whose id and total are fixed, so the member under test is the
    // only thing that can differ between two reads.
    const auto entryWith = [](const char* members) {
        return QByteArray(R"({"_id":"t1","totalAmount":5,)") + members + "}";
    };
    // before and now are the members sent in the first and the second read, and same tells whether
    // the second must give back the first record. Where the two texts differ but same is true, a
    // comparison of bytes would fail: 10:20:30 in UTC is 15:50:30 at +05:30.
    const struct {
        const char* name;
        const char* before;
        const char* now;
        bool same;
    } cases[] = {
        {"a remark in Devanagari", R"("remark":"चाय पत्ती")", R"("remark":"चाय पत्ती")", true},
        {"another remark in Devanagari", R"("remark":"चाय पत्ती")", R"("remark":"चाय")", false},
        {"a remark with escapes", R"("remark":"tea \"hot\"\n2")", R"("remark":"tea \"hot\"\n2")", true},
        {"the same remark, one letter's case changed", R"("remark":"Tea")", R"("remark":"tea")", false},
        {"the same moment in another zone's form", R"("transactionDate":"2026-03-05T10:20:30.000Z")",
         R"("transactionDate":"2026-03-05T15:50:30+05:30")", true},
        {"another moment", R"("transactionDate":"2026-03-05T10:20:30.000Z")",
         R"("transactionDate":"2026-03-05T10:20:31.000Z")", false},
        {"a local time", R"("transactionDate":"2025-12-27T20:06:00.000")",
         R"("transactionDate":"2025-12-27T20:06:00.000")", true},
        {"another local time", R"("transactionDate":"2025-12-27T20:06:00.000")",
         R"("transactionDate":"2025-12-27T20:07:00.000")", false},
        {"a party's id, and the same id as an object", R"("party":{"partyId":"c1"})",
         R"("party":{"partyId":{"_id":"c1"}})", true},
        {"another party's id", R"("party":{"partyId":"c1"})", R"("party":{"partyId":"c2"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary array lives until the end of the full expression, so page can copy from
        // its constData before it is gone.
        const ListRead before = readList(transactions, {page("transactions", entryWith(c.before).constData())});
        ASSERT_EQ(before.failure, std::nullopt);
        ASSERT_EQ(before.records.entries.size(), 1);
        const auto earlier = std::make_shared<const EarlierRecords>(QList<PartyPtr>(), before.records.entries);
        const ListRead now = readList(transactions, {page("transactions", entryWith(c.now).constData())}, earlier);
        // Must come before the indexing below; a read that failed would have no entries.
        ASSERT_EQ(now.records.entries.size(), 1);
        // Pointer equality again: same is true only where the record from the first read was
        // reused.
        EXPECT_EQ(now.records.entries[0] == before.records.entries[0], c.same);
    }
}

// Ids the last reload read are told apart by their place there, others by their text: a record
// comes once either way, whether or not it changed and wherever the list moved it.
TEST(ReloadPage, ARecordOnTwoPagesIsHeldOnceBesideTheRecordsReadBefore)
{
    const auto doubles = testing_support::installPlatformDoubles();
    // Gives t1, t2 and t3 a place among the earlier records; t0, t4 and t9 in the cases below are
    // new ids.
    const ListRead before = readList(transactions, {page("transactions", R"({"_id":"t1"},{"_id":"t2"},{"_id":"t3"})")});
    ASSERT_EQ(before.records.entries.size(), 3);
    const auto earlier = std::make_shared<const EarlierRecords>(QList<PartyPtr>(), before.records.entries);
    struct Case {
        const char* name;
        std::vector<QByteArray> pages;
        QStringList records;
    };
    // In the first case page one gives t0, t1 and t2 and drops the second t1. Page two then drops
    // t2, although it changed, and t0, keeps t4 and t3 and drops the second t4. The order is that
    // of the first sight of each id, not that of the earlier list.
    const Case cases[] = {
        {"new and earlier ids, each again on the next page",
         {page("transactions", R"({"_id":"t0"},{"_id":"t1"},{"_id":"t2"},{"_id":"t1"})"),
          page("transactions", R"({"_id":"t2","note":"changed"},{"_id":"t4"},{"_id":"t0"},{"_id":"t3"},{"_id":"t4"})")},
         {"t0", "t1", "t2", "t4", "t3"}},
        {"in another order",
         {page("transactions", R"({"_id":"t3"},{"_id":"t1"},{"_id":"t3"},{"_id":"t2"})")},
         {"t3", "t1", "t2"}},
        // The fast parser meets t1 before it gives up on the page: Qt's reader reads t1 all the same.
        {"a page only Qt's reader takes",
         {page("transactions", R"({"_id":"t1"},{"_id":"t9"},{"_id":"t2","ref":123456789012345678901234567890})"),
          page("transactions", R"({"_id":"t1"},{"_id":"t9"},{"_id":"t3"})")},
         {"t1", "t9", "t2", "t3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListRead read = readList(transactions, c.pages, earlier);
        ASSERT_EQ(read.failure, std::nullopt);
        // Only ids and their order are compared here; whether a record was reused is left to the
        // tests above.
        EXPECT_EQ(described(read.records), c.records);
    }
}

// The pages of a list are read side by side, in whatever order their threads get to them: each is
// put in its list once the pages before it are, by the read that puts the last of those in, so the
// list holds its records in the pages' order, each once. A page that fails when another page's
// read puts it in fails the build.
TEST(ReloadPage, PagesReadInAnyOrderArePutInTheirListInTheirOrder)
{
    const auto doubles = testing_support::installPlatformDoubles();
    // readOrder holds indexes into pages, each once, in the order in which the reads run.
    struct Case {
        const char* name;
        std::vector<QByteArray> pages;
        std::vector<int> readOrder;
        QStringList records;
        std::optional<QString> failure = std::nullopt;
    };
    // With the middle page last, page 0 goes in at once and page 2 waits. The read of page 1 then
    // puts in its own t2, drops t1, and puts in page 2, which adds t3 and drops t2.
    const Case cases[] = {
        {"the first page last",
         {page("transactions", R"({"_id":"t1"},{"_id":"t2"})"), page("transactions", R"({"_id":"t2"},{"_id":"t3"})"),
          page("transactions", R"({"_id":"t4"})")},
         {2, 1, 0},
         {"t1", "t2", "t3", "t4"}},
        {"the middle page last",
         {page("transactions", R"({"_id":"t1"})"), page("transactions", R"({"_id":"t2"},{"_id":"t1"})"),
          page("transactions", R"({"_id":"t3"},{"_id":"t2"})")},
         {0, 2, 1},
         {"t1", "t2", "t3"}},
        {"a page only Qt's reader takes, waiting",
         {page("transactions", R"({"_id":"t1"})"),
          page("transactions", R"({"_id":"t2","ref":123456789012345678901234567890})")},
         {1, 0},
         {"t1", "t2"}},
        {"a page no reader takes, waiting",
         {page("transactions", R"({"_id":"t1"})"), page("transactions", R"({"_id":"t2","paid":tru})"),
          page("transactions", R"({"_id":"t3"})")},
         {1, 2, 0},
         {"t1", "t3"},  // the pages after it go on into the list, which fails whole
         QStringLiteral("The server returned an invalid response.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto build = std::make_shared<ListBuild>(100);
        std::vector<PageLook> looks;
        // The turns are handed out in the order of the pages before any page is read. They are
        // what ties a page to its place, so handing them out in reading order would put the
        // records in that order too.
        std::vector<PageTurn> turns;
        for (const QByteArray& body : c.pages) {
            looks.push_back(lookAtPage(body, transactions));
            // Holds even for the pages with a huge number or a broken value: the look finds where
            // the records are without reading what is in them.
            ASSERT_TRUE(looks.back().info.readable);
            turns.push_back(build->handOut(looks.back().info.count));
        }
        for (const int at : c.readOrder) {
            const PageRead read = readPage(c.pages[size_t(at)], looks[size_t(at)].places, looks[size_t(at)].info,
                                           transactions, build, nullptr, turns[size_t(at)]);
            // A page that has to wait can't report a failure in its own read. The broken page is
            // put in by the read of page 0, and its failure goes to the build, not to page 0's
            // result.
            EXPECT_EQ(read.failure, nullptr) << "page " << at << " failed in its own read";
            // Until the last read some page is still missing, so the build can't have counted them
            // all. The last one is left out because it completes the list.
            if (at != c.readOrder.back())
                EXPECT_LT(build->pagesDone, int(c.pages.size())) << "page " << at << " was not the last awaited";
        }
        EXPECT_EQ(build->pagesDone, int(c.pages.size()));
        // A page left waiting here would mean records that were read but never reached the list.
        EXPECT_TRUE(build->waiting.empty());
        // The pointer is tested first because failureText must not be given a null one.
        EXPECT_EQ(build->failure ? std::optional<QString>(failureText(build->failure)) : std::nullopt, c.failure);
        // Looks at the build itself, so records are compared even in the failing case: t1 and t3
        // are there, though a caller such as readList would not hand them over.
        EXPECT_EQ(described(build->records), c.records);
    }
}

}  // namespace
