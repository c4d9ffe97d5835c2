/*
 * Runs PaymentService against a fake HTTP service and checks what it sends and what it leaves
 * behind. The save tests set the service's answers, run the call to its end with runSync, then
 * read back the recorded requests, the store's list and the payment they passed in. A save sends
 * the body, takes the id and JSON from the answer, then reloads the payments; the tests break that
 * chain at different points. Details that the reloaded list does not carry are held by
 * PaymentService itself, outside the store, so they have to be cleared between tests.
 */
#include "rules_fixture.h"
#include "core/detached_task.h"
#include "state/change_intent.h"
#include "state/payment_service.h"

namespace {

using namespace rules_test;

class PaymentServiceTest : public StoreFixture {
protected:
    // The two parties go in before load(), because a save looks its party up in the loaded store
    // and refuses an unknown one.
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The kept details are static and keyed by payment id, and the tests reuse small rid()
        // numbers, so one test's details could otherwise show up in the next.
        PaymentService::clear();
        setList("/customers", arr(R"([{"_id": "c1", "name": "Asha", "phone": "9876543210"}])"));
        setList("/suppliers", arr(R"([{"_id": "s1", "name": "Mill", "phone": "9000000009"}])"));
        load();
    }

    // Each call makes a new record with an empty raw, so a test can tell whether a save wrote to
    // it: the id moves from "100" to the service's id and raw gets filled.
    static PaymentPtr payment(const char* status, const char* mode, const char* partyId = "c1")
    {
        auto p = std::make_shared<DemoPayment>();
        p->id = QStringLiteral("100");
        p->partyId = QString::fromLatin1(partyId);
        p->amount = 1500;
        p->date = QDateTime(QDate(2026, 1, 20), QTime(10, 0));  // 04:30 UTC
        p->direction = QStringLiteral("Received");
        p->mode = QString::fromLatin1(mode);
        p->status = QString::fromLatin1(status);
        p->reference = QStringLiteral("REF1");
        p->notes = QStringLiteral("first half");
        return p;
    }

    // POST /payments answers with the body and this id; the reload lists what `listed` holds.
    void answerSaves(const QString& id, QJsonObject extra = {})
    {
        // Captures by value, since the handler runs when a request arrives, long after answerSaves
        // has returned.
        auto handler = [id, extra](const FakeRequest& request) {
            QJsonObject saved = request.json();
            saved.insert("_id", id);
            // Extras go in last, so they replace a sent key of the same name. The service can thus
            // answer with a different paidAt than it was given.
            for (auto it = extra.begin(); it != extra.end(); ++it)
                saved.insert(it.key(), it.value());
            return FakeResponse::ok(QJsonObject{{"payment", saved}});
        };
        // One handler serves both routes, so a test can create a payment and then update it under
        // the id it was given.
        serve("POST", "/payments", handler);
        serve("PUT", "/payments/" + id, handler);
    }

    // Needs at least one non-GET request to the path, as last() must not be called on an empty
    // list.
    QJsonObject lastBody(const QString& path) const { return changesTo(path).last().json(); }
};

TEST_F(PaymentServiceTest, BodyCarriesTheTimesOfItsStatus)
{
    answerSaves(rid(1));
    runSync(PaymentService::save(store, payment("Scheduled", "UPI"), std::make_shared<ChangeIntent>(),
                                 {.upiId = "shop@upi", .bankName = {}, .isNew = true}));
    const QJsonObject scheduled = lastBody("/payments");
    // Compares the whole object, so an extra key fails too: a scheduled payment has no paidAt, and
    // an empty bank name adds no bankDetails. The party's name and phone come from the loaded
    // customer, since the payment holds just the id "c1".
    EXPECT_EQ(scheduled, obj(R"({
        "party": {"partyId": "c1", "partyType": "customer", "name": "Asha", "phone": "9876543210"},
        "amount": 1500, "type": "received", "paymentMode": "upi", "status": "pending", "referenceNo": "REF1",
        "notes": "first half", "upiId": "shop@upi", "scheduledAt": "2026-01-20T04:30:00.000Z"})"));

    PaymentPtr card = payment("Completed", "Card", "s1");
    card->direction = QStringLiteral("Paid");
    // The account number exists only in the raw JSON. It must survive next to the new bank name,
    // so bankDetails is merged and not rebuilt.
    card->raw = obj(R"({"bankDetails": {"accountNumber": "001"}})");
    runSync(
        PaymentService::save(store, card, std::make_shared<ChangeIntent>(), {.upiId = "shop@upi", .bankName = "SBI"}));
    const QJsonObject completed = lastBody("/payments");
    // A missing key would read as Undefined, which differs from Null, so this also proves that the
    // key is sent with an explicit null.
    EXPECT_EQ(completed.value("upiId"), QJsonValue(QJsonValue::Null));  // not a UPI payment
    EXPECT_EQ(completed.value("paidAt"), QStringLiteral("2026-01-20T04:30:00.000Z"));
    EXPECT_FALSE(completed.contains("scheduledAt"));
    EXPECT_EQ(completed.value("type"), QStringLiteral("paid"));
    EXPECT_EQ(completed.value("bankDetails"), obj(R"({"accountNumber": "001", "bankName": "SBI"})"));
    EXPECT_EQ(completed.value("party").toObject().value("partyType"), QStringLiteral("supplier"));

    runSync(PaymentService::save(store, payment("Failed", "Bank transfer"), std::make_shared<ChangeIntent>()));
    const QJsonObject failed = lastBody("/payments");
    EXPECT_EQ(failed.value("paymentMode"), QStringLiteral("bank_transfer"));
    EXPECT_EQ(failed.value("status"), QStringLiteral("failed"));
    EXPECT_FALSE(failed.contains("paidAt"));
    EXPECT_FALSE(failed.contains("scheduledAt"));
    EXPECT_FALSE(failed.contains("bankDetails"));  // no bank name given
}

TEST_F(PaymentServiceTest, SavedPaymentIsTheStoresCopyWithItsDetails)
{
    answerSaves(rid(1), QJsonObject{{"paidAt", "2026-01-20T04:30:00Z"}});
    // The reloaded record has neither upiId nor bankDetails, so the details checked at the end
    // can't have come from the list. Its id is rid(1) written out, which lets the save find it
    // there.
    setList("/payments", arr(R"([{"_id": "000000000000000000000001", "party": {"partyId": "c1"}, "amount": 1500,
                                  "type": "received", "paymentMode": "upi", "status": "completed"}])"));
    const PaymentPtr given = payment("Completed", "UPI");
    const PaymentPtr saved = runSync(
        PaymentService::save(store, given, std::make_shared<ChangeIntent>(), {.upiId = "shop@upi", .bankName = "SBI"}));
    // Shared pointers compare by address: the result is the very object in the store, not the one
    // passed in.
    EXPECT_EQ(saved, store->payments().first());
    EXPECT_EQ(store->payments().size(), 1);
    // The caller's own object is updated as well, so it no longer carries the local id "100".
    EXPECT_EQ(given->id, rid(1));
    EXPECT_EQ(given->raw.value("_id"), rid(1));
    EXPECT_EQ(PaymentService::metaFor(rid(1)),
              (PaymentMeta{"shop@upi", "SBI", QDateTime(QDate(2026, 1, 20), QTime(10, 0))}));
}

TEST_F(PaymentServiceTest, ReloadFailureKeepsTheSavedPaymentOnce)
{
    answerSaves(rid(2));
    // Set after SetUp has loaded the store, so the failure hits the reload that follows the save.
    serve("GET", "/payments", FakeResponse::refuse(500, "Payments unavailable"));
    const PaymentPtr given = payment("Completed", "Cash");
    const int before = notifications;
    const PaymentPtr saved = runSync(PaymentService::save(store, given, std::make_shared<ChangeIntent>()));
    // With no reloaded record to return, the passed object itself goes into the store and becomes
    // the result.
    EXPECT_EQ(saved, given);
    EXPECT_EQ(store->payments().size(), 1);
    EXPECT_GT(notifications, before);

    // Saving it again (an update) does not add it a second time.
    runSync(PaymentService::save(store, given, std::make_shared<ChangeIntent>(),
                                 {.upiId = {}, .bankName = {}, .isNew = false}));
    // The first save gave the payment its service id, so with isNew false the request goes to
    // /payments/<id>.
    EXPECT_EQ(changesTo("/payments/" + rid(2)).size(), 1);
    EXPECT_EQ(store->payments().size(), 1);
}

TEST_F(PaymentServiceTest, UpdateWithFailedReloadReplacesTheStaleRecord)
{
    setList("/payments", arr(R"([{"_id": "000000000000000000000003", "party": {"partyId": "c1"}, "amount": 100,
                                  "type": "received", "paymentMode": "cash", "status": "completed", "notes": "old"}])"));
    // SetUp loaded an empty payments list; a second load brings the old record into the store.
    load();
    const PaymentPtr stale = store->payments().first();
    // Edits a copy, so the record in the store still holds 100 and "old" when the save starts.
    auto edited = std::make_shared<DemoPayment>(*stale);
    edited->amount = 250;
    edited->notes = QStringLiteral("corrected");
    answerSaves(rid(3));
    serve("GET", "/payments", FakeResponse::refuse(500, "Payments unavailable"));
    const int before = notifications;

    const PaymentPtr result = runSync(PaymentService::save(store, edited, std::make_shared<ChangeIntent>(),
                                                           {.upiId = {}, .bankName = {}, .isNew = false}));
    EXPECT_EQ(store->payments().size(), 1);
    EXPECT_EQ(result, store->payments().first());
    EXPECT_EQ(result->amount, 250);
    EXPECT_EQ(result->notes, QStringLiteral("corrected"));
    // The raw JSON must follow the edit too, as later saves and details are read from it.
    EXPECT_EQ(result->raw.value("notes"), QStringLiteral("corrected"));
    EXPECT_GT(notifications, before);
    // Replaced, not written over: a reader that still holds the old record sees it whole.
    EXPECT_EQ(stale->amount, 100);
    EXPECT_EQ(stale->notes, QStringLiteral("old"));
}

TEST_F(PaymentServiceTest, RefusalsChangeNothing)
{
    // Unknown party: nothing is sent.
    EXPECT_EQ(stateMessage([&] {
                  runSync(PaymentService::save(store, payment("Completed", "Cash", "gone"),
                                               std::make_shared<ChangeIntent>()));
              }),
              QStringLiteral("The selected account is no longer available."));
    EXPECT_TRUE(changesTo("/payments").isEmpty());

    // A saved record without an id.
    serve("POST", "/payments", FakeResponse::ok(obj(R"({"payment": {"amount": 1500}})")));
    // The same object goes through the remaining refusals, so its id "100" and empty raw show that
    // none of them wrote to it.
    const PaymentPtr given = payment("Completed", "Cash");
    EXPECT_EQ(stateMessage([&] { runSync(PaymentService::save(store, given, std::make_shared<ChangeIntent>())); }),
              QStringLiteral("The server returned an incomplete saved record. Refresh before retrying."));
    EXPECT_EQ(given->id, QStringLiteral("100"));
    EXPECT_TRUE(given->raw.isEmpty());
    EXPECT_TRUE(store->payments().isEmpty());

    // The signed-in account changes while the request runs.
    serve("POST", "/payments", [this](const FakeRequest&) {
        // Signs out before the answer is returned. The answer itself is complete, so the refusal
        // can come only from checking the account again after the request.
        runDetached(client->clearSession(), QStringLiteral("test sign-out"));
        return FakeResponse::ok(obj(R"({"payment": {"_id": "000000000000000000000009"}})"));
    });
    EXPECT_EQ(stateMessage([&] { runSync(PaymentService::save(store, given, std::make_shared<ChangeIntent>())); }),
              QStringLiteral("The signed-in account changed."));
    EXPECT_EQ(given->id, QStringLiteral("100"));
    EXPECT_TRUE(store->payments().isEmpty());

    // A refused request passes its error on.
    serve("POST", "/payments", FakeResponse::refuse(422, "Amount is required"));
    try {
        runSync(PaymentService::save(store, given, std::make_shared<ChangeIntent>()));
        ADD_FAILURE() << "no failure";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Amount is required"));
    }
    EXPECT_TRUE(given->raw.isEmpty());
}

TEST_F(PaymentServiceTest, CompleteAndCancelThenReload)
{
    const PaymentPtr scheduled = payment("Scheduled", "UPI");
    scheduled->id = rid(5);
    serve("PUT", "/payments/" + rid(5), FakeResponse::ok(obj(R"({"payment": {}})")));
    serve("PATCH", "/payments/" + rid(5) + "/cancel", FakeResponse::ok());
    // Loading has already read the list, so reloads are counted from here.
    const int reloads = count("GET", "/payments");

    // The time paid comes from the clock, 15 January, and not from the payment's own date of 20
    // January.
    runSync(PaymentService::complete(store, scheduled, std::make_shared<ChangeIntent>()));
    // The fixed clock's 10:00 local is 04:30 UTC.
    EXPECT_EQ(lastBody("/payments/" + rid(5)), obj(R"({"status": "completed", "paidAt": "2026-01-15T04:30:00.000Z"})"));

    serve("GET", "/payments", FakeResponse::refuse(500, "down"));  // a failed reload is ignored
    runSync(PaymentService::cancel(store, scheduled));
    const QList<FakeRequest> cancels = changesTo("/payments/" + rid(5) + "/cancel");
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_EQ(cancels[0].method, QByteArray("PATCH"));
    EXPECT_TRUE(cancels[0].body.isEmpty());
    // One reload for the completion and one for the cancel; the refused one still counts as a
    // request.
    EXPECT_EQ(count("GET", "/payments"), reloads + 2);

    // A refused completion does not reload.
    serve("PUT", "/payments/" + rid(5), FakeResponse::refuse(409, "Already completed"));
    EXPECT_THROW(runSync(PaymentService::complete(store, scheduled, std::make_shared<ChangeIntent>())), ApiException);
    EXPECT_EQ(count("GET", "/payments"), reloads + 2);
}

TEST_F(PaymentServiceTest, DetailsComeFromTheJsonOrTheCache)
{
    DemoPayment local;
    local.id = QStringLiteral("101");
    EXPECT_EQ(PaymentService::hydratedMeta(local), PaymentMeta{});

    DemoPayment saved;
    saved.id = rid(7);
    // Midnight UTC becomes 05:30 local time in the expected details.
    saved.raw = obj(R"({"upiId": "a@upi", "bankDetails": {"bankName": "HDFC"}, "paidAt": "2026-01-01T00:00:00Z"})");
    const PaymentMeta meta = PaymentService::hydratedMeta(saved);
    EXPECT_EQ(meta, (PaymentMeta{"a@upi", "HDFC", QDateTime(QDate(2026, 1, 1), QTime(5, 30))}));
    // Reading the details from JSON also stores them under the id, so a later lookup needs no
    // record.
    EXPECT_EQ(PaymentService::metaFor(rid(7)), meta);

    PaymentService::clear();
    EXPECT_EQ(PaymentService::metaFor(rid(7)), PaymentMeta{});
}

}  // namespace
