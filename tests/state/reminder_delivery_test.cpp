// A reminder's delivery pressed again after its answer was lost, on a scripted service that keeps
// no keys: the press reads the reminders afresh first. Sent at or after the first press, the
// delivery is done and nothing more is sent; otherwise the same delivery goes once more under its
// key. A failed read fails the press and sends nothing.
#include "state/change_intent.h"
#include "state/reminder_service.h"

#include "support/lost_answer.h"
#include "support/store_fixture.h"

#include <QJsonArray>

namespace state_test {
namespace {

using testing_support::Stored;

class ReminderDelivery : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        serveList("/customers", "customers",
                  {QJsonArray{obj(R"({"_id": "c1", "name": "Anil Jadhav", "phone": "9822000003"})")}});
        serveMember("/reminders", "reminders", &reminders);
    }

    // The service carries out a delivery: the reminder is sent now, by the service's clock.
    FakeResponse deliver(const FakeRequest&)
    {
        QJsonObject record = reminders[0].toObject();
        record.insert("status", "sent");
        record.insert("sentAt", doubles.clock->now().toUTC().toString(Qt::ISODateWithMs));
        reminders[0] = record;
        return FakeResponse::ok(QJsonObject{{"sent", true}, {"reminder", record}});
    }

    QList<QByteArray> deliveryKeys() const
    {
        QList<QByteArray> keys;
        for (const FakeRequest& request : requestsTo("/reminders/" + id + "/send"))
            keys.append(request.header("Idempotency-Key"));
        return keys;
    }

    bool sendOnce(const std::shared_ptr<ChangeIntent>& intent)
    {
        return runSync(ReminderService::send(store, id, intent, QStringLiteral("Reminder delivery failed")));
    }

    const QString id = remoteId(7);
    QJsonArray reminders;
};

TEST_F(ReminderDelivery, PressedAgainAfterALostAnswerItIsSentOnce)
{
    struct Case {
        const char* name;
        Stored when;
        // The reminder before the first press: pending, or sent an hour before by an earlier delivery.
        bool sentBefore;
        int deliveries;  // POST /reminders/<id>/send in all
    };
    const Case cases[] = {
        {"sent by the lost request", Stored::byTheLostRequest, false, 1},
        {"sent after the client gave up", Stored::afterTheClientGaveUp, false, 1},
        {"not sent", Stored::never, false, 2},
        {"not sent, though sent once before the first press", Stored::never, true, 2},
        {"sent again after the client gave up, sent once before", Stored::afterTheClientGaveUp, true, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QJsonObject record{{"_id", id},
                           {"party", QJsonObject{{"partyId", "c1"}}},
                           {"amount", 3336.5},
                           {"title", "Payment reminder"},
                           {"message", "Please pay"},
                           {"status", test.sentBefore ? "sent" : "pending"},
                           {"scheduledAt", doubles.clock->now().toUTC().toString(Qt::ISODateWithMs)}};
        if (test.sentBefore)
            record.insert("sentAt", doubles.clock->now().addSecs(-3600).toUTC().toString(Qt::ISODateWithMs));
        reminders = QJsonArray{record};
        runSync(store->refresh());
        server.clearRequests();
        auto first = std::make_shared<FakeRequest>();
        serve("POST", "/reminders/" + id + "/send",
              testing_support::losingTheFirstAnswer(test.when, first,
                                                    [this](const FakeRequest& request) { return deliver(request); }));

        const auto intent = std::make_shared<ChangeIntent>();
        EXPECT_THROW(sendOnce(intent), std::exception);
        ASSERT_TRUE(intent->lost());
        doubles.clock->advance(30);
        if (test.when == Stored::afterTheClientGaveUp)
            deliver(*first);  // after the reload that followed the loss

        const int readsBefore = count("GET", "/reminders");
        EXPECT_TRUE(sendOnce(intent)) << "delivered";
        EXPECT_GT(count("GET", "/reminders"), readsBefore) << "read afresh";
        const QList<QByteArray> keys = deliveryKeys();
        ASSERT_EQ(keys.size(), test.deliveries);
        EXPECT_EQ(keys[0].size(), 32);
        if (keys.size() == 2)
            EXPECT_EQ(keys[1], keys[0]) << "the same delivery under its key";
        EXPECT_FALSE(intent->lost()) << "the delivery has ended";
    }
}

TEST_F(ReminderDelivery, AFailedReadAfterALostAnswerSendsNothing)
{
    reminders = QJsonArray{QJsonObject{{"_id", id},
                                       {"party", QJsonObject{{"partyId", "c1"}}},
                                       {"amount", 500},
                                       {"status", "pending"},
                                       {"scheduledAt", "2026-01-15T04:30:00.000Z"}}};
    runSync(store->refresh());
    server.onSequence("POST", kApi + "/reminders/" + id + "/send",
                      {FakeResponse::drop(), FakeResponse::ok(QJsonObject{{"sent", true}})});
    const auto intent = std::make_shared<ChangeIntent>();
    EXPECT_THROW(sendOnce(intent), std::exception);
    serve("GET", "/reminders", FakeResponse::refuse(503, QStringLiteral("Service unavailable")));
    EXPECT_THROW(sendOnce(intent), std::exception);
    EXPECT_EQ(count("POST", "/reminders/" + id + "/send"), 1) << "nothing sent: the read could not tell";
    EXPECT_TRUE(intent->lost()) << "the next press goes on with it";

    serveMember("/reminders", "reminders", &reminders);
    EXPECT_TRUE(sendOnce(intent));
    const QList<QByteArray> keys = deliveryKeys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[1], keys[0]);
}

}  // namespace
}  // namespace state_test
