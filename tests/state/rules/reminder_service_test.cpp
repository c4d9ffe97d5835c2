/*
 * Runs ReminderService against a fake HTTP service: creating, updating, closing, reopening,
 * sending and deleting reminders. The tests set an answer, run the call with runSync, and compare
 * the recorded body, the store's reminders and the number of list reads. Successful calls that
 * change a reminder on the service are followed by a reload, whose own failure is ignored. Details
 * are looked up through metaFor, which reads the saved JSON when there is some and otherwise keeps
 * a first local version until the reminder is deleted.
 */
#include "rules_fixture.h"
#include "core/detached_task.h"
#include "state/change_intent.h"
#include "state/reminder_service.h"

namespace {

using namespace rules_test;

class ReminderServiceTest : public StoreFixture {
protected:
    // The customer must be loaded before a test runs, since create and update refuse a party that
    // the store does not know.
    void SetUp() override
    {
        StoreFixture::SetUp();
        setList("/customers", arr(R"([{"_id": "c1", "name": "Asha", "phone": "9876543210"}])"));
        load();
    }

    // The interval is filled in although the reminder does not repeat, so a body with a null
    // recurringInterval proves that the flag decides. The note is left unset, which differs from
    // an empty one.
    static ReminderFields fields()
    {
        return ReminderFields{
            .channel = ReminderChannel::sms,
            .message = QStringLiteral("Please pay"),
            .partyId = QStringLiteral("c1"),
            .scheduledAt = QDateTime(QDate(2026, 1, 16), QTime(9, 0)),  // 03:30 UTC
            .title = QStringLiteral("Follow up"),
            .amount = 1500,
            .type = ReminderType::followUp,
            .isRecurring = false,
            .interval = QStringLiteral("weekly"),
        };
    }

    // Stands for a reminder the service already knows: its raw JSON carries the id. It is not
    // added to the store, as the calls that use it take the object directly.
    static ReminderPtr saved(const QString& id)
    {
        auto reminder = std::make_shared<DemoReminder>(QDateTime(QDate(2026, 1, 16), QTime(9, 0)), id,
                                                       QStringLiteral("Please pay"), QStringLiteral("c1"), 1500);
        reminder->raw = QJsonObject{{"_id", id}};
        return reminder;
    }

    // Needs at least one non-GET request to the path, as last() must not be called on an empty
    // list.
    QJsonObject lastBody(const QString& path) const { return changesTo(path).last().json(); }
};

TEST_F(ReminderServiceTest, CreateSendsTheBodyAndKeepsTheSavedRecord)
{
    // The answer has an id and a type but the list stays empty, so the reload can't supply the
    // record.
    serve("POST", "/reminders",
          FakeResponse::ok(QJsonObject{{"reminder", QJsonObject{{"_id", rid(1)}, {"type", "follow_up"}}}}));
    const int before = notifications;
    const ReminderPtr created =
        runSync(ReminderService::create(store, fields(), QStringLiteral("my note"), std::make_shared<ChangeIntent>()));

    // Compares the whole object, so the separate text "my note" must not appear in it: the service
    // gets the message from the fields, and no note key.
    EXPECT_EQ(lastBody("/reminders"), obj(R"({
        "title": "Follow up", "message": "Please pay", "type": "follow_up", "channel": "sms",
        "scheduledAt": "2026-01-16T03:30:00.000Z", "amount": 1500, "isRecurring": false,
        "recurringInterval": null,
        "party": {"partyId": "c1", "partyType": "customer", "name": "Asha", "phone": "9876543210"}})"));
    // The reload did not bring it: a local record made from the fields and the note.
    EXPECT_EQ(created->id, rid(1));
    // The third argument of create, not the message in the fields, becomes the text of the local
    // record.
    EXPECT_EQ(created->message, QStringLiteral("my note"));
    EXPECT_EQ(created->partyId, QStringLiteral("c1"));
    EXPECT_EQ(created->amount, 1500);
    EXPECT_EQ(created->raw.value("type"), QStringLiteral("follow_up"));
    ASSERT_EQ(store->reminders().size(), 1);
    EXPECT_EQ(store->reminders().first(), created);
    EXPECT_GT(notifications, before);
    EXPECT_EQ(ReminderService::metaFor(*created).type, ReminderType::followUp);

    // When the reload brings it, that record is the result and nothing is added.
    setList("/reminders",
            QJsonArray{QJsonObject{
                {"_id", rid(2)}, {"party", QJsonObject{{"partyId", "c1"}}}, {"message", "from the service"}}});
    serve("POST", "/reminders", FakeResponse::ok(QJsonObject{{"reminder", QJsonObject{{"_id", rid(2)}}}}));
    ReminderFields recurring = fields();
    // With the flag set, the same "weekly" that went out as null before is now sent.
    recurring.isRecurring = true;
    const ReminderPtr listed =
        runSync(ReminderService::create(store, recurring, QString(), std::make_shared<ChangeIntent>()));
    EXPECT_EQ(lastBody("/reminders").value("recurringInterval"), QStringLiteral("weekly"));
    EXPECT_EQ(listed, store->reminders().first());
    EXPECT_EQ(listed->message, QStringLiteral("from the service"));
    EXPECT_EQ(store->reminders().size(), 1);
}

TEST_F(ReminderServiceTest, CreateRefusals)
{
    ReminderFields unknown = fields();
    unknown.partyId = QStringLiteral("gone");
    EXPECT_EQ(stateMessage([&] {
                  runSync(ReminderService::create(store, unknown, QString(), std::make_shared<ChangeIntent>()));
              }),
              QStringLiteral("The selected account is no longer available."));
    // Update makes the same party check before sending, so neither path sees a request.
    EXPECT_EQ(stateMessage([&] {
                  runSync(ReminderService::update(store, saved(rid(4)), unknown, std::make_shared<ChangeIntent>()));
              }),
              QStringLiteral("The selected account is no longer available."));
    EXPECT_TRUE(changesTo("/reminders").isEmpty());
    EXPECT_TRUE(changesTo("/reminders/" + rid(4)).isEmpty());

    // Without an id the answer can't be matched to a record, so nothing is added to the store.
    serve("POST", "/reminders", FakeResponse::ok(obj(R"({"reminder": {"title": "Follow up"}})")));
    EXPECT_EQ(stateMessage([&] {
                  runSync(ReminderService::create(store, fields(), QString(), std::make_shared<ChangeIntent>()));
              }),
              QStringLiteral("The server returned an incomplete saved record. Refresh before retrying."));
    EXPECT_TRUE(store->reminders().isEmpty());

    serve("POST", "/reminders", [this](const FakeRequest&) {
        // Signs out while the request is being answered. The answer is complete, so the refusal
        // comes from checking the account again afterwards, and the saved record must not reach
        // the store.
        runDetached(client->clearSession(), QStringLiteral("test sign-out"));
        return FakeResponse::ok(QJsonObject{{"reminder", QJsonObject{{"_id", rid(3)}}}});
    });
    EXPECT_EQ(stateMessage([&] {
                  runSync(ReminderService::create(store, fields(), QString(), std::make_shared<ChangeIntent>()));
              }),
              QStringLiteral("The signed-in account changed."));
    EXPECT_TRUE(store->reminders().isEmpty());
}

TEST_F(ReminderServiceTest, UpdateMarkDoneAndReopenPutTheirBodies)
{
    const ReminderPtr reminder = saved(rid(4));
    const QString path = "/reminders/" + rid(4);
    // The answer holds no id, which these calls accept, unlike create.
    serve("PUT", path, FakeResponse::ok(obj(R"({"reminder": {}})")));
    // Loading has already read the list, so reloads are counted from here.
    const int reloads = count("GET", "/reminders");

    ReminderFields changed = fields();
    changed.isRecurring = true;
    changed.interval = QStringLiteral("monthly");
    changed.type = ReminderType::whatsapp;
    changed.channel = ReminderChannel::whatsapp;
    runSync(ReminderService::update(store, reminder, changed, std::make_shared<ChangeIntent>()));
    const QJsonObject update = lastBody(path);
    EXPECT_EQ(update.value("type"), QStringLiteral("whatsapp"));
    EXPECT_EQ(update.value("channel"), QStringLiteral("whatsapp"));
    EXPECT_EQ(update.value("isRecurring"), true);
    EXPECT_EQ(update.value("recurringInterval"), QStringLiteral("monthly"));

    runSync(ReminderService::markDone(store, reminder, std::make_shared<ChangeIntent>()));
    // Done is sent as "cancelled" and nothing else; the other fields are not repeated.
    EXPECT_EQ(lastBody(path), obj(R"({"status": "cancelled"})"));
    serve("GET", "/reminders", FakeResponse::refuse(500, "down"));  // a failed reload is ignored
    runSync(ReminderService::reopen(store, reminder, std::make_shared<ChangeIntent>()));
    // Reopening sends an explicit null for sentAt, so the earlier sending time is cleared and not
    // just left out.
    EXPECT_EQ(lastBody(path), obj(R"({"status": "pending", "sentAt": null})"));
    for (const FakeRequest& request : changesTo(path))
        EXPECT_EQ(request.method, QByteArray("PUT"));
    // One reload each for update, markDone and reopen; the refused one still counts as a request.
    EXPECT_EQ(count("GET", "/reminders"), reloads + 3);
}

TEST_F(ReminderServiceTest, TheNoteIsSentOnlyWhenSetAndReadBack)
{
    ReminderFields withNote = fields();
    withNote.note = QStringLiteral("Call before noon");
    serve("POST", "/reminders",
          FakeResponse::ok(QJsonObject{{"reminder", QJsonObject{{"_id", rid(7)}, {"note", "Call before noon"}}}}));
    const ReminderPtr created =
        runSync(ReminderService::create(store, withNote, QString(), std::make_shared<ChangeIntent>()));
    EXPECT_EQ(lastBody("/reminders").value("note"), QStringLiteral("Call before noon"));
    EXPECT_EQ(ReminderService::metaFor(*created).note, QStringLiteral("Call before noon"));

    // An update without a note (another sheet's retry) must not erase the stored one; an empty
    // note set by the form is sent as it is.
    const QString path = "/reminders/" + rid(7);
    serve("PUT", path, FakeResponse::ok(obj(R"({"reminder": {}})")));
    runSync(ReminderService::update(store, created, fields(), std::make_shared<ChangeIntent>()));
    EXPECT_FALSE(lastBody(path).contains("note"));
    ReminderFields cleared = fields();
    // Assigning even an empty string sets the note. That is how the form clears it, while the
    // unset note above leaves the key out.
    cleared.note = QString();
    runSync(ReminderService::update(store, created, cleared, std::make_shared<ChangeIntent>()));
    // A missing key reads as Undefined, which is not equal to "", so this also proves that the key
    // was sent.
    EXPECT_EQ(lastBody(path).value("note"), QStringLiteral(""));

    // The service's message is never the note.
    DemoReminder messageOnly = *created;
    messageOnly.raw = QJsonObject{{"_id", rid(7)}, {"message", "Please pay"}};
    EXPECT_EQ(ReminderService::metaFor(messageOnly).note, QString());
}

// A successful request does not mean a delivered reminder. The list is reloaded first, and then
// anything but a JSON true in "sent" becomes an error with the service's reason, or a stock text
// when there is none.
TEST_F(ReminderServiceTest, SendReloadsThenReportsTheOutcome)
{
    const ReminderPtr reminder = saved(rid(5));
    const QString path = "/reminders/" + rid(5) + "/send";
    const int reloads = count("GET", "/reminders");

    serve("POST", path, FakeResponse::ok(obj(R"({"sent": true})")));
    EXPECT_TRUE(runSync(ReminderService::send(store, reminder, std::make_shared<ChangeIntent>())));
    EXPECT_TRUE(changesTo(path).last().body.isEmpty());

    serve("POST", path, FakeResponse::ok(obj(R"({"sent": false, "reason": "No phone number on file."})")));
    EXPECT_EQ(stateMessage([&] { runSync(ReminderService::send(store, reminder, std::make_shared<ChangeIntent>())); }),
              QStringLiteral("No phone number on file."));
    serve("POST", path, FakeResponse::ok(obj(R"({"sent": false})")));
    EXPECT_EQ(stateMessage([&] { runSync(ReminderService::send(store, reminder, std::make_shared<ChangeIntent>())); }),
              QStringLiteral("The reminder could not be delivered."));
    serve("POST", path, FakeResponse::ok(obj(R"({"sent": "yes"})")));
    EXPECT_EQ(stateMessage([&] { runSync(ReminderService::send(store, reminder, std::make_shared<ChangeIntent>())); }),
              QStringLiteral("The reminder could not be delivered."));
    // Four answered requests give four reloads, including the three that ended in an error.
    EXPECT_EQ(count("GET", "/reminders"), reloads + 4);

    // A refused request fails before any reload.
    serve("POST", path, FakeResponse::refuse(429, "Too many reminders today"));
    EXPECT_THROW(runSync(ReminderService::send(store, reminder, std::make_shared<ChangeIntent>())), ApiException);
    EXPECT_EQ(count("GET", "/reminders"), reloads + 4);
}

TEST_F(ReminderServiceTest, LocalDetailsAreKeptUntilDeleted)
{
    // This record has no raw JSON, so its details are built from its own fields on the first
    // lookup and kept under its id.
    auto local = std::make_shared<DemoReminder>(QDateTime(QDate(2026, 1, 20), QTime(9, 0)), rid(6),
                                                QStringLiteral("first words"), QStringLiteral("c1"), 10);
    EXPECT_EQ(ReminderService::metaFor(*local).message, QStringLiteral("first words"));
    local->message = QStringLiteral("second words");
    EXPECT_EQ(ReminderService::metaFor(*local).message, QStringLiteral("first words"));  // kept, not updated

    serve("DELETE", "/reminders/" + rid(6), FakeResponse::ok());
    runSync(ReminderService::delete_(store, rid(6)));
    EXPECT_EQ(changesTo("/reminders/" + rid(6)).size(), 1);
    // Deleting drops the kept details, so the next lookup builds them again from the changed
    // message.
    EXPECT_EQ(ReminderService::metaFor(*local).message, QStringLiteral("second words"));
}

}  // namespace
