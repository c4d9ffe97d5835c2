// The reminder detail sheet against the scripted service: what it shows by status, the rows it
// hides, the party-less reminder, and following the store until the reminder is gone.
#include "reminders_fixture.h"

#include "support/scoped_language.h"

#include "features/reminders/reminder_actions.h"
#include "features/reminders/reminder_detail.h"
#include "support/detached_tasks.h"
#include "ui/app_button.h"
#include "ui/detail_row.h"
#include "ui/focus_rule.h"
#include "ui/status_badge.h"
#include "ui/tr.h"

#include <QApplication>
#include <QLabel>

namespace reminders_test {
namespace {

using reminders::ReminderDetailBar;
using reminders::ReminderDetailBody;
using reminders::Timeline;

// Opens the sheet for one of six reminders and reads back its badges, rows, timeline and buttons.
// The sheet redraws itself from the store, so several tests change the reminders array, reload,
// and look at the same body again.
class ReminderDetailTest : public RemindersFixture {
protected:
    void SetUp() override
    {
        RemindersFixture::SetUp();
        customers = QJsonArray{customer("c1", "Asha Stores")};
        // The clock stands at 15 January 2026, 10:00.
        const QString tomorrow = QDateTime(QDate(2026, 1, 16), QTime(9, 0)).toUTC().toString(Qt::ISODateWithMs);
        // Due at 09:00 on the 16th, 23 hours after the test clock. The time is built as local time
        // and then written in UTC, so it stays "tomorrow" in whatever zone the test runs. This is
        // the only reminder given both an amount and a note.
        QJsonObject pending = reminder(remoteId(1), "c1", "pending", tomorrow, 1200);
        pending.insert("note", "Call before noon");
        // Completed after it was sent: the sentAt beside the "cancelled" status is what sets it
        // apart from reminder 3, which was completed without a sending.
        QJsonObject completedSent = reminder(remoteId(2), "c1", "cancelled", "2026-01-10T04:30:00.000Z");
        completedSent.insert("sentAt", "2026-01-10T05:00:00.000Z");
        // Neither its party nor its note is usable: "gone" is not a customer, and the note is only
        // blanks.
        QJsonObject orphan = reminder(remoteId(6), "gone", "pending", "2026-02-10T04:30:00.000Z");
        orphan.insert("note", "   ");
        // The order matters, because later tests reach into this array by position: index 0 is
        // reminder 1 and index 4 is reminder 5.
        reminders = QJsonArray{pending,
                               completedSent,
                               reminder(remoteId(3), "c1", "cancelled", "2026-01-09T04:30:00.000Z"),
                               reminder(remoteId(4), "c1", "failed", "2026-01-08T04:30:00.000Z"),
                               reminder(remoteId(5), "c1", "sent", "2026-01-07T04:30:00.000Z"),
                               orphan};
        reload();
        clearToasts();
    }

    // The callback collects the parties whose ledger was asked for, and closed counts the ended
    // sheets. The task is not awaited, as it lasts while the sheet is open.
    ReminderDetailBody* open(const QString& id)
    {
        QCoro::connect(reminders::showReminderDetail(&w.widget, store, id,
                                                     [this](const QString& partyId) { ledgers.append(partyId); }),
                       &w.widget, [this] { ++closed; });
        return openBody<ReminderDetailBody>();
    }

    // Shortens the object names, so "reminderDetailMarkDone" reads "MarkDone". Gives an empty list
    // when no route or no bar is there.
    QStringList barButtons() const
    {
        QStringList names;
        if (auto* bar = topRoute() ? topRoute()->findChild<ReminderDetailBar*>() : nullptr)
            for (QWidget* button : bar->buttons())
                names.append(button->objectName().remove("reminderDetail"));
        return names;
    }

    QStringList timelineTitles(ReminderDetailBody* body) const
    {
        QStringList titles;
        for (const auto& event : body->content()->findChild<Timeline*>()->events())
            titles.append(event.title.shown());
        return titles;
    }

    QStringList rowLabels(ReminderDetailBody* body) const
    {
        QStringList labels;
        // Reads the English source of each label, so the expected names hold whatever language is
        // shown.
        for (DetailRow* row : body->content()->findChildren<DetailRow*>())
            labels.append(row->labelWidget()->english());
        return labels;
    }

    QString badgeText(ReminderDetailBody* body, const QString& name) const
    {
        // A missing badge gives an empty text, so a comparison fails without a crash. Tests that
        // want no badge look for the null pointer instead.
        auto* badge = body->content()->findChild<StatusBadge*>(name);
        return badge ? badge->shownText() : QString();
    }

    QStringList ledgers;
    int closed = 0;
};

// The sheet stays open during the switch and the same body is read again, so the badge has to
// follow by itself.
TEST_F(ReminderDetailTest, TheDueBadgeFollowsALanguageChange)
{
    testing_support::ScopedLanguage language(QStringLiteral("en"));
    ReminderDetailBody* body = open(remoteId(1));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(badgeText(body, "reminderDetailDue"), "Due");
    language.i18n().setCode(QStringLiteral("hi"));
    EXPECT_EQ(badgeText(body, "reminderDetailDue"), QString::fromUtf8("देय"));
}

// The fullest case: all three badges, four buttons, and six rows, because both the amount and the
// note are present.
TEST_F(ReminderDetailTest, APendingReminderDueTomorrow)
{
    ReminderDetailBody* body = open(remoteId(1));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(badgeText(body, "reminderDetailStatus"), "Due Soon");
    EXPECT_EQ(badgeText(body, "reminderDetailDue"), "Due");
    EXPECT_EQ(badgeText(body, "reminderDetailKind"), "Customer");
    EXPECT_EQ(barButtons(), QStringList({"Delete", "Edit", "MarkDone", "Send"}));
    EXPECT_EQ(rowLabels(body), QStringList({"Scheduled for", "Party", "Channel", "Frequency", "Amount due", "Note"}));
    EXPECT_EQ(body->content()->findChild<DetailRow*>("detailNote")->valueWidget()->text(), "Call before noon");
    EXPECT_EQ(body->content()->findChild<DetailRow*>("detailFrequency")->valueWidget()->text(), "One-time");
    const auto events = body->content()->findChild<Timeline*>()->events();
    // Created, scheduled, and a last step that is still to come, which is why it is not done and
    // speaks of the scheduled time.
    ASSERT_EQ(events.size(), 3);
    EXPECT_FALSE(events.last().done);
    EXPECT_EQ(events.last().subtitle.shown(), "Scheduled send time");
}

// Goes through the reminders that are no longer pending. Status decides the buttons, while the
// timeline also depends on whether a sending was recorded.
TEST_F(ReminderDetailTest, FinishedRemindersOfferWhatTheirStatusAllows)
{
    struct Case {
        QString id;
        QStringList buttons;
        QStringList timeline;
    };
    // Reminders 2 and 3 have the same status and the same buttons, but only 2 has a sentAt and so
    // the "Reminder Sent" step. A failed reminder can be sent but not marked done; a sent one
    // allows both.
    const QList<Case> cases{
        {remoteId(2),
         {"Delete", "Edit", "Reopen"},
         {"Reminder Created", "Reminder Scheduled", "Reminder Sent", "Marked as Completed"}},
        {remoteId(3), {"Delete", "Edit", "Reopen"}, {"Reminder Created", "Reminder Scheduled", "Marked as Completed"}},
        {remoteId(4), {"Delete", "Edit", "Send"}, {"Reminder Created", "Reminder Scheduled", "Send Failed"}},
        {remoteId(5),
         {"Delete", "Edit", "MarkDone", "Send"},
         {"Reminder Created", "Reminder Scheduled", "Reminder Sent"}},
    };
    for (const Case& c : cases) {
        ReminderDetailBody* body = open(c.id);
        ASSERT_NE(body, nullptr) << qPrintable(c.id);
        EXPECT_EQ(barButtons(), c.buttons) << qPrintable(c.id);
        EXPECT_EQ(timelineTitles(body), c.timeline) << qPrintable(c.id);
        // The due badge belongs to the pending reminder; none of these four shows it.
        EXPECT_EQ(body->content()->findChild<StatusBadge*>("reminderDetailDue"), nullptr);
        // No amount, no note: neither row.
        EXPECT_FALSE(rowLabels(body).contains("Amount due"));
        EXPECT_FALSE(rowLabels(body).contains("Note"));
        closeAllOverlays(w);
    }
    // The send button's label follows the status.
    open(remoteId(4));
    // The failed and the sent reminder have the same button in the bar, so only its label tells a
    // retry from a repeat.
    EXPECT_NE(overlayButton("Retry Send"), nullptr);
    closeAllOverlays(w);
    open(remoteId(5));
    EXPECT_NE(overlayButton("Resend"), nullptr);
}

// Without a party the heading falls back to the reminder's title and the kind badge goes, but the
// Party row and the contact line stay.
TEST_F(ReminderDetailTest, AReminderWithoutPartyNamesItsTitle)
{
    ReminderDetailBody* body = open(remoteId(6));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->content()->findChild<QLabel*>("reminderDetailName")->text(), "Payment reminder");
    EXPECT_EQ(body->content()->findChild<StatusBadge*>("reminderDetailKind"), nullptr);
    EXPECT_EQ(rowLabels(body).at(1), "Party");
    EXPECT_FALSE(rowLabels(body).contains("Note"));  // only blanks
    EXPECT_EQ(body->content()->findChild<QLabel*>("reminderDetailContactLine")->text(), "Customer");
    // The ledger button stays pressable without a party, so the press must be answered with an
    // explanation and must not reach the callback.
    QTest::mouseClick(body->content()->findChild<AppButton*>("reminderDetailLedger"), Qt::LeftButton);
    EXPECT_EQ(toasts(), QStringList({"No party linked: This reminder is not linked to a customer or supplier."}));
    EXPECT_TRUE(ledgers.isEmpty());

    // With a party, Ledger closes the sheet and opens the party's ledger.
    closeAllOverlays(w);
    body = open(remoteId(1));
    QTest::mouseClick(body->content()->findChild<AppButton*>("reminderDetailLedger"), Qt::LeftButton);
    // The callback is checked right after the click, while the closing of the sheet may take some
    // turns of the event loop and is waited for.
    EXPECT_EQ(ledgers, QStringList({"c1"}));
    EXPECT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));
}

// The flow ends by itself when the store has no such reminder, so it can be run to its end, and
// the missing callback is not needed.
TEST_F(ReminderDetailTest, AnUnknownIdOpensNothing)
{
    runSync(reminders::showReminderDetail(&w.widget, store, "nope", {}));
    EXPECT_TRUE(w.layer->openRoutes().isEmpty());
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList({"Reminder not found."}));
}

// Changes the reminder on the service twice while the sheet is open. The same body is read
// throughout, so it must be redrawn in place and survive even the loss of its reminder.
TEST_F(ReminderDetailTest, ItFollowsTheStoreUntilTheReminderIsGone)
{
    ReminderDetailBody* body = open(remoteId(5));
    ASSERT_NE(body, nullptr);

    // Marked done elsewhere: the next reload redraws the badge and the bar.
    QJsonObject done = reminders[4].toObject();
    // The object taken from the array is a copy, so the change counts only once it is put back.
    done.insert("status", "cancelled");
    reminders[4] = done;
    reload();
    EXPECT_EQ(badgeText(body, "reminderDetailStatus"), "Completed");
    EXPECT_EQ(barButtons(), QStringList({"Delete", "Edit", "Reopen"}));

    // Deleted elsewhere: not found, with only "Close".
    reminders.removeAt(4);
    reload();
    EXPECT_FALSE(body->found());
    // With no reminder left there is nothing to edit, send or delete, and the bar shrinks to the
    // one button that ends the sheet.
    EXPECT_EQ(barButtons(), QStringList({"Close"}));
    ASSERT_TRUE(press("Close"));
    EXPECT_TRUE(spinUntil([&] { return closed == 1; }));
}

// The bar begins with Delete, as the button lists above show. Once the deletion is confirmed, the
// sheet has to close by itself and its task has to end.
TEST_F(ReminderDetailTest, DeletingFromTheSheetClosesIt)
{
    ASSERT_NE(open(remoteId(3)), nullptr);
    auto* bar = topRoute()->findChild<ReminderDetailBar*>();
    QTest::mouseClick(bar->buttons().first(), Qt::LeftButton);
    ASSERT_TRUE(press("Delete"));
    EXPECT_TRUE(spinUntil([&] { return closed == 1; }));
    EXPECT_EQ(storeReminder(remoteId(3)), nullptr);
}

// Sent from the keyboard: once the dialog has closed and the reload has rebuilt the sheet, the
// detail's first control has the focus, so a further Enter opens no send; the same after Mark as
// Done, whose reload puts "Reopen" in the bar. Each confirmation takes Enter on its own button.
TEST_F(ReminderDetailTest, AfterASendOrMarkDoneEnterDoesNotSendAgain)
{
    // A null confirm means that the name of the confirming button is not checked; the press still
    // goes to whatever holds the focus.
    struct Case {
        const char* action;
        const char* confirm;  // the confirming button's object name
        const char* status;  // after the change
    };
    // Both rounds use reminder 1, which is why each ends by setting it back to pending.
    for (const Case& test : {Case{"reminderDetailSend", "sendReminderSend", "sent"},
                             Case{"reminderDetailMarkDone", nullptr, "cancelled"}}) {
        SCOPED_TRACE(test.action);
        ReminderDetailBody* body = open(remoteId(1));
        ASSERT_NE(body, nullptr);
        // Taken with the sheet already open, so reaching this number again means that what the
        // action started has ended, not that the sheet has closed.
        const int running = detachedTasksRunning();
        auto* action = topRoute()->findChild<AppButton*>(QString::fromLatin1(test.action));
        ASSERT_NE(action, nullptr);
        // Reached with Tab, also where the sheet put the focus when it opened.
        action->clearFocus();
        // Qt sends no focus event to a widget that already has the focus, so without the clearing
        // above the Tab reason might never arrive.
        action->setFocus(Qt::TabFocusReason);
        QTest::keyClick(action, Qt::Key_Return);
        // Two routes are the sheet and the confirmation above it; only then does the focus belong
        // to the confirmation.
        ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().size() == 2; }));
        QWidget* confirming = QApplication::focusWidget();
        ASSERT_NE(confirming, nullptr);
        if (test.confirm)
            EXPECT_EQ(confirming->objectName(), QString::fromLatin1(test.confirm));
        // The key goes to the focused widget and not to a button looked up by name, so the test
        // fails if the confirmation does not put the focus where Enter confirms.
        QTest::keyClick(confirming, Qt::Key_Return);
        ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the change and its reload ended
        ASSERT_EQ(ReminderService::metaFor(*storeReminder(remoteId(1))).status,
                  test.status == QLatin1String("sent") ? ReminderStatus::sent : ReminderStatus::cancelled);
        // The confirmation is gone and the sheet is still there, which the focus checks below rely
        // on.
        ASSERT_EQ(w.layer->openRoutes().size(), 1);

        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), QStringLiteral("reminderDetailShare"));
        EXPECT_TRUE(body->isAncestorOf(focused));
        // Pressed again at once, Enter there opens nothing; past the grace it opens the share
        // dialog, not a send.
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_EQ(w.layer->openRoutes().size(), 1);
        // Moves the clock by exactly the grace period, so the limit itself already counts as past
        // and the next Enter is accepted.
        doubles.clock->set(doubles.clock->now().addMSecs(focus_rule::kActivationGrace.count()));
        QTest::keyClick(focused, Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().size() == 2; }));
        EXPECT_EQ(topRoute()->findChild<reminders::SendReminderBody*>(), nullptr);
        // Counts over the whole round: one send from the confirmation in the first case, none in
        // the second, and nothing added by the two later presses of Enter.
        EXPECT_EQ(count("POST", "/reminders/" + remoteId(1) + "/send"), test.status == QLatin1String("sent") ? 1 : 0);
        closeAllOverlays(w);
        ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));
        ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
        // Undoes the change for the next round. Both the status and the sentAt have to go back, or
        // the reminder would keep a trace of having been sent.
        QJsonObject pending = reminders[0].toObject();
        pending.insert("status", "pending");
        pending.remove("sentAt");
        reminders[0] = pending;
        reload();
        // Without this, the send of the first round would still be counted in the second, where 0
        // is expected.
        server.clearRequests();
    }
}

}  // namespace
}  // namespace reminders_test
