// The reminder form against the scripted service: its starting values, the title it fills in,
// what it refuses, and the bodies it sends for a new and an edited reminder.
#include "reminders_fixture.h"

#include "support/detached_tasks.h"

#include "features/reminders/reminder_form.h"
#include "features/reminders/reminders.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/app_switch.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_label.h"
#include "ui/inline_banner.h"
#include "ui/toggle_row.h"
#include "ui/tr.h"

#include <QLabel>

namespace reminders_test {
namespace {

using reminders::ReminderFormBody;

// Drives the reminder form through simulated clicks and key presses, then compares its fields, its
// toasts and the JSON bodies recorded by the scripted service. SetUp() puts two parties and two
// reminders in the store, open() starts the sheet without waiting for its end, and submit()
// presses whichever save button is shown. Saving is asynchronous, so a test spins until `closed`
// rises or an error becomes visible before it checks anything sent. The lists the service answers
// from are fixture members, and a change to them reaches the store only through reload().
class ReminderFormTest : public RemindersFixture {
protected:
    void SetUp() override
    {
        RemindersFixture::SetUp();
        customers = QJsonArray{customer("c1", "Asha Stores")};
        suppliers = QJsonArray{customer("s1", "Metro Supplies")};
        // Differs on purpose from a new form's starting values (sms, weekly, with a note), so the
        // editing test can tell loaded values from defaults.
        QJsonObject sms = reminder(remoteId(1), "c1", "pending", "2026-01-20T04:30:00.000Z", 750);
        sms.insert("channel", "sms");
        sms.insert("note", "Call first");
        sms.insert("isRecurring", true);
        sms.insert("recurringInterval", "weekly");
        // "gone" is in neither party list, so the second reminder's party cannot be found.
        reminders = QJsonArray{sms, reminder(remoteId(2), "gone", "pending", "2026-01-21T04:30:00.000Z")};
        // Must follow the filling of the arrays: it serves the paths of the reminders listed at
        // that moment and then refreshes the store.
        reload();
        // Later checks compare the whole toast list, so it has to start empty.
        clearToasts();
    }

    // Leaves the sheet's coroutine running and returns its body; the callback counts the sheet's
    // end in `closed`.
    ReminderFormBody* open(ReminderPtr existing = nullptr)
    {
        QCoro::connect(reminders::showReminderForm(&w.widget, store, existing), &w.widget, [this] { ++closed; });
        return openBody<ReminderFormBody>();
    }

    // Saves through the sheet's submit button and waits for the request or the refusal.
    void submit()
    {
        // The label depends on whether the form is new or editing, so either one is awaited. A
        // failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(spinUntil([&] { return overlayButton("Create reminder") || overlayButton("Save changes"); }));
        press(overlayButton("Create reminder") ? "Create reminder" : "Save changes");
    }

    // Reads creations only; an edit goes out as PUT and is read by its own path.
    QJsonObject lastCreated() const { return lastBody("POST", "/reminders"); }

    // Counts over the whole test, so a second form in the same test is awaited with `closed == 2`.
    int closed = 0;
};

TEST_F(ReminderFormTest, ANewReminderStartsEmptyForTomorrowAtTen)
{
    ReminderFormBody* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->party(), nullptr);
    EXPECT_EQ(form->type(), ReminderType::payment);
    EXPECT_EQ(form->channel(), ReminderChannel::whatsapp);
    // Taken from the installed clock, not the machine's, so the expected day matches the one the
    // form sees.
    EXPECT_EQ(form->date(), doubles.clock->now().date().addDays(1));
    EXPECT_EQ(form->time(), QTime(10, 0));
    EXPECT_EQ(form->timeLabel()->text(), "10:00 AM");
    EXPECT_FALSE(form->recurring());
    EXPECT_EQ(form->titleField()->text(), "");
    EXPECT_EQ(form->messageField()->text(), "");
    EXPECT_EQ(form->dateField()->fieldLabel()->helper(), "Tomorrow");
    // A new reminder starts today; any reminder ends 1095 days from now.
    EXPECT_EQ(form->dateField()->firstOffered(), doubles.clock->now().date());
    EXPECT_EQ(form->dateField()->lastOffered(), doubles.clock->now().date().addDays(1095));
    // Repeat on shows monthly chosen.
    QTest::mouseClick(form->repeatToggle()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(form->recurring());
    // isVisibleTo() asks about visibility relative to the form, whatever the state of the widgets
    // above it.
    EXPECT_TRUE(form->frequencyChips()->isVisibleTo(form));
    EXPECT_EQ(form->frequencyChips()->value(), "monthly");
}

TEST_F(ReminderFormTest, APartyPickFillsTheTitleOnlyWhileUntouchedAndNew)
{
    ReminderFormBody* form = open();
    form->setParty(store->partyFor("c1"));
    EXPECT_EQ(form->titleField()->text(), "Payment reminder for Asha Stores");
    form->setType(ReminderType::followUp);
    EXPECT_EQ(form->titleField()->text(), "Payment reminder for Asha Stores");  // the type leaves it
    form->setParty(store->partyFor("s1"));
    // The type chosen earlier takes effect at this pick: follow-up plus s1 gives "Follow up with
    // Metro Supplies".
    EXPECT_EQ(form->titleField()->text(), "Follow up with Metro Supplies");
    // Typed through the editor as a user would, which is what marks the title as touched; the next
    // pick then leaves it alone.
    QTest::keyClicks(form->titleField()->editor(), " now");
    form->setParty(store->partyFor("c1"));
    EXPECT_EQ(form->titleField()->text(), "Follow up with Metro Supplies now");
    closeAllOverlays(w);

    // Editing never changes the title on a pick.
    ReminderFormBody* edit = open(storeReminder(remoteId(1)));
    edit->setParty(store->partyFor("s1"));
    EXPECT_EQ(edit->titleField()->text(), "Payment reminder");
}

TEST_F(ReminderFormTest, RefusalsStandUntilFixedAndSendNothing)
{
    ReminderFormBody* form = open();
    // Blanks alone count as no title.
    form->titleField()->setText("   ");
    QTest::keyClicks(form->amountField()->editor(), "1.2.3");
    // The baseline must be read before the press. Waiting for the count to return to it shows the
    // press has run its course, so zero requests means refused, not merely not sent yet.
    const int running = detachedTasksRunning();
    submit();
    ASSERT_TRUE(spinUntil([&] { return form->partyError()->isVisibleTo(form); }));
    EXPECT_EQ(form->titleField()->errorText(), QStringLiteral("Enter a title"));
    EXPECT_EQ(form->amountField()->errorText(), QStringLiteral("Enter zero or more"));
    EXPECT_TRUE(form->partyMissing());
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_EQ(count("POST", "/reminders"), 0);

    // Picking a party hides its error at once, without another press.
    form->setParty(store->partyFor("c1"));
    EXPECT_FALSE(form->partyError()->isVisibleTo(form));
}

TEST_F(ReminderFormTest, AThirdDecimalIsRefusedBeforeSending)
{
    ReminderFormBody* form = open();
    form->setParty(store->partyFor("c1"));
    QTest::keyClicks(form->amountField()->editor(), "12.345");
    const int running = detachedTasksRunning();
    submit();
    // The error text is optional and stays unset until the refusal arrives.
    ASSERT_TRUE(spinUntil([&] { return form->amountField()->errorText().has_value(); }));
    EXPECT_EQ(form->amountField()->errorText(), QStringLiteral("Enter at most two decimals"));
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_EQ(count("POST", "/reminders"), 0);

    // The same sheet goes on after a refusal: with two decimals the next press sends 12.34 as a
    // number.
    form->amountField()->setText("12.34");
    submit();
    ASSERT_TRUE(spinUntil([&] { return closed == 1; }));
    EXPECT_EQ(lastCreated().value("amount"), 12.34);
}

TEST_F(ReminderFormTest, ANewReminderSendsItsBodyWithTheDefaultMessageAndTheNote)
{
    ReminderFormBody* form = open();
    form->setParty(store->partyFor("c1"));
    QTest::keyClicks(form->amountField()->editor(), "2500");
    // The outer blanks are typed to show that the note is trimmed before sending.
    QTest::keyClicks(form->noteField()->editor(), "  Call first  ");
    form->setTime(QTime(14, 45));
    submit();
    ASSERT_TRUE(spinUntil([&] { return closed == 1; }));
    const QJsonObject body = lastCreated();
    EXPECT_EQ(body.value("title"), "Payment reminder for Asha Stores");
    // The message field was left empty, so the body carries the default built from the party's
    // name and the amount.
    EXPECT_EQ(body.value("message"), defaultReminderMessage("Asha Stores", 2500));
    EXPECT_EQ(body.value("channel"), "whatsapp");
    EXPECT_EQ(body.value("type"), "payment");
    EXPECT_EQ(body.value("amount"), 2500);
    EXPECT_EQ(body.value("isRecurring"), false);
    // The key must be present with an explicit null: a missing key would read as undefined, for
    // which isNull() is false.
    EXPECT_TRUE(body.value("recurringInterval").isNull());
    EXPECT_EQ(body.value("note"), "Call first");
    // The body carries an instant as text; it is turned back to local time to compare with the
    // 14:45 picked for tomorrow.
    EXPECT_EQ(QDateTime::fromString(body.value("scheduledAt").toString(), Qt::ISODateWithMs).toLocalTime(),
              QDateTime(doubles.clock->now().date().addDays(1), QTime(14, 45)));
    EXPECT_EQ(toasts(), QStringList({"Reminder created."}));
    // The note comes back from the service with the reminder.
    const ReminderPtr saved = storeReminder(remoteId(101));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(ReminderService::metaFor(*saved).note, "Call first");

    // Without an amount the default message has no amount part; repeating sends the interval.
    clearToasts();
    form = open();
    form->setParty(store->partyFor("c1"));
    QTest::mouseClick(form->repeatToggle()->toggle(), Qt::LeftButton);
    submit();
    ASSERT_TRUE(spinUntil([&] { return closed == 2; }));
    EXPECT_EQ(lastCreated().value("message"), defaultReminderMessage("Asha Stores", 0));
    EXPECT_EQ(lastCreated().value("recurringInterval"), "monthly");
}

// A new reminder whose answer was lost says so on the sheet, beyond the toast's few seconds; the
// next press finds it among the reminders read then and sends nothing more.
TEST_F(ReminderFormTest, APressWhoseAnswerWasLostSaysSoOnTheSheetAndTheNextFindsTheReminder)
{
    // Takes the place of the fixture's handler for new reminders: the record is kept, then the
    // connection is dropped.
    serve("POST", "/reminders", [this](const FakeRequest& request) {
        QJsonObject record = request.json();
        record.insert("_id", remoteId(++lastId));
        record.insert("status", "pending");
        reminders.append(record);  // stored, but the answer never arrives
        return FakeResponse::drop();
    });
    ReminderFormBody* form = open();
    form->setParty(store->partyFor("c1"));
    QTest::keyClicks(form->amountField()->editor(), "2500");
    EXPECT_FALSE(form->lostBanner()->isVisibleTo(form));
    submit();
    ASSERT_TRUE(spinUntil([&] { return form->lostBanner()->isVisibleTo(form); }));
    EXPECT_EQ(form->lostBanner()->messageLabel()->text(),
              "The service may not have received this change. Check the list before trying again.");
    clearToasts();
    EXPECT_TRUE(form->lostBanner()->isVisibleTo(form)) << "the toast gone, the banner stays";
    // The sheet must stay open, or there would be nowhere to press again.
    EXPECT_EQ(closed, 0);

    submit();
    ASSERT_TRUE(spinUntil([&] { return closed == 1; }));
    // Still the one request from the first press, although the second ended as a normal creation.
    EXPECT_EQ(count("POST", "/reminders"), 1);
    EXPECT_EQ(toasts(), QStringList({"Reminder created."}));
}

TEST_F(ReminderFormTest, EditingStartsFromTheReminderAndSavesItAsWhatsApp)
{
    ReminderFormBody* form = open(storeReminder(remoteId(1)));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->party(), store->partyFor("c1"));
    // The stored channel is sms; the form shows WhatsApp instead, and the PUT body below carries
    // that.
    EXPECT_EQ(form->channel(), ReminderChannel::whatsapp);
    EXPECT_EQ(form->amountField()->text(), "750");
    EXPECT_EQ(form->noteField()->text(), "Call first");  // the note, never the message
    EXPECT_EQ(form->messageField()->text(), "Please pay");
    EXPECT_TRUE(form->recurring());
    EXPECT_EQ(form->interval(), "weekly");
    // An edit may reach back to the start of 2020, while a new reminder's dates begin today.
    EXPECT_EQ(form->dateField()->firstOffered(), QDate(2020, 1, 1));
    submit();
    ASSERT_TRUE(spinUntil([&] { return closed == 1; }));
    const QJsonObject body = lastBody("PUT", "/reminders/" + remoteId(1));
    EXPECT_EQ(body.value("channel"), "whatsapp");
    EXPECT_EQ(body.value("recurringInterval"), "weekly");
    EXPECT_EQ(body.value("note"), "Call first");
    EXPECT_EQ(toasts(), QStringList({"Reminder updated."}));
}

TEST_F(ReminderFormTest, ARemovedPartyShowsThePlaceholderAndMustBeChosenAgain)
{
    ReminderFormBody* form = open(storeReminder(remoteId(2)));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->party(), nullptr);
    const int running = detachedTasksRunning();
    submit();
    ASSERT_TRUE(spinUntil([&] { return form->partyError()->isVisibleTo(form); }));
    EXPECT_EQ(form->partyError()->english(), "Please select a customer or supplier to remind.");
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
    // The refusal holds for edits too: the stored reminder gets no PUT.
    EXPECT_EQ(count("PUT", "/reminders/" + remoteId(2)), 0);
}

TEST_F(ReminderFormTest, WithoutPartiesItOnlyWarns)
{
    customers = QJsonArray();
    suppliers = QJsonArray();
    reload();
    // Can be run to its end here because no sheet opens to wait for; with parties present it would
    // wait for the user.
    runSync(reminders::showReminderForm(&w.widget, store));
    EXPECT_TRUE(w.layer->openRoutes().isEmpty());
    EXPECT_EQ(toastMessages(ToastTone::warning),
              QStringList({"Add a customer or supplier before setting a reminder."}));
}

}  // namespace
}  // namespace reminders_test
