/*
 * Drives a DemoStore against a fake server and checks what a change sends, what it does to the
 * lists and what the caller is told. Answers are registered by method and path, a save or delete
 * is started, and runSync waits for it to finish. A successful change first writes the answer into
 * the caller's record and the lists, then reloads the shop, so some tests make the reload fail or
 * differ to tell the two steps apart. Held answers leave a change half done while something else
 * happens to the store.
 */
#include "core/large_shop.h"
#include "state/change_intent.h"
#include "state/party_facts.h"
#include "state/payment_service.h"
#include "support/api_failure.h"
#include "support/scoped_language.h"
#include "support/store_fixture.h"

#include <cmath>

namespace state_test {
namespace {

using StoreChanges = StoreTest;
using std::chrono::milliseconds;
using testing_support::apiFailureOf;

// Wraps the record the way the service answers a saved customer; the store looks for the new id
// inside the "customer" object.
QJsonObject savedCustomer(const QString& id, const QString& name)
{
    return QJsonObject{{"customer", QJsonObject{{"_id", id}, {"name", name}}}};
}

TEST_F(StoreChanges, ANewPartyIsPostedAndTheCallerGetsItsId)
{
    const QString id = remoteId(1);
    serve("POST", "/customers", FakeResponse::ok(savedCustomer(id, "Asha")));
    // The reload gives another name than the POST answer, so the checks can tell the caller's
    // record, filled from the answer, from the object the reload puts in the list.
    serveList("/customers", "customers", {QJsonArray{QJsonObject{{"_id", id}, {"name", "Asha (reloaded)"}}}});
    auto party = std::make_shared<Party>(PartyKind::customer);
    party->id = store->nextId();
    party->name = "Asha";
    party->phone = "98765 43210";

    runSync(store->saveParty(party, std::make_shared<ChangeIntent>()));

    EXPECT_EQ(party->id, id);
    EXPECT_EQ(party->raw["name"].toString(), "Asha");
    ASSERT_EQ(count("POST", "/customers"), 1);
    EXPECT_EQ(requestsTo("/customers").first().json()["phone"].toString(), "9876543210");
    // The list now holds what the reload brought, not the caller's object.
    ASSERT_EQ(store->parties().size(), 1);
    EXPECT_EQ(store->parties()[0]->name, "Asha (reloaded)");
    EXPECT_FALSE(store->saving());
    EXPECT_FALSE(store->error().has_value());
}

TEST_F(StoreChanges, AServiceIdIsUpdatedWithPutUnderItsKind)
{
    const QString id = remoteId(2);
    // The form of the id decides the method: one like the service's own means an update with PUT,
    // a local one such as "100" means a new record with POST.
    serve("PUT", "/suppliers/" + id, FakeResponse::ok(QJsonObject{{"supplier", QJsonObject{{"_id", id}}}}));
    auto party = std::make_shared<Party>(PartyKind::supplier);
    party->id = id;
    runSync(store->saveParty(party, std::make_shared<ChangeIntent>()));
    EXPECT_EQ(count("PUT", "/suppliers/" + id), 1);
    EXPECT_EQ(count("POST", "/suppliers"), 0);
}

TEST_F(StoreChanges, OneChangeAtATime)
{
    serve("POST", "/customers", FakeResponse::ok(savedCustomer(remoteId(3), "Asha")));
    // The POST stays unanswered until release, which keeps the first change running while the
    // others are tried.
    const auto hold = holdAnswers("POST", "/customers");
    auto first = std::make_shared<Party>();
    first->id = "100";
    auto second = std::make_shared<Party>();
    second->id = "101";

    auto running = store->saveParty(first, std::make_shared<ChangeIntent>());
    EXPECT_TRUE(store->saving());
    EXPECT_EQ(stateMessage([&] { runSync(store->saveParty(second, std::make_shared<ChangeIntent>())); }),
              "Another change is still being saved.");
    EXPECT_EQ(stateMessage([&] { runSync(store->deleteEntry("t1")); }), "Another change is still being saved.");
    // A refusal of this kind reaches the caller alone and does not set error(), which would
    // otherwise report a failure while the first change is still going well.
    EXPECT_FALSE(store->error().has_value());

    hold->release();
    runSync(std::move(running));
    EXPECT_EQ(first->id, remoteId(3));
    EXPECT_EQ(second->id, "101");
    EXPECT_FALSE(store->saving());
    EXPECT_EQ(count("POST", "/customers"), 1);
}

TEST_F(StoreChanges, AClosedWorkspaceRefusesChanges)
{
    // After dispose both kinds of change tried here are refused before anything is sent, and like
    // the refusal of a second change this leaves error() unset.
    store->dispose();
    auto party = std::make_shared<Party>();
    EXPECT_EQ(stateMessage([&] { runSync(store->saveParty(party, std::make_shared<ChangeIntent>())); }),
              "This workspace is closed.");
    EXPECT_EQ(stateMessage([&] { runSync(store->deleteParty("c1")); }), "This workspace is closed.");
    EXPECT_FALSE(store->saving());
    EXPECT_FALSE(store->error().has_value());
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(StoreChanges, AnAnswerWithoutTheSavedIdFailsAndChangesNothing)
{
    // A success status is not enough: without an id the store could not tell which record it now
    // holds, so the local id and the empty raw must stay.
    serve("POST", "/customers", FakeResponse::ok(obj(R"({"customer": {"name": "Asha"}})")));
    auto party = std::make_shared<Party>();
    party->id = "100";
    EXPECT_EQ(stateMessage([&] { runSync(store->saveParty(party, std::make_shared<ChangeIntent>())); }),
              "The server returned an incomplete saved record. Refresh before retrying.");
    EXPECT_EQ(store->error(), "The server returned an incomplete saved record. Refresh before retrying.");
    EXPECT_EQ(party->id, "100");
    EXPECT_TRUE(party->raw.isEmpty());
    EXPECT_TRUE(store->parties().isEmpty());
    EXPECT_EQ(count("GET", "/customers"), 0);  // no reload
    EXPECT_FALSE(store->saving());
}

TEST_F(StoreChanges, ARefusedRequestLeavesListsAndRecordAsTheyWere)
{
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Asha"})")}});
    // c1 has to be loaded first. For an unknown party saveEntry refuses before sending, and the
    // 422 would not be reached.
    runSync(store->refresh());
    serve("POST", "/transactions", FakeResponse::refuse(422, "Amount must be positive."));
    auto entry = std::make_shared<LedgerEntry>(QDateTime(QDate(2026, 1, 5), QTime(9, 0)), "100", true, "", "c1", -5);

    EXPECT_ANY_THROW(runSync(store->saveEntry(entry, std::make_shared<ChangeIntent>())));
    EXPECT_EQ(store->error(), "Amount must be positive.");
    EXPECT_EQ(entry->id, "100");
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_FALSE(store->saving());
}

// The service records the entry and the connection closes before its answer: sent again, the
// entry would count twice. The user is told, and the store shows what the service holds.
TEST_F(StoreChanges, AChangeWhoseAnswerIsLostIsSentOnceAndTheStoreReloads)
{
    const QString lost =
        QStringLiteral("The service may not have received this change. Check the list before trying again.");
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Asha"})")}});
    // Both handlers hold this by reference: POST adds to it and GET returns it, so the reload sees
    // the entry although its answer was lost. It has to outlive the last request to either path.
    QJsonArray recorded;  // the service's entries
    serve("GET", "/transactions", [&](const FakeRequest&) {
        return FakeResponse::ok(QJsonObject{{"transactions", recorded}});
    });
    serve("POST", "/transactions", [&](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert("_id", remoteId(recorded.size() + 1));
        recorded.append(saved);
        return FakeResponse::drop();
    });
    runSync(store->refresh());
    const double before = store->balanceFor("c1");

    auto entry = std::make_shared<LedgerEntry>(QDateTime(QDate(2026, 1, 5), QTime(9, 0)), "100", true, "", "c1", 500);
    EXPECT_EQ(apiFailureOf(store->saveEntry(entry, std::make_shared<ChangeIntent>())).message(), lost);

    EXPECT_EQ(count("POST", "/transactions"), 1);
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries()[0]->id, remoteId(1));
    // One recording moves the balance by 500, two would move it by 1000. The absolute difference
    // leaves the direction out of the check.
    EXPECT_DOUBLE_EQ(std::abs(store->balanceFor("c1") - before), 500);
    // The reload succeeded, yet the warning must remain, since the user still has to look at the
    // list before trying again.
    EXPECT_EQ(store->error(), lost);
    EXPECT_FALSE(store->saving());
    EXPECT_FALSE(store->loading());

    // A change the feature services send themselves reloads the same way.
    serveList("/payments", "payments", {QJsonArray{obj(R"({"_id": "pay1", "status": "pending"})")}});
    runSync(store->refresh());
    serve("PATCH", "/payments/pay1/cancel", [&](const FakeRequest&) {
        // The list answer changes only when the cancel arrives, so "Cancelled" can come from
        // nowhere but a reload after the PATCH.
        serveList("/payments", "payments", {QJsonArray{obj(R"({"_id": "pay1", "status": "cancelled"})")}});
        return FakeResponse::drop();
    });
    EXPECT_EQ(apiFailureOf(PaymentService::cancel(store, store->payments()[0])).message(), lost);
    EXPECT_EQ(count("PATCH", "/payments/pay1/cancel"), 1);
    EXPECT_EQ(store->payments()[0]->status, "Cancelled");
}

TEST_F(StoreChanges, AnEntryOrReminderForAnUnknownPartySendsNothing)
{
    // Nothing has been loaded, so the store knows no party "ghost"; both refusals come from that
    // lookup, before any request.
    auto entry = std::make_shared<LedgerEntry>(QDateTime::currentDateTime(), "100", true, "", "ghost", 10);
    EXPECT_EQ(stateMessage([&] { runSync(store->saveEntry(entry, std::make_shared<ChangeIntent>())); }),
              "Select an existing party.");
    // The plain message, as the user reads it (no runtime prefix); screens translate it.
    EXPECT_EQ(store->error(), "Select an existing party.");
    auto reminder = std::make_shared<DemoReminder>(QDateTime::currentDateTime(), "101", "Pay", "ghost", 10);
    EXPECT_EQ(stateMessage([&] { runSync(store->saveReminder(reminder, std::make_shared<ChangeIntent>())); }),
              "Select an existing party.");
    EXPECT_EQ(server.requests().size(), 0);
}

// The list shows a saved record as soon as the service's answer comes: the reload after it reads
// the whole shop, which takes seconds for a large one.
TEST_F(StoreChanges, ASavedEntryIsShownBeforeTheReloadEnds)
{
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Asha"})")}});
    runSync(store->refresh());
    const QString id = remoteId(5);
    serve("POST", "/transactions",
          FakeResponse::ok(QJsonObject{
              {"transaction",
               QJsonObject{
                   {"_id", id}, {"party", obj(R"({"partyId": "c1"})")}, {"type", "debit"}, {"totalAmount", 40}}}}));
    serve("GET", "/profile", FakeResponse::ok(obj(R"({"business": {}, "user": {}})")));
    bool shownWhileReloading = false;
    // A check after the save could not tell when the entry appeared, so each notification is
    // examined while loading() is still true. The entry must already carry the service's id, not
    // the local "100".
    QObject::connect(store.get(), &DemoStore::changed, store.get(), [&] {
        if (store->loading() && !store->entries().isEmpty() && store->entries().constLast()->id == id)
            shownWhileReloading = true;
    });
    const quint64 before = store->contentGeneration();

    auto entry = std::make_shared<LedgerEntry>(QDateTime(QDate(2026, 1, 5), QTime(9, 0)), "100", true, "", "c1", 40);
    runSync(store->saveEntry(entry, std::make_shared<ChangeIntent>()));
    EXPECT_TRUE(shownWhileReloading);
    EXPECT_GT(store->contentGeneration(), before);
    EXPECT_EQ(store->reloadAfterChangeFailure(), nullptr);
    EXPECT_EQ(count("GET", "/profile"), 2);  // the first load, then one reload
}

// A large shop's list with the saved entry in its place is made on a worker: the entry it
// replaces goes, the others stay, and the list is in place as the reload starts, as in a small
// shop.
TEST_F(StoreChanges, AnUpdatedEntryTakesItsPlaceWhetherTheListIsMadeHereOrOnAWorker)
{
    // An id of the service's form makes saveEntry use PUT, the only change request served here.
    const QString updated = remoteId(7);
    const QString other = remoteId(8);
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Asha"})")}});
    serveList(
        "/transactions", "transactions",
        {QJsonArray{
            QJsonObject{
                {"_id", updated}, {"party", obj(R"({"partyId": "c1"})")}, {"type", "debit"}, {"totalAmount", 10}},
            QJsonObject{
                {"_id", other}, {"party", obj(R"({"partyId": "c1"})")}, {"type", "credit"}, {"totalAmount", 5}}}});
    serve(
        "PUT", "/transactions/" + updated,
        FakeResponse::ok(QJsonObject{
            {"transaction",
             QJsonObject{
                 {"_id", updated}, {"party", obj(R"({"partyId": "c1"})")}, {"type", "debit"}, {"totalAmount", 40}}}}));
    // The first pass makes the list the ordinary way. The second creates ReadsAsideFrom with 1, so
    // that even two entries go through the path for a large shop; both must give the same result.
    for (const bool aside : {false, true}) {
        std::optional<large_shop::ReadsAsideFrom> large;
        if (aside)
            large.emplace(1);
        // Each pass starts again from the served list, where the entry has 10. The service keeps
        // answering 10 on reload, so 40 can be seen only between the PUT answer and the end of the
        // reload.
        runSync(store->refresh());
        ASSERT_EQ(store->entries().size(), 2);
        serve("GET", "/profile", FakeResponse::ok(obj(R"({"business": {}, "user": {}})")));
        QList<std::pair<QString, double>> whileReloading;
        const auto watch = QObject::connect(store.get(), &DemoStore::changed, store.get(), [&] {
            // Keeps the first list seen during the reload; later notifications may already reflect
            // reloaded records.
            if (store->loading() && whileReloading.isEmpty()) {
                for (const EntryPtr& entry : store->entries())
                    whileReloading.append({entry->id, entry->amount});
            }
        });
        // A copy, since changing the amount on the store's own object would alter the list before
        // anything is saved.
        auto entry = std::make_shared<LedgerEntry>(*store->entries().first());
        entry->amount = 40;
        runSync(store->saveEntry(entry, std::make_shared<ChangeIntent>()));
        // The handler refers to whileReloading, which ends with this pass; left connected, it
        // would write to a dead list during the next refresh.
        QObject::disconnect(watch);
        // The saved entry goes to the end of the list and its old version is gone, hence other
        // before updated.
        EXPECT_EQ(whileReloading, (QList<std::pair<QString, double>>{{other, 5}, {updated, 40}})) << "aside " << aside;
        EXPECT_EQ(store->reloadAfterChangeFailure(), nullptr);
        serve("GET", "/profile", FakeResponse::ok(obj(R"({"business": {}, "user": {}})")));
    }
}

TEST_F(StoreChanges, ASaveWhoseReloadFailsStillSucceeds)
{
    serve("POST", "/customers", FakeResponse::ok(savedCustomer(remoteId(4), "Asha")));
    // The reload asks for the profile, so refusing that one request makes the whole reload fail
    // while the save itself goes through.
    serve("GET", "/profile", FakeResponse::refuse(500, "Profile store down."));
    auto party = std::make_shared<Party>();
    party->id = "100";

    // Must return without throwing: the record is saved, and reporting a failure would invite the
    // user to save it twice.
    runSync(store->saveParty(party, std::make_shared<ChangeIntent>()));

    EXPECT_EQ(party->id, remoteId(4));
    // error() puts the reason after a notice that the save worked, while
    // reloadAfterChangeFailure() holds the bare reason.
    EXPECT_EQ(store->error(), "Saved on the server. Refresh failed: Profile store down.");
    EXPECT_EQ(storeErrorText(store->reloadAfterChangeFailure()), "Profile store down.");
    ASSERT_EQ(store->parties().size(), 1);  // the local swap stays
    EXPECT_EQ(store->parties()[0]->id, remoteId(4));
    // Lookup by id must follow the swap too: the new id finds the very object in the list and the
    // local id finds nothing.
    EXPECT_EQ(store->partyFor(remoteId(4)), store->parties()[0]);
    EXPECT_EQ(store->partyFor("100"), nullptr);
    EXPECT_FALSE(store->saving());
    EXPECT_FALSE(store->loading());
}

// The party figures are read once per content of the lists: a change whose reload fails must
// still show in them, saved and deleted alike.
TEST_F(StoreChanges, AnEntryChangeWhoseReloadFailsStillShowsInThePartyFigures)
{
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Asha", "openingBalance": 100})")}});
    runSync(store->refresh());
    // Asking for the figures here makes the store work them out before the change, so any kept too
    // long would still give 100 after the save.
    EXPECT_EQ(store->balanceFor("c1"), 100);
    EXPECT_EQ(store->partyFacts().at(0).newestEntry, nullptr);

    serve("POST", "/transactions",
          FakeResponse::ok(QJsonObject{{"transaction", obj(R"({"_id": "t1", "party": {"partyId": "c1"},
        "type": "debit", "totalAmount": 40, "transactionDate": "2026-01-05T09:00:00.000Z"})")}}));
    serve("GET", "/profile", FakeResponse::refuse(500, "Profile store down."));
    auto entry = std::make_shared<LedgerEntry>(QDateTime(QDate(2026, 1, 5), QTime(9, 0)), "100", true, "", "c1", 40);
    runSync(store->saveEntry(entry, std::make_shared<ChangeIntent>()));
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->balanceFor("c1"), 140);
    ASSERT_NE(store->partyFacts().at(0).newestEntry, nullptr);
    EXPECT_EQ(*store->partyFacts().at(0).newestEntry, store->entries()[0]->date);

    serve("DELETE", "/transactions/t1", FakeResponse::ok());
    runSync(store->deleteEntry("t1"));
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_EQ(store->balanceFor("c1"), 100);
    EXPECT_EQ(store->partyFacts().at(0).newestEntry, nullptr);
}

TEST_F(StoreChanges, AFailedRefreshAfterASaveReadsAsOneSentenceInTheUsersLanguage)
{
    testing_support::ScopedLanguage marathi("mr");
    serve("POST", "/customers", FakeResponse::ok(savedCustomer(remoteId(5), "Asha")));
    serve("GET", "/profile", FakeResponse::refuse(500, "Request failed."));
    auto party = std::make_shared<Party>();
    party->id = "100";

    runSync(store->saveParty(party, std::make_shared<ChangeIntent>()));

    // The reason is itself a known message, so both the notice and the reason inside it have to be
    // translated for the sentence to read as one.
    EXPECT_EQ(store->error(), "सर्व्हरवर जतन झाले. रिफ्रेश होऊ शकले नाही: विनंती पूर्ण होऊ शकली नाही.");
}

TEST_F(StoreChanges, ClearWhileAChangeWaitsDropsItsResult)
{
    serve("POST", "/customers", FakeResponse::ok(savedCustomer(remoteId(5), "Asha")));
    const auto hold = holdAnswers("POST", "/customers");
    auto party = std::make_shared<Party>();
    party->id = "100";
    auto running = store->saveParty(party, std::make_shared<ChangeIntent>());
    store->clear();
    // Set to zero after clear, so that only notifications caused by the late answer are counted.
    notifications = 0;
    hold->release();

    // The change ends quietly: its answer belongs to contents that were cleared, so it neither
    // adds the party nor starts a reload.
    runSync(std::move(running));

    EXPECT_TRUE(store->parties().isEmpty());
    EXPECT_EQ(count("GET", "/customers"), 0);
    EXPECT_FALSE(store->saving());
    EXPECT_FALSE(store->error().has_value());
    EXPECT_EQ(notifications, 0);
}

TEST_F(StoreChanges, TheStoreOutlivesItsOwnerWhileAChangeRuns)
{
    serve("POST", "/customers", FakeResponse::ok(savedCustomer(remoteId(6), "Asha")));
    const auto hold = holdAnswers("POST", "/customers");
    auto party = std::make_shared<Party>();
    party->id = "100";
    // A weak pointer watches the store without keeping it alive, so once the fixture lets go, the
    // running change is what holds it.
    std::weak_ptr<DemoStore> watch = store;
    auto running = store->saveParty(party, std::make_shared<ChangeIntent>());
    store->dispose();
    store.reset();  // the workspace let go
    EXPECT_FALSE(watch.expired());
    hold->release();
    runSync(std::move(running));
    EXPECT_TRUE(watch.expired());
    store = DemoStore::create();  // for TearDown
}

TEST_F(StoreChanges, SavesSendTheirBodiesAndWriteBack)
{
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Asha", "phone": "9876543210"})")}});
    runSync(store->refresh());

    // This answer names the id "id" where others use "_id"; either is accepted.
    serve("POST", "/transactions", FakeResponse::ok(obj(R"({"transaction": {"id": "t9"}})")));
    auto entry = std::make_shared<LedgerEntry>(QDateTime(QDate(2026, 1, 5), QTime(9, 0)), "100", true, "tea", "c1", 40);
    runSync(store->saveEntry(entry, std::make_shared<ChangeIntent>()));
    EXPECT_EQ(entry->id, "t9");
    // Name, type and phone come from the loaded party, not from the entry, which knows just the
    // party's id; hence the refresh at the start.
    EXPECT_EQ(lastBody("POST", "/transactions")["party"].toObject(),
              obj(R"({"partyId": "c1", "partyType": "customer", "name": "Asha", "phone": "9876543210"})"));

    serve("POST", "/estimates",
          FakeResponse::ok(obj(R"({"estimate": {"_id": "e9", "estimateNumber": "EST-2026-009"}})")));
    auto estimate = std::make_shared<DemoBill>();
    estimate->id = "bill-101";
    estimate->isEstimate = true;
    estimate->number = "EST-2026-009";
    runSync(store->saveBill(estimate, std::make_shared<ChangeIntent>()));
    EXPECT_EQ(estimate->id, "e9");
    EXPECT_EQ(estimate->number, "EST-2026-009");
    EXPECT_EQ(lastBody("POST", "/estimates")["number"].toString(), "EST-2026-009");

    // Extra product fields live outside Product, under its id, so they must be stored under the
    // local id "102" before the save reads them into the body.
    ProductMeta::instance().save("102", ProductExtras{.sku = "RICE"});
    serve("POST", "/products", FakeResponse::ok(obj(R"({"product": {"_id": "p9", "barcode": "MN000009"}})")));
    auto product = std::make_shared<Product>("Grains", "102", "Rice", 50, 3);
    runSync(store->saveProduct(product, std::make_shared<ChangeIntent>()));
    EXPECT_EQ(product->id, "p9");
    EXPECT_EQ(product->barcode, "MN000009");
    const QJsonObject productSent = lastBody("POST", "/products");
    EXPECT_EQ(productSent["sku"].toString(), "RICE");
    // No barcode is set, so null is sent and the one in the answer is written back to the product.
    EXPECT_TRUE(productSent["barcode"].isNull());

    serve("POST", "/reminders", FakeResponse::ok(obj(R"({"reminder": {"_id": "r9"}})")));
    // The title is empty here; the body gets "Payment reminder" in its place.
    auto reminder = std::make_shared<DemoReminder>(QDateTime(QDate(2026, 2, 1), QTime(10, 0)), "103", "", "c1", 40);
    runSync(store->saveReminder(reminder, std::make_shared<ChangeIntent>()));
    EXPECT_EQ(reminder->id, "r9");
    EXPECT_EQ(lastBody("POST", "/reminders")["title"].toString(), "Payment reminder");

    serve("POST", "/defaulters", FakeResponse::ok(obj(R"({"defaulter": {"_id": "d9", "evidence": ["x.png"]}})")));
    auto defaulter = std::make_shared<DemoDefaulter>();
    defaulter->id = "104";
    defaulter->partyId = "c1";
    runSync(store->saveDefaulter(defaulter, std::make_shared<ChangeIntent>()));
    EXPECT_EQ(defaulter->id, "d9");
    EXPECT_EQ(lastBody("POST", "/defaulters")["status"].toString(), "active");
}

TEST_F(StoreChanges, DeletesFollowTheRecordKindAndEncodeTheId)
{
    // deleteParty and deleteBill receive an id only. s1 and e1 are loaded so that their kind can
    // be found; ids the store does not know, c404 and b404, go to customers and bills.
    serveList("/suppliers", "suppliers", {QJsonArray{obj(R"({"_id": "s1"})")}});
    serveList("/estimates", "estimates", {QJsonArray{obj(R"({"_id": "e1"})")}});
    runSync(store->refresh());
    for (const char* path : {"/suppliers/s1", "/customers/c404", "/estimates/e1", "/bills/b404",
                             "/transactions/a%2Fb%20c", "/payments/100", "/reminders/r1", "/defaulters/d1"})
        serve("DELETE", path, FakeResponse::ok());

    runSync(store->deleteParty("s1"));
    runSync(store->deleteParty("c404"));
    runSync(store->deleteBill("e1"));
    runSync(store->deleteBill("b404"));
    // The slash and the space must be percent-encoded, or the id would split into two path
    // segments.
    runSync(store->deleteEntry("a/b c"));
    runSync(store->deletePayment("100"));  // a local id is sent too
    runSync(store->deleteReminder("r1"));
    runSync(store->deleteDefaulter("d1"));

    QStringList sent;
    // Each delete is followed by a reload, so the GET requests are left out before comparing the
    // order.
    for (const FakeRequest& request : server.requests()) {
        if (request.method == "DELETE")
            sent.append(request.path.mid(kApi.size()));
    }
    EXPECT_EQ(sent,
              QStringList({"/suppliers/s1", "/customers/c404", "/estimates/e1", "/bills/b404",
                           "/transactions/a%2Fb%20c", "/payments/100", "/reminders/r1", "/defaulters/d1"}));

    server.clearRequests();
    // An empty id is refused before sending; it would leave a path that names the collection and
    // no record.
    EXPECT_EQ(stateMessage([&] { runSync(store->deleteEntry("")); }), "This record is not saved yet.");
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(StoreChanges, ADeletedRecordLeavesTheLocalListsAtOnce)
{
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1"})")}});
    serveList("/transactions", "transactions", {QJsonArray{obj(R"({"_id": "t1", "party": {"partyId": "c1"}})")}});
    serveList("/products", "products", {QJsonArray{obj(R"({"_id": "p1"})"), obj(R"({"_id": "p2"})")}});
    // One movement per product, so the delete of p1 can be seen to take its own movement and leave
    // that of p2.
    serveList("/products/stock-report", "movements",
              {QJsonArray{obj(R"({"product": "p1", "quantity": 1})"), obj(R"({"product": "p2", "quantity": 2})")}});
    runSync(store->refresh());
    // The reload after each delete fails, so what remains is the local effect alone.
    serve("GET", "/profile", FakeResponse::refuse(500, "down"));
    serve("DELETE", "/products/p1", FakeResponse::ok());
    serve("DELETE", "/customers/c1", FakeResponse::ok());

    runSync(store->deleteProduct("p1"));
    ASSERT_EQ(store->products().size(), 1);
    EXPECT_EQ(store->products()[0]->id, "p2");
    ASSERT_EQ(store->movements().size(), 1);
    EXPECT_EQ(store->movements()[0].productId, "p2");

    runSync(store->deleteParty("c1"));
    EXPECT_TRUE(store->parties().isEmpty());
    EXPECT_EQ(store->entries().size(), 1);  // a party's entries stay until the service says otherwise
}

TEST_F(StoreChanges, ConvertingAnEstimateReturnsTheReloadedBill)
{
    const QString billId = remoteId(7);
    serveList("/estimates", "estimates", {QJsonArray{obj(R"({"_id": "e1", "status": "accepted"})")}});
    runSync(store->refresh());
    const BillPtr estimate = store->bills()[0];
    // The answer has no status, so the "Draft" checked below can only come from the reloaded list.
    serve("POST", "/estimates/e1/convert",
          FakeResponse::ok(QJsonObject{{"bill", QJsonObject{{"_id", billId}, {"billNumber", "MN-2026-010"}}}}));
    serveList("/bills", "bills",
              {QJsonArray{QJsonObject{{"_id", billId}, {"billNumber", "MN-2026-010"}, {"status", "draft"}}}});
    serveList("/estimates", "estimates", {QJsonArray{obj(R"({"_id": "e1", "status": "converted"})")}});

    const BillPtr bill = runSync(store->convertEstimate(estimate));

    EXPECT_EQ(bill->id, billId);
    EXPECT_EQ(bill->status, "Draft");  // the reloaded record
    // contains compares shared pointers: the bill returned is the object in the list, not an equal
    // copy.
    EXPECT_TRUE(store->bills().contains(bill));
    // The caller's own estimate, fetched before the reload, is updated as well, so a screen still
    // holding it shows the conversion.
    EXPECT_EQ(estimate->status, "Converted");
    EXPECT_EQ(estimate->convertedToId, billId);
    EXPECT_EQ(requestsTo("/estimates/e1/convert").first().json(), QJsonObject());
}

TEST_F(StoreChanges, LookupCodesAreCheckedTrimmedAndEncoded)
{
    serve("GET", "/products/lookup/ABC-123", FakeResponse::ok(obj(R"({"product": {"_id": "p1", "sku": "ABC-123"}})")));
    serve("GET", "/products/lookup/a%2Fb%20c", FakeResponse::ok(obj(R"({"product": {"_id": "p2"}})")));
    // 64 characters is the longest code accepted; the 65 in the refused list is the first length
    // too many.
    const QString longest(64, QLatin1Char('7'));
    serve("GET", "/products/lookup/" + longest, FakeResponse::ok(obj(R"({"product": {"_id": "p3"}})")));

    // Outer blanks and the line break are cut before the code goes into the path.
    EXPECT_EQ(runSync(store->lookupProductCode("  ABC-123\n"))->id, "p1");
    EXPECT_EQ(runSync(store->lookupProductCode("a/b c"))->id, "p2");
    EXPECT_EQ(runSync(store->lookupProductCode(longest))->id, "p3");
    // Refused: nothing left after trimming, 65 characters, a control character inside, and a lone
    // "." or "..", which URL handling can resolve as a path step instead of a name.
    for (const QString& bad : {QString(), QString("   "), QString(65, QLatin1Char('7')), QString("AB\tC"),
                               QString("AB") + QChar(127), QString("."), QString(" .. ")}) {
        EXPECT_EQ(stateMessage([&] { runSync(store->lookupProductCode(bad)); }),
                  "Enter a valid product barcode or SKU.")
            << bad.toStdString();
    }
    EXPECT_EQ(server.requests().size(), 3);

    // The found products are in the store and the side store, without a reload.
    EXPECT_EQ(store->products().size(), 3);
    EXPECT_EQ(ProductMeta::instance().of("p1").sku, "ABC-123");
    EXPECT_EQ(count("GET", "/products"), 0);
    EXPECT_FALSE(store->error().has_value());
}

TEST_F(StoreChanges, ALookupRunsBesideASaveButNotAcrossASignOut)
{
    serve("POST", "/customers", FakeResponse::ok(savedCustomer(remoteId(8), "Asha")));
    const auto saveHold = holdAnswers("POST", "/customers");
    serve("GET", "/products/lookup/X1", FakeResponse::ok(obj(R"({"product": {"_id": "p1"}})")));
    auto party = std::make_shared<Party>();
    party->id = "100";
    auto saving = store->saveParty(party, std::make_shared<ChangeIntent>());
    // The customer save is still held at this point; a lookup does not wait for it and is not
    // refused as a second change.
    EXPECT_EQ(runSync(store->lookupProductCode("X1"))->id, "p1");
    saveHold->release();
    runSync(std::move(saving));

    serve("GET", "/products/lookup/X2", FakeResponse::ok(obj(R"({"product": {"_id": "p2"}})")));
    const auto lookupHold = holdAnswers("GET", "/products/lookup/X2");
    auto lookup = store->lookupProductCode("X2");
    // Cleared between request and answer: the answer is a good one, but its product must not land
    // in the emptied store, so the caller gets an error.
    store->clear();
    lookupHold->release();
    EXPECT_EQ(stateMessage([&] { runSync(std::move(lookup)); }), "Session changed. Scan again.");
    EXPECT_TRUE(store->products().isEmpty());
}

TEST_F(StoreChanges, ABarcodeIsAssignedAndTheReloadedProductReturned)
{
    serveList("/products", "products", {QJsonArray{obj(R"({"_id": "p1", "name": "Rice"})")}});
    runSync(store->refresh());
    serve("POST", "/products/p1/barcode", FakeResponse::ok(obj(R"({"product": {"_id": "p1", "barcode": "MN01"}})")));
    serveList("/products", "products", {QJsonArray{obj(R"({"_id": "p1", "name": "Rice", "barcode": "MN01"})")}});

    // The POST answer has no name, while the reloaded record has both name and barcode; the
    // product returned is the one the store finds by id.
    const ProductPtr product = runSync(store->ensureProductBarcode(store->products()[0]));
    EXPECT_EQ(product->barcode, "MN01");
    EXPECT_EQ(product->name, "Rice");
    EXPECT_EQ(product, store->productFor("p1"));

    serve("POST", "/products/p1/barcode", FakeResponse::ok(obj(R"({"product": {"_id": "p1", "barcode": "MN01"}})")));
    const auto hold = holdAnswers("POST", "/products/p1/barcode");
    auto running = store->ensureProductBarcode(product);
    // Unlike a save, which ends quietly after clear, this call owes its caller a product and so
    // has to fail.
    store->clear();
    hold->release();
    EXPECT_EQ(stateMessage([&] { runSync(std::move(running)); }), "Session changed. Open the product again.");
}

TEST_F(StoreChanges, StockAdjustmentsAreCheckedBeforeSending)
{
    serveList("/products", "products", {QJsonArray{obj(R"({"_id": "p1", "stock": 5})")}});
    runSync(store->refresh());
    server.clearRequests();

    struct Refusal {
        const char* name;
        StockAdjustment adjustment;
    };
    // Stock is 5, so taking 6 is one too many. Each case must return false without a request.
    const Refusal refusals[] = {
        {"unknown product", {.add = true, .productId = "p404", .quantity = 1}},
        {"zero", {.add = true, .productId = "p1", .quantity = 0}},
        {"negative", {.add = true, .productId = "p1", .quantity = -3}},
        {"more than in stock", {.add = false, .productId = "p1", .quantity = 6}},
    };
    for (const Refusal& r : refusals)
        EXPECT_FALSE(runSync(store->adjustProductStock(r.adjustment, std::make_shared<ChangeIntent>()))) << r.name;
    EXPECT_EQ(server.requests().size(), 0);

    serve("PATCH", "/products/p1/stock", FakeResponse::ok());
    // Taking all 5 is allowed. The reason is sent in lower case, and add = false becomes
    // "subtract".
    EXPECT_TRUE(runSync(store->adjustProductStock(
        {.add = false, .note = "broken jar", .productId = "p1", .quantity = 5, .reason = "Damage"},
        std::make_shared<ChangeIntent>())));
    // "Theft" is not among the reasons passed on and is sent as "adjustment".
    EXPECT_TRUE(runSync(store->adjustProductStock({.add = true, .productId = "p1", .quantity = 2, .reason = "Theft"},
                                                  std::make_shared<ChangeIntent>())));
    const auto sent = requestsTo("/products/p1/stock");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].json(),
              obj(R"({"quantity": 5, "operation": "subtract", "reason": "damage", "note": "broken jar"})"));
    EXPECT_EQ(sent[1].json()["reason"].toString(), "adjustment");
    EXPECT_EQ(sent[1].json()["operation"].toString(), "add");

    // A refused request is an error, not a false.
    serve("PATCH", "/products/p1/stock", FakeResponse::refuse(409, "Stock changed."));
    EXPECT_ANY_THROW(runSync(
        store->adjustProductStock({.add = true, .productId = "p1", .quantity = 1}, std::make_shared<ChangeIntent>())));
}

}  // namespace
}  // namespace state_test
