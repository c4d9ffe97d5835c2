/*
 * Drives DemoStore::refresh against the fake service and checks what the store holds, reports and
 * requests afterwards. A reload asks for the lists, the profile and the categories side by side
 * and swaps the new content in as a whole; a failure leaves the previous content in place, while a
 * 403 on a list or on the categories lets the reload go on. Where the order of answers matters, a
 * test starts refresh, keeps one answer back with a FakeHold or a hanging route, waits for the
 * state it needs, lets the answer go and only then runs the reload to its end.
 */
#include "support/store_fixture.h"
#include "support/zone_scope.h"

#include "state/record_view.h"
#include "state/records.h"
#include "support/fake_hold.h"

namespace state_test {
namespace {

using StoreRefresh = StoreTest;
using testing_support::FakeHold;
using testing_support::spinUntil;

TEST_F(StoreRefresh, ReadsEveryListTheProfileAndTheCategories)
{
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Asha", "openingBalance": 100})")}});
    serveList("/suppliers", "suppliers", {QJsonArray{obj(R"({"_id": "s1", "name": "Ravi Traders"})")}});
    serveList("/transactions", "transactions",
              {QJsonArray{obj(R"({"_id": "t1", "party": {"partyId": "c1"}, "type": "debit", "totalAmount": 50})"),
                          obj(R"({"_id": "t2", "party": {"partyId": "c1"}, "type": "credit", "totalAmount": 30})")}});
    serveList("/bills", "bills", {QJsonArray{obj(R"({"_id": "b1", "billNumber": "MN-1"})")}});
    serveList("/estimates", "estimates", {QJsonArray{obj(R"({"_id": "e1", "estimateNumber": "EST-1"})")}});
    serveList("/products", "products",
              {QJsonArray{obj(R"({"_id": "p1", "name": "Rice", "category": "Grains", "price": 50, "stock": 4,
                               "sku": "R-1"})")}});
    serveList("/reminders", "reminders", {QJsonArray{obj(R"({"_id": "r1", "party": {"partyId": "c1"}})")}});
    serveList("/defaulters", "defaulters",
              {QJsonArray{obj(R"({"_id": "d1", "customer": "c1", "evidence": ["a.pdf"], "status": "active"})")}});
    serveList("/payments", "payments", {QJsonArray{obj(R"({"_id": "pay1", "status": "completed"})")}});
    serveList(
        "/products/stock-report", "movements",
        {QJsonArray{obj(R"({"product": "p1", "quantity": 3, "type": "out", "createdAt": "2026-01-01T10:00:00"})"),
                    obj(R"({"product": "p1", "quantity": 7, "type": "in", "createdAt": "2026-01-03T10:00:00"})")}});
    // Each odd field here has its check below: the null business phone makes the store fall back
    // to the user's, the GSTIN stays empty because "enabled" is false although a number is given,
    // and the address is one line joined from the parts with commas.
    serve("GET", "/profile", FakeResponse::ok(obj(R"({
        "business": {"businessName": "Asha Stores", "phone": null, "gst": {"enabled": false, "gstin": "27AAA"},
                     "address": {"line1": "Main Road", "city": "Pune", "state": "Maharashtra"},
                     "termsAndConditions": "No returns"},
        "user": {"name": "Asha Patil", "email": "asha@example.com", "phone": "9876543210"}})")));
    serve("GET", "/products/categories", FakeResponse::ok(obj(R"({"categories": [
        {"name": "Grains", "nameHi": "अनाज"}, {"name": "Dairy", "nameHi": "डेयरी", "nameMr": "दुग्ध"}]})")));
    // Set up after the fixture's own hydrate call, so the count of 1 below is the reload's alone.
    QSignalSpy productMeta(&ProductMeta::instance(), &ProductMeta::changed);

    runSync(store->refresh());

    ASSERT_EQ(store->parties().size(), 2);
    // Parties are one list built from two: customers first, then suppliers. Bills and estimates
    // are joined the same way, which is why the estimate is at index 1 below.
    EXPECT_EQ(store->parties()[0]->kind, PartyKind::customer);
    EXPECT_EQ(store->parties()[1]->kind, PartyKind::supplier);
    EXPECT_EQ(store->entries().size(), 2);
    ASSERT_EQ(store->bills().size(), 2);
    EXPECT_FALSE(store->bills()[0]->isEstimate);
    EXPECT_EQ(store->bills()[1]->number, "EST-1");
    EXPECT_EQ(store->products().size(), 1);
    EXPECT_EQ(ProductMeta::instance().of("p1").sku, "R-1");
    EXPECT_EQ(productMeta.count(), 1);
    EXPECT_EQ(DefaulterMeta::instance().of("d1").evidence, QStringList{"a.pdf"});
    EXPECT_EQ(store->reminders().size(), 1);
    EXPECT_EQ(store->defaulters().size(), 1);
    EXPECT_EQ(store->payments().size(), 1);
    EXPECT_EQ(store->categories(), QStringList({"Grains", "Dairy"}));
    EXPECT_EQ(I18n::instance().dynamicNames()["hi"]["Dairy"], QString::fromUtf8("डेयरी"));
    // "Grains" came without "nameMr": the lookup gives an empty text, not the name in another
    // language.
    EXPECT_EQ(I18n::instance().dynamicNames()["mr"]["Grains"], "");

    EXPECT_EQ(store->businessName(), "Asha Stores");
    EXPECT_EQ(store->ownerName(), "Asha Patil");
    EXPECT_EQ(store->phone(), "9876543210");
    EXPECT_EQ(store->email(), "asha@example.com");
    EXPECT_EQ(store->gstin(), "");
    EXPECT_EQ(store->state(), "Maharashtra");
    EXPECT_EQ(store->address(), "Main Road, Pune, Maharashtra");
    EXPECT_EQ(store->termsAndConditions(), "No returns");

    EXPECT_FALSE(store->loading());
    EXPECT_FALSE(store->error().has_value());
    EXPECT_EQ(notifications, 2);  // start and end

    // The store asks for 1000 records a page, but the service may send fewer; the paging test
    // below covers what counts as a short page then.
    const FakeRequest first = requestsTo("/customers").first();
    EXPECT_EQ(first.rawQuery, "page=1&limit=1000");

    // The figures read from the fresh lists.
    EXPECT_DOUBLE_EQ(store->balanceFor("c1"), 100 + 50 - 30);
    // Debits raise what a customer owes and credits lower it, so c1 stands at 120. The supplier
    // has neither a figure nor entries and adds nothing. The stock is worth 4 times 50.
    EXPECT_DOUBLE_EQ(store->receivable(), 120);
    EXPECT_DOUBLE_EQ(store->inventoryValue(), 200);
    const QList<StockMovement> history = store->stockHistoryFor("p1");
    ASSERT_EQ(history.size(), 2);
    // The movements were sent oldest first and come back newest first: the 7 of 3 January precedes
    // the 3 of 1 January. An "out" movement is given as a negative quantity.
    EXPECT_EQ(history[0].quantity, 7);
    EXPECT_EQ(history[1].quantity, -3);
}

TEST_F(StoreRefresh, ReadsPagesUntilTheCountOrAShortPage)
{
    int made = 0;  // every record its own id
    // The counter runs on across pages and cases. A repeated id is held only once, so ids that
    // started again on each page would make the store's size fall below the sum the test expects.
    const auto items = [&made](int n) {
        QJsonArray array;
        for (int i = 0; i < n; ++i)
            array.append(QJsonObject{{"_id", QString("c%1").arg(made++)}});
        return array;
    };
    struct Case {
        const char* name;
        QList<QJsonArray> pages;
        QJsonObject pagination;
        int requests;
    };
    // A positive page count decides alone, even when the pages are short or the count is a text
    // such as "2". Without one, and 0 is taken as none, a page of fewer than 100 records is the
    // last: 99 ends the list at once, while exactly 100 needs a second request, whose empty answer
    // ends it.
    const Case cases[] = {
        {"pages in data, short pages", {items(2), items(1), items(1)}, obj(R"({"pages": 3})"), 3},
        {"totalPages when pages is null", {items(5), items(5)}, obj(R"({"pages": null, "totalPages": "2"})"), 2},
        {"no count, a short page", {items(99)}, QJsonObject(), 1},
        {"no count, exactly 100", {items(100)}, QJsonObject(), 2},
        {"no count, zero pages", {items(100), items(3)}, obj(R"({"pages": 0})"), 2},
        // More are asked for than a hundred: a short page is still one of fewer than a hundred.
        {"no count, 250 of the 500 asked", {items(250)}, QJsonObject(), 2},
        {"no count, a hundred a page whatever is asked", {items(100), items(100), items(40)}, QJsonObject(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only this case's requests may count, since the store and the server are shared by all
        // the cases.
        server.clearRequests();
        serveList("/customers", "customers", c.pages, c.pagination);
        runSync(store->refresh());
        EXPECT_EQ(count("GET", "/customers"), c.requests);
        int expected = 0;
        // Both bounds are needed: the case of exactly 100 records makes two requests but has one
        // page, and the second answer is an empty list that adds nothing.
        for (int i = 0; i < c.requests && i < c.pages.size(); ++i)
            expected += c.pages[i].size();
        EXPECT_EQ(store->parties().size(), expected);
    }
}

// Once a page gives the list's page count, the pages up to it are asked for a few at a time; a
// page that says the list became shorter meanwhile ends it there, and the pages asked for past it
// go unread.
TEST_F(StoreRefresh, PagesAskedForAheadOfAListThatBecameShorterGoUnread)
{
    // Page 1 announces four pages, so 2, 3 and 4 are asked for. Page 2 then says there are two,
    // which makes it the last: c3 and c4 were sent, as the four requests show, but must not be in
    // the store.
    serve("GET", "/customers", [](const FakeRequest& request) {
        const int page = pageOf(request);
        return FakeResponse::ok(QJsonObject{{"customers", QJsonArray{QJsonObject{{"_id", QString("c%1").arg(page)}}}},
                                            {"pagination", QJsonObject{{"pages", page == 1 ? 4 : 2}}}});
    });
    runSync(store->refresh());
    QStringList ids;
    for (const PartyPtr& party : store->parties())
        ids.append(party->id);
    EXPECT_EQ(ids, (QStringList{"c1", "c2"}));
    EXPECT_EQ(count("GET", "/customers"), 4);
}

// Five pages stand in for the bound of 5,000 here: what matters is that reading stops there.
TEST_F(StoreRefresh, AListThatNeverEndsFailsTheReload)
{
    store->setMaxListPages(5);
    // The page number is part of each id, so different numbers give records that do not collapse
    // into one another.
    const auto fullPage = [](int number) {
        QJsonArray array;
        for (int i = 0; i < 100; ++i)
            array.append(QJsonObject{{"_id", QString("c%1-%2").arg(number).arg(i)}});
        return array;
    };
    struct Case {
        const char* name;
        QJsonObject pagination;
        int requests;
    };
    // An announced count above the bound fails on the first answer, before a second page is asked
    // for. Without a count the bound is met by reading: the fifth page is full, so a sixth would
    // have to follow, and the reload fails instead of asking for it. The count "1e18" does not fit
    // a 64-bit double's exact whole numbers nor an int, so it must be compared before it is
    // narrowed.
    const Case cases[] = {
        {"a page count of 10^9", obj(R"({"pages": 1000000000})"), 1},
        {"a page count written as 1e18", obj(R"({"totalPages": "1e18"})"), 1},
        {"full pages without a count", QJsonObject(), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The handler refers to the loop's variables, so it must be replaced before they go out of
        // scope; the next case or the serveList after the loop does that. Every page repeats the
        // same 100 ids, which shows that repeats do not end the reading: a page's length does.
        serve("GET", "/customers", [&](const FakeRequest&) {
            QJsonObject data{{"customers", fullPage(1)}};
            if (!c.pagination.isEmpty())
                data.insert("pagination", c.pagination);
            return FakeResponse::ok(data);
        });
        EXPECT_EQ(stateMessage([&] { runSync(store->refresh()); }),
                  "A list from the service is longer than Mintora can hold.");
        EXPECT_EQ(count("GET", "/customers"), c.requests);
        // Nothing was loaded before, and the pages read up to the failure are not kept either: a
        // list is never cut off at the bound and shown as if it were whole.
        EXPECT_TRUE(store->parties().isEmpty());
        EXPECT_FALSE(store->loading());
    }

    // Exactly the bound is still read.
    server.clearRequests();
    // Five pages of 100 distinct ids, announced as five: the count equals the bound and is
    // accepted, so the comparison must let the bound itself pass.
    serveList("/customers", "customers", {fullPage(1), fullPage(2), fullPage(3), fullPage(4), fullPage(5)},
              obj(R"({"pages": 5})"));
    runSync(store->refresh());
    EXPECT_EQ(count("GET", "/customers"), 5);
    EXPECT_EQ(store->parties().size(), 500);
}

TEST_F(StoreRefresh, PaginationOnTheEnvelopeCounts)
{
    // Here "pagination" stands beside "data" and not inside it. Each page holds one record, so
    // without the count the first page would be taken as short and the list would end after one
    // request instead of three.
    serve("GET", "/customers", [](const FakeRequest& request) {
        return FakeResponse::json(
            200,
            QJsonObject{
                {"success", true},
                {"data",
                 QJsonObject{{"customers", QJsonArray{QJsonObject{{"_id", QString::number(pageOf(request))}}}}}},
                {"pagination", QJsonObject{{"pages", 3}}}});
    });
    runSync(store->refresh());
    EXPECT_EQ(count("GET", "/customers"), 3);
    EXPECT_EQ(store->parties().size(), 3);
}

TEST_F(StoreRefresh, RefusalsKeepTheOrderTheyArrivedIn)
{
    // "/transactions" sorts after "/bills" but is refused first.
    const auto bills = std::make_shared<FakeHold>();
    // The hold keeps this answer back until the other refusal has been recorded. Without it the
    // two would race and the order checked at the end would be a matter of chance.
    serve("GET", "/bills", FakeResponse::refuse(403, "Bills need a paid plan.").heldBy(bills));
    serve("GET", "/transactions", FakeResponse::refuse(403, "Entries are locked."));

    auto reload = store->refresh();
    // The reload is still running here, so this also shows that a refusal is recorded when it
    // arrives and not gathered up at the end. forbiddenMessages, a map sorted by path, could not
    // show the order.
    ASSERT_TRUE(spinUntil([&] { return store->forbiddenMessagesInOrder() == QStringList{"Entries are locked."}; }));
    bills->release();
    runSync(std::move(reload));

    EXPECT_EQ(store->forbiddenMessagesInOrder(), (QStringList{"Entries are locked.", "Bills need a paid plan."}));
}

TEST_F(StoreRefresh, ARefusedListIsRememberedAndTheReloadGoesOn)
{
    // Page 1 announces three pages and page 2 is refused. The refusal ends this list but keeps
    // what was read before it, so b1 stays.
    serve("GET", "/bills", [](const FakeRequest& request) {
        if (pageOf(request) == 2)
            return FakeResponse::refuse(403, "Bills need a paid plan.");
        return FakeResponse::ok(
            QJsonObject{{"bills", QJsonArray{obj(R"({"_id": "b1"})")}}, {"pagination", QJsonObject{{"pages", 3}}}});
    });
    serve("GET", "/products/categories", FakeResponse::refuse(403, "No categories for you."));

    runSync(store->refresh());

    EXPECT_EQ(store->bills().size(), 1);
    // The refused categories are missing from this map on purpose of the rule checked here: their
    // 403 just leaves the names empty. A refused profile, by contrast, fails the whole reload, as
    // a case in the next test shows.
    EXPECT_EQ(store->forbiddenMessages(), (QMap<QString, QString>{{"/bills", "Bills need a paid plan."}}));
    EXPECT_TRUE(store->categories().isEmpty());
    EXPECT_FALSE(store->error().has_value());
    EXPECT_EQ(count("GET", "/bills"), 3);  // the third, asked for ahead, goes unread

    EXPECT_EQ(store->forbiddenMessagesInOrder(), QStringList{"Bills need a paid plan."});

    // The next reload starts with no refusals.
    serveList("/bills", "bills", {});
    // Refusals belong to one reload: once "/bills" answers again, the old message must be gone or
    // the list would still be reported as locked.
    runSync(store->refresh());
    EXPECT_TRUE(store->forbiddenMessages().isEmpty());
}

TEST_F(StoreRefresh, AFailedReloadKeepsThePreviousContentWhole)
{
    // This first reload is the content each case below must find untouched: Asha, p1 with the SKU
    // "OLD", Asha Stores and the one category.
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Asha"})")}});
    serveList("/products", "products", {QJsonArray{obj(R"({"_id": "p1", "sku": "OLD"})")}});
    serve("GET", "/profile", FakeResponse::ok(obj(R"({"business": {"name": "Asha Stores"}})")));
    serve("GET", "/products/categories",
          FakeResponse::ok(obj(R"({"categories": [{"name": "Grains", "nameHi": "अनाज"}]})")));
    runSync(store->refresh());
    ASSERT_EQ(store->parties().size(), 1);

    // Each failure comes after other lists have already been read.
    std::shared_ptr<FakeHold> late;  // set by a case whose list answers only once the rest is in
    struct Case {
        const char* name;
        std::function<void()> script;
        QString error;
    };
    // A value of the wrong shape fails the reload wherever it stands: as the data, as the list or
    // as one element. Only an absent or null list counts as empty, which a later test covers, so a
    // null element here is still an error. Each script spoils the routes it names and leaves the
    // rest answering.
    const Case cases[] = {
        {"an unreadable record",
         [&] { serveList("/transactions", "transactions", {QJsonArray{obj(R"({"lineItems": "tea"})")}}); },
         "The server returned an unreadable record."},
        {"a list that is not a list",
         [&] { serve("GET", "/payments", FakeResponse::ok(obj(R"({"payments": {"_id": "x"}})"))); },
         "The server returned an unreadable record."},
        {"list data that is a number", [&] { serve("GET", "/payments", FakeResponse::ok(42)); },
         "The server returned an unreadable record."},
        {"list data that is a text", [&] { serve("GET", "/payments", FakeResponse::ok(QStringLiteral("none"))); },
         "The server returned an unreadable record."},
        {"list data that is a list",
         [&] { serve("GET", "/payments", FakeResponse::ok(QJsonArray{obj(R"({"_id": "x"})")})); },
         "The server returned an unreadable record."},
        {"a list element that is not an object",
         [&] { serve("GET", "/suppliers", FakeResponse::ok(obj(R"({"suppliers": [{"_id": "s1"}, "Ravi"]})"))); },
         "The server returned an unreadable record."},
        {"a list element that is null",
         [&] { serve("GET", "/suppliers", FakeResponse::ok(obj(R"({"suppliers": [null]})"))); },
         "The server returned an unreadable record."},
        {"profile data that is a text", [&] { serve("GET", "/profile", FakeResponse::ok(QStringLiteral("Renamed"))); },
         "The server returned an unreadable record."},
        {"categories data that is a list",
         [&] { serve("GET", "/products/categories", FakeResponse::ok(QJsonArray())); },
         "The server returned an unreadable record."},
        {"a category that is not an object",
         [&] { serve("GET", "/products/categories", FakeResponse::ok(obj(R"({"categories": ["Grains"]})"))); },
         "The server returned an unreadable record."},
        {"a refused profile", [&] { serve("GET", "/profile", FakeResponse::refuse(403, "Not yours.")); }, "Not yours."},
        {"a failing list", [&] { serve("GET", "/reminders", FakeResponse::refuse(500, "Database down.")); },
         "Database down."},
        {"failing categories",
         [&] { serve("GET", "/products/categories", FakeResponse::refuse(500, "Categories are down.")); },
         "Categories are down."},
        // Asked for side by side, the failures count in this order: the lists', the profile's,
        // the categories'.
        {"a refused profile and failing categories",
         [&] {
             serve("GET", "/products/categories", FakeResponse::refuse(500, "Categories are down."));
             serve("GET", "/profile", FakeResponse::refuse(403, "Not yours."));
         },
         "Not yours."},
        {"a failing list with a refused profile and failing categories",
         [&] {
             serve("GET", "/products/categories", FakeResponse::refuse(500, "Categories are down."));
             serve("GET", "/profile", FakeResponse::refuse(403, "Not yours."));
             // The list's failure is held until the other two requests have been made, yet its
             // message is the one expected. The error reported therefore follows the fixed order
             // and not the order of arrival.
             late = std::make_shared<FakeHold>();
             serve("GET", "/reminders", FakeResponse::refuse(500, "Database down.").heldBy(late));
         },
         "Database down."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These answers differ from the content held, so a part swapped in too early would show as
        // "New", "NEW" or "Renamed". Being set here for each case, the three routes need no repair
        // at the end of the loop, unlike the others.
        serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c2", "name": "New"})")}});
        serveList("/products", "products", {QJsonArray{obj(R"({"_id": "p2", "sku": "NEW"})")}});
        serve("GET", "/profile", FakeResponse::ok(obj(R"({"business": {"name": "Renamed"}})")));
        // Cleared before the script runs, since only the last case sets it; a hold left from an
        // earlier case would send the test into the wait below.
        late.reset();
        server.clearRequests();
        c.script();
        notifications = 0;

        auto reload = store->refresh();
        if (late) {
            // The profile's refusal and the categories' failure are answered before the list's.
            ASSERT_TRUE(
                spinUntil([&] { return count("GET", "/profile") == 1 && count("GET", "/products/categories") == 1; }));
            late->release();
        }
        // A failure is reported twice: thrown to the caller of refresh, and kept in error() for
        // whoever only watches the store.
        EXPECT_ANY_THROW(runSync(std::move(reload)));

        ASSERT_EQ(store->parties().size(), 1);
        EXPECT_EQ(store->parties()[0]->name, "Asha");
        EXPECT_EQ(store->products()[0]->id, "p1");
        // The meta stores and the dynamic names live outside the DemoStore, so they are checked
        // too: they must change together with the store's lists or not at all.
        EXPECT_EQ(ProductMeta::instance().of("p1").sku, "OLD");
        EXPECT_EQ(store->businessName(), "Asha Stores");
        EXPECT_EQ(store->categories(), QStringList{"Grains"});
        EXPECT_EQ(I18n::instance().dynamicNames()["hi"]["Grains"], QString::fromUtf8("अनाज"));
        EXPECT_EQ(store->error(), c.error);
        EXPECT_FALSE(store->loading());
        // A failed reload notifies like a good one, once at the start and once at the end, so a
        // listener sees loading go back to false.
        EXPECT_EQ(notifications, 2);

        // Put the service right again for the next case.
        serveList("/transactions", "transactions", {});
        serveList("/suppliers", "suppliers", {});
        serveList("/payments", "payments", {});
        serveList("/reminders", "reminders", {});
        serve("GET", "/products/categories",
              FakeResponse::ok(obj(R"({"categories": [{"name": "Grains", "nameHi": "अनाज"}]})")));
    }
}

// The profile and the categories do not wait for the lists: they are asked for while a list is
// still unanswered.
TEST_F(StoreRefresh, TheProfileAndTheCategoriesAreAskedForWhileAListWaits)
{
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Asha"})")}});
    runSync(store->refresh());
    server.clearRequests();

    // This answer stays out until dropHeld below, so the reload cannot end and whatever else is
    // asked for was not waiting for the list.
    serve("GET", "/transactions", FakeResponse::hang());
    auto reload = store->refresh();
    ASSERT_TRUE(server.waitForRequests(12));  // the ten lists, the profile and the categories
    EXPECT_EQ(count("GET", "/profile"), 1);
    EXPECT_EQ(count("GET", "/products/categories"), 1);
    EXPECT_TRUE(store->loading());

    // The list then fails (the client asks again for an answer dropped unanswered): the reload
    // fails with the content kept, once the answers are in.
    serve("GET", "/transactions", FakeResponse::refuse(500, "Entries are down."));
    // Must follow the new script: the client repeats the dropped request, and the repeat has to
    // find the 500. With the hanging route still in place it would wait once more.
    server.dropHeld();
    EXPECT_ANY_THROW(runSync(std::move(reload)));
    EXPECT_FALSE(store->loading());
    EXPECT_EQ(store->error(), "Entries are down.");
    ASSERT_EQ(store->parties().size(), 1);
    EXPECT_EQ(store->parties()[0]->name, "Asha");
}

// The next pages are asked for while a worker still builds the records of the one before: a
// failure on a later page must still end the list there, after that work, with the content kept;
// a page asked for ahead of it is never read.
TEST_F(StoreRefresh, AFailureOnALaterPageEndsTheListThere)
{
    // One known entry to look for afterwards; had any record of a failed read been swapped in, t0
    // would no longer be the only one.
    serveList("/transactions", "transactions", {QJsonArray{obj(R"({"_id": "t0", "totalAmount": 5})")}});
    runSync(store->refresh());
    ASSERT_EQ(store->entries().size(), 1);

    // A full page of 100 records, so there is real work to do on page 1 while the later pages are
    // on their way.
    QJsonArray firstPage;
    for (int i = 0; i < 100; ++i)
        firstPage.append(QJsonObject{{"_id", QString("t%1").arg(i + 1)}, {"totalAmount", i}});
    struct Case {
        const char* name;
        FakeResponse secondPage;
        QString error;
    };
    // The four ways page 2 can fail: its second element is a number, the service answers 500, the
    // connection closes, or it announces 6000 pages where page 1 said 3. The last shows that the
    // count is checked on each page read and not only on the first.
    const Case cases[] = {
        {"an unreadable record",
         FakeResponse::ok(obj(R"({"transactions": [{"_id": "t101"}, 7], "pagination": {"pages": 3}})")),
         "The server returned an unreadable record."},
        {"a refusal", FakeResponse::refuse(500, "Database down."), "Database down."},
        {"no answer", FakeResponse::drop(), "Unable to reach Mintora. Check your connection and try again."},
        {"a page count past the bound", FakeResponse::ok(obj(R"({"transactions": [], "pagination": {"pages": 6000}})")),
         "A list from the service is longer than Mintora can hold."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // Pages 2 and 3 get the same answer, but the failure on page 2 decides. The handler refers
        // to c and firstPage, which is fine only while each case's reload ends within its own turn
        // of the loop.
        serve("GET", "/transactions", [&](const FakeRequest& request) {
            if (pageOf(request) == 1)
                return FakeResponse::ok(
                    QJsonObject{{"transactions", firstPage}, {"pagination", obj(R"({"pages": 3})")}});
            return c.secondPage;
        });

        EXPECT_ANY_THROW(runSync(store->refresh()));

        // The highest page is compared and not the number of requests, which the closed connection
        // can raise.
        int lastPageAskedFor = 0;  // a read whose connection closed may be sent again
        for (const FakeRequest& request : requestsTo("/transactions"))
            lastPageAskedFor = std::max(lastPageAskedFor, pageOf(request));
        EXPECT_EQ(lastPageAskedFor, 3);  // the page count given, asked for ahead
        ASSERT_EQ(store->entries().size(), 1);
        EXPECT_EQ(store->entries()[0]->id, "t0");
        EXPECT_EQ(store->error(), c.error);
        EXPECT_FALSE(store->loading());
    }
}

// Whether a page follows is decided before its records are parsed: a page whose records the fast
// parser refuses is still read the Qt way in its place among the pages, or fails the reload.
TEST_F(StoreRefresh, APageTheFastParserRefusesIsReadInItsPlaceOrFailsTheReload)
{
    serveList("/transactions", "transactions", {QJsonArray{obj(R"({"_id": "t0", "totalAmount": 5})")}});
    runSync(store->refresh());
    ASSERT_EQ(store->entries().size(), 1);

    // The body is put together as text because a QJsonObject could hold neither the unquoted "tru"
    // nor the exact digits of the long number; both have to reach the parser as they are written.
    const auto page = [](const char* records) {
        return FakeResponse::raw(200,
                                 QByteArray(R"({"success": true, "data": {"transactions": [)") + records +
                                     R"(], "pagination": {"pages": 3}}})",
                                 "application/json");
    };
    struct Case {
        const char* name;
        const char* secondPage;
        std::optional<QString> error;
    };
    // Both records lie on page 2 of 3. The first case therefore needs t2 and t3 to land between t1
    // and t4, and the second needs the failure to reject pages 1 and 3 as well.
    const Case cases[] = {
        // A whole number past 64 bits: only Qt's reader takes it.
        {"a record only Qt reads", R"({"_id": "t2", "ref": 123456789012345678901234567890}, {"_id": "t3"})",
         std::nullopt},
        {"a record no reader takes", R"({"_id": "t2", "paid": tru}, {"_id": "t3"})",
         QStringLiteral("The server returned an invalid response.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve("GET", "/transactions", [&](const FakeRequest& request) {
            switch (pageOf(request)) {
            case 1: return page(R"({"_id": "t1"})");
            case 2: return page(c.secondPage);
            // The last page sends t1 again. It is held once, at the place where it was first read,
            // so the expected order is t1, t2, t3, t4 and not one that ends in t1.
            default: return page(R"({"_id": "t4"}, {"_id": "t1"})");
            }
        });

        const auto held = [&] {
            QStringList ids;
            for (const EntryPtr& entry : store->entries())
                ids.append(entry->id);
            return ids;
        };
        // Taken anew for each case: the second case starts from the four entries the first one
        // loaded, not from t0.
        const QStringList before = held();
        if (c.error) {
            EXPECT_ANY_THROW(runSync(store->refresh()));
            EXPECT_EQ(store->error(), c.error);
            EXPECT_EQ(held(), before);
        } else {
            runSync(store->refresh());
            EXPECT_FALSE(store->error().has_value());
            EXPECT_EQ(held(), (QStringList{"t1", "t2", "t3", "t4"}));
        }
        EXPECT_FALSE(store->loading());
    }
}

// How a service may send an empty list, and a record that moved to the next page while the list
// was read.
TEST_F(StoreRefresh, AbsentOrNullDataIsEmptyAndARepeatedRecordIsHeldOnce)
{
    // Three ways to send no records: "data" is null, "data" is missing, and the list inside "data"
    // is null. None of them is an error, unlike data or a list of another type.
    serve("GET", "/customers", FakeResponse::ok());  // "data": null
    serve("GET", "/suppliers", FakeResponse::json(200, obj(R"({"success": true})")));
    serve("GET", "/payments", FakeResponse::ok(obj(R"({"payments": null})")));
    // t2 closes page 1 and opens page 2, as happens when a new record pushes the others down
    // between the two requests. Four records are sent and three are held, in the order of their
    // first appearance.
    serveList("/transactions", "transactions",
              {QJsonArray{obj(R"({"_id": "t1", "totalAmount": 1})"), obj(R"({"_id": "t2", "totalAmount": 2})")},
               QJsonArray{obj(R"({"_id": "t2", "totalAmount": 2})"), obj(R"({"_id": "t3", "totalAmount": 3})")}},
              obj(R"({"pages": 2})"));

    runSync(store->refresh());

    EXPECT_FALSE(store->error().has_value());
    EXPECT_TRUE(store->parties().isEmpty());
    EXPECT_TRUE(store->payments().isEmpty());
    QStringList ids;
    for (const EntryPtr& entry : store->entries())
        ids.append(entry->id);
    EXPECT_EQ(ids, (QStringList{"t1", "t2", "t3"}));
}

// A record the store already holds is shared only when the service sent it again unchanged.
TEST_F(StoreRefresh, AReloadHoldsEveryRecordAsSentThisTime)
{
    // The first state. The second reload changes each record in a way that a shallow comparison,
    // or one by id alone, would miss.
    serveList(
        "/customers", "customers",
        {QJsonArray{obj(R"({"_id": "c1", "name": "Asha", "tags": ["a"]})"), obj(R"({"_id": "c2", "name": "Ravi"})")}});
    serveList("/transactions", "transactions",
              {QJsonArray{obj(R"({"_id": "t1", "party": {"partyId": "c1"}, "totalAmount": 50})")}});
    serveList("/products", "products", {QJsonArray{obj(R"({"_id": "p1", "sku": "A", "note": "x"})")}});
    runSync(store->refresh());
    // c2, the only record that comes again unchanged. Holding it here keeps it alive, so the
    // comparison of pointers below cannot be fooled by a new record at a freed address.
    const PartyPtr keptBefore = store->parties()[1];

    // Changed inside a nested list, unchanged, the same id in another list, changed inside a nested
    // object, a key gone.
    const QJsonObject changed = obj(R"({"_id": "c1", "name": "Asha", "tags": ["b"]})");
    const QJsonObject unchanged = obj(R"({"_id": "c2", "name": "Ravi"})");
    // Has the id of a customer but comes in the suppliers' list. A match by id across lists would
    // hand back the customer Ravi in its place.
    const QJsonObject sameId = obj(R"({"_id": "c2", "name": "Ravi Traders"})");
    const QJsonObject entry = obj(R"({"_id": "t1", "party": {"partyId": "c2"}, "totalAmount": 50})");
    // The "note" sent before is gone. The record must equal this object exactly, so the old keys
    // are not merged into the new ones.
    const QJsonObject product = obj(R"({"_id": "p1", "sku": "A"})");
    serveList("/customers", "customers", {QJsonArray{changed, unchanged}});
    serveList("/suppliers", "suppliers", {QJsonArray{sameId}});
    serveList("/transactions", "transactions", {QJsonArray{entry}});
    serveList("/products", "products", {QJsonArray{product}});
    runSync(store->refresh());

    ASSERT_EQ(store->parties().size(), 3);
    EXPECT_EQ(store->parties()[0]->raw, changed);
    EXPECT_EQ(store->parties()[1]->raw, unchanged);
    EXPECT_EQ(store->parties()[1], keptBefore);  // sent as before: the record read then
    EXPECT_EQ(store->parties()[2]->raw, sameId);
    EXPECT_EQ(store->parties()[2]->name, "Ravi Traders");
    ASSERT_EQ(store->entries().size(), 1);
    // The party and the total are not kept in raw; the party's id is read into its own field,
    // checked next, which is where the change from c1 to c2 shows.
    EXPECT_EQ(store->entries()[0]->raw, obj(R"({"_id": "t1"})"));  // less what a save writes anew
    EXPECT_EQ(store->entries()[0]->partyId, "c2");
    ASSERT_EQ(store->products().size(), 1);
    EXPECT_EQ(store->products()[0]->raw, product);
}

// A large shop would be read again and held twice over until the swap: an entry or a party the
// service sent exactly as before is the record read then.
TEST_F(StoreRefresh, ARecordSentAsBeforeIsTheRecordReadThen)
{
    const QJsonObject party = obj(R"({"_id": "c1", "name": "Asha"})");
    const QJsonObject kept = obj(R"({"_id": "t1", "party": {"partyId": "c1"}, "type": "debit", "totalAmount": 5,
                                     "transactionDate": "2026-03-01T10:00:00"})");
    const QJsonObject edited = obj(R"({"_id": "t2", "party": {"partyId": "c1"}, "type": "debit", "totalAmount": 6})");
    serveList("/customers", "customers", {QJsonArray{party}});
    serveList("/transactions", "transactions", {QJsonArray{kept, edited}});
    runSync(store->refresh());
    // Both pointers are held across the reload. The old records therefore stay alive, and an equal
    // or unequal address below really means the same or another record.
    const EntryPtr keptBefore = store->entries()[0];
    const EntryPtr editedBefore = store->entries()[1];

    // The party changed, the entry that names it did not.
    const QJsonObject partyNow = obj(R"({"_id": "c1", "name": "Asha Patil"})");
    const QJsonObject editedNow =
        obj(R"({"_id": "t2", "party": {"partyId": "c1"}, "type": "debit", "totalAmount": 60})");
    serveList("/customers", "customers", {QJsonArray{partyNow}});
    serveList("/transactions", "transactions", {QJsonArray{kept, editedNow}});
    runSync(store->refresh());

    ASSERT_EQ(store->entries().size(), 2);
    // The entry is shared although its party changed: it names the party by id, so a new party
    // record does not make it out of date.
    EXPECT_EQ(store->entries()[0], keptBefore);
    EXPECT_NE(store->entries()[1], editedBefore);
    EXPECT_EQ(store->entries()[1]->amount, 60);
    ASSERT_EQ(store->parties().size(), 1);
    EXPECT_EQ(store->parties()[0]->name, "Asha Patil");
    // The shared entry still counts with the new one: 5 and the edited 60 give 65. The first
    // figure of 6 must be gone.
    EXPECT_EQ(store->balanceFor(QStringLiteral("c1")), 65);

    // Read under another zone setting, the same text gives another local time: it is read again.
    {
        // The entry's date has no offset and so is read as local time. The scope must cover both
        // the reload and the readEntry calls below, since each of them reads the text under the
        // zone in force.
        const testing_support::ZoneScope berlin("Europe/Berlin");
        runSync(store->refresh());
        ASSERT_EQ(store->entries().size(), 2);
        EXPECT_NE(store->entries()[0], keptBefore);
        EXPECT_EQ(store->entries()[0]->date, readEntry(RecordView(kept)).date);
        // QDateTime compares moments in time, so two equal dates may still carry different
        // offsets; that is why the offset has a check of its own.
        EXPECT_EQ(store->entries()[0]->date.offsetFromUtc(), readEntry(RecordView(kept)).date.offsetFromUtc());
    }

    // An entry's text is a block of its own, not its page's: the page does not stay for it.
    const QJsonObject third = obj(R"({"_id": "t3", "party": {"partyId": "c1"}, "type": "debit", "totalAmount": 7,
                                      "paymentMode": "upi"})");
    // t3 is new to the store, so it is built from this page and cannot be a record shared from an
    // earlier reload.
    serveList("/transactions", "transactions", {QJsonArray{kept, editedNow, third}});
    runSync(store->refresh());
    ASSERT_EQ(store->entries().size(), 3);
    const QByteArray& own = store->entries()[2]->raw.text();
    EXPECT_EQ(store->entries()[2]->raw, obj(R"({"_id": "t3", "paymentMode": "upi"})"));
    // Equal capacity and size mean the text has no spare room behind it. A block with the capacity
    // of a page, or one grown in steps, would fail here.
    EXPECT_EQ(own.capacity(), own.size());

    // A cleared store (the session ended) keeps nothing of the shop it held.
    const EntryPtr keptNow = store->entries()[0];
    store->clear();
    runSync(store->refresh());
    ASSERT_EQ(store->entries().size(), 3);
    // The service sends the same text as before, yet the record is another one: clear also drops
    // what a reload compares against. keptNow holds the old record, so its address cannot be used
    // again.
    EXPECT_NE(store->entries()[0], keptNow);
}

TEST_F(StoreRefresh, OnlyTheLatestOfOverlappingReloadsCounts)
{
    int calls = 0;
    const auto stale = std::make_shared<FakeHold>();
    // One record is a short page, so each reload sends a single request here: call 1 belongs to
    // the older reload and call 2 to the newer. Only the first answer is held.
    serve("GET", "/customers", [&calls, stale](const FakeRequest&) {
        // The first reload's answer comes late and is stale.
        const QString name = ++calls == 1 ? "Stale" : "Fresh";
        FakeResponse response =
            FakeResponse::ok(QJsonObject{{"customers", QJsonArray{QJsonObject{{"_id", "c1"}, {"name", name}}}}});
        return calls == 1 ? response.heldBy(stale) : response;
    });

    // Started in this order and not yet waited for, so the second call supersedes the first while
    // that one is still without its answer.
    auto older = store->refresh();
    auto newer = store->refresh();
    runSync(std::move(newer));
    stale->release();
    // The older reload has not ended yet, but loading already speaks for the newer one alone.
    EXPECT_FALSE(store->loading());
    EXPECT_EQ(store->parties()[0]->name, "Fresh");
    const int notificationsBefore = notifications;

    // A superseded reload with good answers ends without throwing. It drops what it read, and it
    // does not notify, or listeners would be told of a change that never took place.
    runSync(std::move(older));
    EXPECT_EQ(store->parties()[0]->name, "Fresh");
    EXPECT_EQ(notifications, notificationsBefore);
}

TEST_F(StoreRefresh, ASupersededReloadThatFailsTouchesNothing)
{
    bool first = true;
    const auto old = std::make_shared<FakeHold>();
    // Only the first request, the older reload's, is refused, and that refusal is held. The newer
    // reload gets an empty list and ends first.
    serve("GET", "/suppliers", [&first, old](const FakeRequest&) {
        if (std::exchange(first, false))
            return FakeResponse::refuse(500, "Old failure.").heldBy(old);
        return FakeResponse::ok(obj(R"({"suppliers": []})"));
    });
    auto older = store->refresh();
    runSync(store->refresh());
    old->release();
    // The caller of the superseded reload still gets the exception. The store keeps neither the
    // error nor a loading state from it, since both now belong to the newer reload.
    EXPECT_ANY_THROW(runSync(std::move(older)));
    EXPECT_FALSE(store->error().has_value());
    EXPECT_FALSE(store->loading());
}

TEST_F(StoreRefresh, DisposeDropsARunningReloadSilently)
{
    const auto hold = holdAnswers("GET", "/customers");
    serve("GET", "/customers", FakeResponse::ok(obj(R"({"customers": [{"_id": "c1"}]})")));
    auto reload = store->refresh();
    // Called while the answer for the customers is held, so the reload has to notice it after it
    // resumes. The hold is released only then.
    store->dispose();
    hold->release();
    // Reset after dispose, so the count below covers just the end of the dropped reload. That
    // reload must end without an exception, a notification or any content.
    notifications = 0;
    runSync(std::move(reload));
    EXPECT_TRUE(store->parties().isEmpty());
    EXPECT_EQ(notifications, 0);

    // A disposed store does not reload at all.
    server.clearRequests();
    runSync(store->refresh());
    // The call returns normally but sends nothing, so a caller need not ask first whether the
    // store was disposed.
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(StoreRefresh, ClearEmptiesEverythingButTheIdCounter)
{
    serveList("/products", "products", {QJsonArray{obj(R"({"_id": "p1"})")}});
    serve("GET", "/profile", FakeResponse::ok(obj(R"({"business": {"name": "Asha Stores"}})")));
    runSync(store->refresh());
    // The counter starts at 100 and a reload does not move it. It goes on with 102 after clear
    // below, so ids handed out earlier are not given a second time.
    EXPECT_EQ(store->nextId(), "100");
    EXPECT_EQ(store->nextId(), "101");

    store->clear();
    EXPECT_TRUE(store->products().isEmpty());
    EXPECT_EQ(store->businessName(), "");
    EXPECT_EQ(ProductMeta::instance().body("p1")["unit"].toString(), "unit");  // defaults again
    EXPECT_EQ(store->nextId(), "102");
}

TEST_F(StoreRefresh, BalancesPreferTheServiceFigure)
{
    // Three cases: c1 has no "balance" and is worked out from its opening balance and entries; the
    // 0 of c2 is a figure like any other, so neither the opening 500 nor the entry of 999 counts;
    // c3 comes with a negative figure.
    serveList("/customers", "customers",
              {QJsonArray{obj(R"({"_id": "c1", "openingBalance": 100, "openingBalanceType": "credit"})"),
                          obj(R"({"_id": "c2", "balance": 0, "openingBalance": 500})"),
                          obj(R"({"_id": "c3", "balance": -40})")}});
    // The second "c1" is another party with a taken id: it has the balance balanceFor finds for
    // the id, the first party's, whatever figure it came with.
    serveList("/suppliers", "suppliers",
              {QJsonArray{obj(R"({"_id": "s1", "balance": 75})"), obj(R"({"_id": "c1", "balance": 10})")}});
    // None of these entries has an id, yet both of c1's count: entries without one are not taken
    // for repeats of each other. For c1 that makes 100 + 50 - 30 = 120; the "credit" type of its
    // opening balance does not turn the sign.
    serveList("/transactions", "transactions",
              {QJsonArray{obj(R"({"party": {"partyId": "c1"}, "type": "debit", "totalAmount": 50})"),
                          obj(R"({"party": {"partyId": "c1"}, "type": "credit", "totalAmount": 30})"),
                          obj(R"({"party": {"partyId": "c2"}, "type": "debit", "totalAmount": 999})"),
                          obj(R"({"party": {"partyId": "nobody"}, "type": "debit", "totalAmount": 5})")}});
    runSync(store->refresh());
    EXPECT_DOUBLE_EQ(store->balanceFor("c1"), 120);
    EXPECT_DOUBLE_EQ(store->balanceFor("c2"), 0);
    // An id without a party has the sum of its entries, here 5. That sum does not enter the
    // receivable, which goes through the parties and so stays at c1's 120.
    EXPECT_DOUBLE_EQ(store->balanceFor("nobody"), 5);
    EXPECT_DOUBLE_EQ(store->receivable(), 120);  // the advance of c3 does not count
    EXPECT_DOUBLE_EQ(store->payable(), 195);  // s1's 75 and c1's 120
    // The type comes from the list the party was read from, and a missing name or phone is sent as
    // an empty text, not left out. An unknown id is an error for the user, as the next check
    // shows.
    EXPECT_EQ(store->partyPayload("s1"), obj(R"({"partyId": "s1", "partyType": "supplier", "name": "", "phone": ""})"));
    EXPECT_EQ(stateMessage([&] { store->partyPayload("zz"); }), "Select an existing party.");
}

}  // namespace
}  // namespace state_test
