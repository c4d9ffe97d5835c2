// The reminder actions against the scripted service: the send dialog and what it sends, marking
// done, deleting, and "calling" a party.
#include "reminders_fixture.h"

#include "support/lost_answer.h"

#include "features/reminders/reminder_actions.h"
#include "features/reminders/reminders.h"
#include "ui/inline_banner.h"
#include "ui/tr.h"

#include <QLabel>

namespace reminders_test {
namespace {

using reminders::SendReminderBody;

// Runs each action as a flow over four stored reminders: pending, failed, sent, and one whose
// party is gone. A test starts the flow, answers its dialog, waits until the flow has ended, and
// then compares the requests, the toasts and the reloaded store.
class ReminderActionsTest : public RemindersFixture {
protected:
    void SetUp() override
    {
        RemindersFixture::SetUp();
        customers = QJsonArray{customer("c1", "Asha Stores"), customer("c2", "Blank Phone", "   ")};
        // The failed reminder has an empty message and a party whose phone is only blanks, so one
        // dialog shows both the replacement text and the warning.
        QJsonObject failed = reminder(remoteId(2), "c2", "failed", "2026-01-16T04:30:00.000Z");
        failed.insert("message", "");
        reminders = QJsonArray{reminder(remoteId(1), "c1", "pending", "2026-01-16T04:30:00.000Z"), failed,
                               reminder(remoteId(3), "c1", "sent", "2026-01-14T04:30:00.000Z"),
                               reminder(remoteId(4), "gone", "pending", "2026-01-18T04:30:00.000Z")};
        reload();
        screen = new QWidget(&w.widget);
        screen->show();
        clearToasts();
    }

    // Does not wait, because the flow stays suspended until its dialog is answered; finished rises
    // when it ends. The reminder is looked up at each call, so a second start works on what the
    // last reload brought.
    void startSend(const QString& id)
    {
        QCoro::connect(reminders::sendReminderFlow(screen, store, storeReminder(id)), screen, [this] { ++finished; });
    }

    int sends(const QString& id) const { return count("POST", "/reminders/" + id + "/send"); }

    // The label of the send button of the reminder's dialog, as its stored status gives it.
    QString sendButtonOf(const QString& id) const
    {
        // Reads the status at the moment of the call, so it has to be asked again before each
        // press. Reminder 3 begins as sent and gives "Resend"; reminders 1 and 2 begin with "Send
        // Reminder".
        return ReminderService::metaFor(*storeReminder(id)).status == ReminderStatus::sent
            ? QStringLiteral("Resend")
            : QStringLiteral("Send Reminder");
    }

    QWidget* screen = nullptr;
    int finished = 0;
};

// The preview, the copied text and the tone of the banner must all come from what would be sent,
// and copying must neither close the dialog nor send.
TEST_F(ReminderActionsTest, TheDialogPreviewsWhatItWouldSendAndCopiesExactlyThat)
{
    struct Case {
        QString id;
        QString button;
        QString preview;
        BadgeTone banner;
    };
    // The two warnings have different causes: reminder 2 has a party without a usable number,
    // reminder 4 has no party. Only reminder 2 lacks a message, so only its preview is the text
    // made from the party's name.
    const QList<Case> cases{
        {remoteId(1), "Send Reminder", "Please pay", BadgeTone::info},
        {remoteId(2), "Send Reminder", "Payment reminder for Blank Phone.", BadgeTone::warning},  // blanks only
        {remoteId(3), "Resend", "Please pay", BadgeTone::info},
        {remoteId(4), "Send Reminder", "Please pay", BadgeTone::warning},  // no party at all
    };
    for (const Case& c : cases) {
        startSend(c.id);
        SendReminderBody* body = openBody<SendReminderBody>();
        ASSERT_NE(body, nullptr) << qPrintable(c.id);
        EXPECT_EQ(body->sendButton()->label(), c.button) << qPrintable(c.id);
        EXPECT_EQ(body->findChild<QLabel*>("sendReminderMessage")->text(), c.preview) << qPrintable(c.id);
        EXPECT_EQ(body->banner()->tone(), c.banner) << qPrintable(c.id);
        QTest::mouseClick(body->copyButton(), Qt::LeftButton);
        EXPECT_EQ(doubles.clipboard->texts.last(), c.preview) << qPrintable(c.id);
        EXPECT_TRUE(toastMessages(ToastTone::success).contains("Copied to clipboard."));
        EXPECT_EQ(topRoute()->findChild<SendReminderBody*>(), body);  // copying keeps it open
        // Each dialog is closed before the next one starts, so that topRoute() and openBody() find
        // the new one.
        closeAllOverlays(w);
    }
    EXPECT_EQ(count("POST", "/reminders/" + remoteId(1) + "/send"), 0);
}

TEST_F(ReminderActionsTest, CancelAndDismissSendNothing)
{
    startSend(remoteId(1));
    SendReminderBody* body = openBody<SendReminderBody>();
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->cancelButton(), Qt::LeftButton);
    // Waiting for the end of the flow, and not just for the dialog to vanish, is what makes the
    // later count of 0 sends final.
    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));

    startSend(remoteId(1));
    ASSERT_NE(openBody<SendReminderBody>(), nullptr);
    QTest::keyClick(topRoute(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return finished == 2; }));  // the flow has ended: nothing more can go
    EXPECT_EQ(sends(remoteId(1)), 0);
    // Backing out is silent: neither way of leaving the dialog shows a toast.
    EXPECT_TRUE(AppToast::items().isEmpty());
}

// Covers both answers to a delivery, accepted and refused with a reason.
TEST_F(ReminderActionsTest, ASendTellsItsOutcomeAfterTheReload)
{
    startSend(remoteId(1));
    ASSERT_NE(openBody<SendReminderBody>(), nullptr);
    ASSERT_TRUE(press("Send Reminder"));
    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));
    EXPECT_EQ(sends(remoteId(1)), 1);
    EXPECT_EQ(toasts(), QStringList({"Sent: Reminder sent to Asha Stores"}));
    // Read as soon as the flow has ended, without a reload by the test, so the flow must have
    // reloaded the store itself.
    EXPECT_EQ(ReminderService::metaFor(*storeReminder(remoteId(1))).status, ReminderStatus::sent);

    // Refused with a reason: the reload has shown the failure before the reason is told.
    clearToasts();
    // The refusal is an answer with "sent" false and a reason, and that reason must reach the user
    // word for word.
    sendAnswer = QJsonObject{{"sent", false}, {"reason", "No phone number on file"}};
    startSend(remoteId(2));
    ASSERT_TRUE(press("Send Reminder"));
    ASSERT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList({"No phone number on file"}));
    EXPECT_TRUE(toastMessages(ToastTone::success).isEmpty());
    EXPECT_EQ(ReminderService::metaFor(*storeReminder(remoteId(2))).status, ReminderStatus::failed);
}

// A confirmation after a lost answer, on a service that keeps no keys: the reminder is read
// afresh first; sent since the first confirmation, nothing more is sent and it reads as sent;
// otherwise the same delivery goes once more under its key.
TEST_F(ReminderActionsTest, AConfirmationAfterALostAnswerSendsOnce)
{
    struct Case {
        QString id;
        testing_support::Stored when;
    };
    // Each moment of storing meets a reminder in another state. Reminder 3 was already sent before
    // the test, so its status alone cannot show whether the lost delivery arrived; the flow has to
    // tell a new sending from the old one.
    const Case cases[] = {{remoteId(1), testing_support::Stored::byTheLostRequest},
                          {remoteId(3), testing_support::Stored::afterTheClientGaveUp},
                          {remoteId(2), testing_support::Stored::never}};
    const QString lost =
        QStringLiteral("The service may not have received this change. Check the list before trying again.");
    sendAnswer = QJsonObject{{"sent", true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing_support::storedLabel(test.when));
        clearToasts();
        auto first = std::make_shared<FakeRequest>();
        serve("POST", "/reminders/" + test.id + "/send",
              testing_support::losingTheFirstAnswer(test.when, first, delivery(test.id)));
        startSend(test.id);
        ASSERT_NE(openBody<SendReminderBody>(), nullptr);
        ASSERT_TRUE(press(sendButtonOf(test.id)));
        // The toast says the change may not have arrived, as the client cannot tell which of the
        // cases it is in.
        ASSERT_TRUE(spinUntil([&] { return toastMessages(ToastTone::error).contains(lost); }));
        // Time moves on before the late delivery is played back, so that it falls after the first
        // confirmation and not at the same moment.
        doubles.clock->advance(30);
        if (test.when == testing_support::Stored::afterTheClientGaveUp)
            delivery(test.id)(*first);

        // Without this, the toasts of the first confirmation would mix with those of the second,
        // whose success is waited for below.
        clearToasts();
        startSend(test.id);
        ASSERT_NE(openBody<SendReminderBody>(), nullptr);
        // The label is worked out again because the reload after the loss may already show the
        // reminder as sent, which turns "Send Reminder" into "Resend".
        ASSERT_TRUE(press(sendButtonOf(test.id)));
        ASSERT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::success).isEmpty(); }));
        QList<QByteArray> keys;
        for (const FakeRequest& request : requestsTo("/reminders/" + test.id + "/send"))
            keys.append(request.header("Idempotency-Key"));
        // Two requests only when the service stored nothing. In the other cases the second
        // confirmation reads the reminder, finds it sent, and reports success without asking
        // again.
        ASSERT_EQ(keys.size(), test.when == testing_support::Stored::never ? 2 : 1);
        if (keys.size() == 2)
            EXPECT_EQ(keys[1], keys[0]) << "the same delivery under its key";
        EXPECT_EQ(ReminderService::metaFor(*storeReminder(test.id)).status, ReminderStatus::sent);
    }
}

// Uses the reminder without a party, so the question has to do without a name.
TEST_F(ReminderActionsTest, MarkDoneAsksThenCompletes)
{
    QCoro::connect(reminders::markReminderDoneFlow(screen, store, storeReminder(remoteId(4))), screen,
                   [this] { ++finished; });
    ASSERT_TRUE(spinUntil([&] { return overlayButton("Mark Done") != nullptr; }));
    // The confirmation names "this party" for a reminder whose party is gone.
    bool named = false;
    for (Tr* text : topRoute()->findChildren<Tr*>())
        named = named || text->text() == "Mark reminder for this party as completed?";
    EXPECT_TRUE(named);
    ASSERT_TRUE(press("Mark Done"));
    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));
    // The user reads "completed", but the status sent to the service is "cancelled", and nothing
    // else goes with it.
    EXPECT_EQ(lastBody("PUT", "/reminders/" + remoteId(4)), obj(R"({"status": "cancelled"})"));
    EXPECT_EQ(toasts(), QStringList({"Done: Reminder marked as completed."}));
}

// Runs the flow three times, cancelled, refused and confirmed, and only the last may give true.
TEST_F(ReminderActionsTest, DeleteIsTrueOnlyOnceTheServiceConfirmed)
{
    const QString id = remoteId(1);
    // Empty means that the flow has not ended yet, which a plain bool could not tell from an
    // answer of false.
    std::optional<bool> result;
    auto start = [&] {
        // A result left from the run before would satisfy the next wait at once.
        result.reset();
        QCoro::connect(reminders::deleteReminderFlow(screen, store, storeReminder(id)), screen,
                       [&](bool deleted) { result = deleted; });
    };

    start();
    ASSERT_TRUE(press("Cancel"));
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(count("DELETE", "/reminders/" + id), 0);

    serve("DELETE", "/reminders/" + id, FakeResponse::refuse(500, "Could not delete now"));
    start();
    ASSERT_TRUE(press("Delete"));
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList({"Could not delete now"}));
    // A refused deletion must leave the reminder in the store.
    EXPECT_NE(storeReminder(id), nullptr);

    clearToasts();
    // Puts the record's normal routes back in place of the refusal, so that the next deletion goes
    // through.
    serveRecord(id);
    start();
    ASSERT_TRUE(press("Delete"));
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(storeReminder(id), nullptr);
    EXPECT_EQ(toasts(), QStringList({"Deleted: Reminder deleted."}));
}

// "Calling" puts the number on the clipboard. A phone of blanks counts as none, and a null party
// is accepted and named "this party".
TEST_F(ReminderActionsTest, CallingCopiesThePhoneOrSaysThereIsNone)
{
    runSync(reminders::callPartyFlow(screen, store->partyFor("c1")));
    EXPECT_EQ(doubles.clipboard->texts, QStringList({"9876543210"}));
    EXPECT_EQ(toasts(), QStringList({"Number copied: Calling is not available on desktop. 9876543210 was copied."}));

    clearToasts();
    runSync(reminders::callPartyFlow(screen, store->partyFor("c2")));
    runSync(reminders::callPartyFlow(screen, nullptr));
    EXPECT_EQ(toasts(),
              QStringList({"Unavailable: No phone number on file for Blank Phone.",
                           "Unavailable: No phone number on file for this party."}));
    // Still the one text from the first call: the two refusals left the clipboard alone.
    EXPECT_EQ(doubles.clipboard->texts.size(), 1);
}

}  // namespace
}  // namespace reminders_test
