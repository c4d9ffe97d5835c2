// Changes pressed again after their answer was lost, on a scripted service that keeps no keys of
// its own: each goes again under the key it had, and other input under a new one.
#include "features/contacts/contact_import.h"
#include "features/defaulters/declare_draft.h"
#include "features/reminders/bulk_reminders.h"
#include "shell/reminder_form.h"
#include "state/change_intent.h"
#include "state/reminder_sending.h"
#include "state/reminder_service.h"

#include "support/store_fixture.h"

#include <QJsonArray>

#include <functional>

namespace state_test {
namespace {

// Gives the store one customer, the party that the reminders, the report and the declaration below
// refer to by id.
class IntentKeys : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        serveList(
            "/customers", "customers",
            {QJsonArray{obj(R"({"_id": "c00000000000000000000001", "name": "Asha Stores", "phone": "9876543210"})")}});
        // The store must know the customer before a press builds a change for that party.
        runSync(store->refresh());
    }

    // A press whose failure, if any, is swallowed: the test looks at what was sent.
    static void pressIgnoringFailure(const std::function<void()>& press)
    {
        // A std::exception is expected when the answer is dropped. Since it is swallowed, a press
        // that sent nothing goes unnoticed here; the count of keys in the test catches it.
        try {
            press();
        } catch (const std::exception&) {}
    }

    // Must stay equal to the _id served in SetUp.
    const QString customerId = QStringLiteral("c00000000000000000000001");
};

TEST_F(IntentKeys, EachChangePressedAgainAfterALostAnswerCarriesItsKeyAndOtherInputANewOne)
{
    const QJsonObject reminder{{"reminder", QJsonObject{{"_id", remoteId(7)}}}};
    // These answers stand for the whole test, because a press may need requests other than the one
    // whose answer is lost. The declaration, for instance, must come back with id 8 before its
    // evidence can go to that record's path.
    serve("POST", "/reminders/" + remoteId(7) + "/send", FakeResponse::ok(QJsonObject{{"sent", true}}));
    serve("PUT", "/defaulters/" + remoteId(8),
          FakeResponse::ok(QJsonObject{{"defaulter", QJsonObject{{"_id", remoteId(8)}}}}));
    serve("POST", "/defaulters", FakeResponse::ok(QJsonObject{{"defaulter", QJsonObject{{"_id", remoteId(8)}}}}));

    // Only the message varies between calls, so two bodies built here differ in that one field.
    const auto fields = [this](const QString& message) {
        return ReminderFields{.channel = ReminderChannel::whatsapp,
                              .message = message,
                              .partyId = customerId,
                              .scheduledAt = QDateTime(QDate(2026, 2, 1), QTime(9, 0)),
                              .title = QStringLiteral("Dues"),
                              .amount = 500,
                              .type = ReminderType::payment};
    };
    // What each screen holds while it is open.
    const auto formChange = std::make_shared<ChangeIntent>();
    // These holders are made once, outside the presses. Made inside a press, they would start
    // empty each time and the second press could not find the key of the first. The plural kind
    // serves the screens that can send several changes in one press, such as one reminder for each
    // report.
    const auto bulkChanges = std::make_shared<ChangeIntents>();
    const ReminderSender sender;
    const auto delivery = std::make_shared<ChangeIntent>();
    const auto importChanges = std::make_shared<ChangeIntents>();
    const auto draft = std::make_shared<defaulters::DeclareDraft>(store, customerId);
    draft->setAmountText(QStringLiteral("500"));
    draft->setDaysText(QStringLiteral("40"));
    // The file's name stays the same in the other input below and only its bytes change, so the
    // key has to follow the content.
    draft->addEvidence({QStringLiteral("bill.pdf"), "%PDF-1.4 one"});
    // Shared with the bulk case, which raises the amount from 500 to 650 in place to make its
    // other input.
    const auto report = std::make_shared<DemoDefaulter>();
    report->id = remoteId(9);
    report->partyId = customerId;
    report->dueAmount = 500;

    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        std::function<void()> press;
        std::function<void()> pressOther;  // the same screen with other input
    };
    const std::vector<Case> cases{
        {"the reminder form's create", "POST", "/reminders",
         [&] { runSync(ReminderService::create(store, fields("Please pay"), QString(), formChange)); },
         [&] { runSync(ReminderService::create(store, fields("Please pay soon"), QString(), formChange)); }},
        {"bulk reminders, pressed again later", "POST", "/reminders",
         [&] {
             // The clock moves 90 s before each press, so the second is made at a later time than
             // the first and must still count as the same change.
             doubles.clock->set(doubles.clock->now().addSecs(90));
             runSync(reminders::sendBulkReminders(store, {report}, bulkChanges));
         },
         [&] {
             report->dueAmount = 650;
             runSync(reminders::sendBulkReminders(store, {report}, bulkChanges));
         }},
        {"the reminder sender's create, pressed again later", "POST", "/reminders",
         [&] {
             doubles.clock->set(doubles.clock->now().addSecs(90));
             // The body is built anew for each press and its scheduledAt is the current time. The
             // two bodies therefore differ by 90 s in that field, and the key must stay the same
             // all the same.
             QJsonObject body = newReminderBody(*store, fields("Dues of 500"));
             body.insert("scheduledAt", doubles.clock->now().toString(Qt::ISODate));
             runSync(sender.send(store, body, delivery));
         },
         [&] { runSync(sender.send(store, newReminderBody(*store, fields("Dues of 650")), delivery)); }},
        {"a declaration's evidence", "POST", "/defaulters/" + remoteId(8) + "/evidence",
         [&] { runSync(draft->submit()); },
         [&] {
             // Swaps the one file for another of the same name on the same draft, so the draft
             // itself carries over from the lost presses.
             draft->removeEvidence(0);
             draft->addEvidence({QStringLiteral("bill.pdf"), "%PDF-1.4 two"});
             runSync(draft->submit());
         }},
        {"an import's chunk", "POST", "/customers/bulk",
         [&] {
             runSync(contacts::sendContacts(
                 {contacts::ImportCandidate{.name = QStringLiteral("Ravi"), .phone = QStringLiteral("9123456780")}},
                 PartyKind::customer, importChanges));
         },
         [&] {
             runSync(contacts::sendContacts(
                 {contacts::ImportCandidate{.name = QStringLiteral("Meena"), .phone = QStringLiteral("9123456781")}},
                 PartyKind::customer, importChanges));
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Lost twice: the press made again goes under the same key; the other input, answered,
        // under its own.
        const QJsonObject answer = test.path == "/customers/bulk"
            ? QJsonObject{{"summary", QJsonObject{{"created", 1}}}}
            : (test.path == "/reminders" ? reminder : QJsonObject{{"defaulter", QJsonObject{{"_id", remoteId(8)}}}});
        // The first two requests lose their answer and the third gets one. With keys written as
        // letters, the three requests should go out as A, A, B.
        server.onSequence(test.method, kApi + test.path,
                          {FakeResponse::drop(), FakeResponse::drop(), FakeResponse::ok(answer)});
        // Three of the cases post to /reminders. Without this, the second of them would find the
        // first one's three keys as well and count six.
        server.clearRequests();

        pressIgnoringFailure(test.press);
        pressIgnoringFailure(test.press);
        pressIgnoringFailure(test.pressOther);

        const QList<QByteArray> keys = keysTo(test.method, test.path);
        // Exactly one request for each press: a press that sent nothing, or a dropped request
        // repeated by itself, changes the count. It is an ASSERT because the lines below index the
        // list.
        ASSERT_EQ(keys.size(), 3);
        // Two missing keys would also be equal, so the length shows that a key was really sent.
        EXPECT_EQ(keys[0].size(), 32) << keys[0].toStdString();
        EXPECT_EQ(keys[1], keys[0]) << "pressed again after the lost answer";
        EXPECT_NE(keys[2], keys[0]) << "other input is another change";
        EXPECT_EQ(keys[2].size(), 32) << keys[2].toStdString();
    }
}

}  // namespace
}  // namespace state_test
