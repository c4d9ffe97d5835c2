// Scheduling a payment: the reminder's day, time and message, the scheduled record, and retries
// that reuse what an earlier attempt saved.
#include "payments_fixture.h"

#include "support/overlay_teardown.h"
#include "support/scoped_language.h"

#include "support/detached_tasks.h"

#include "features/payments/collect_payment.h"
#include "features/payments/payment_rules.h"
#include "features/payments/payments.h"
#include "features/payments/schedule_payment.h"
#include "state/reminder_meta.h"
#include "ui/app_chip.h"
#include "ui/app_switch.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_label.h"
#include "ui/inline_banner.h"
#include "ui/toggle_row.h"
#include "ui/tr.h"

namespace payments_test {
namespace {

using payments::ScheduleBody;

// The hour is read on the local clock of the machine running the tests and then converted to UTC,
// so the expected strings hold in any time zone. In a zone five and a half hours ahead, hour 10 on
// 19 March gives 04:30 UTC that day, while hour 0 on 20 March gives 18:30 UTC on 19 March.
QString utc(const QDate& day, int hour)
{
    return QDateTime(day, QTime(hour, 0)).toUTC().toString(Qt::ISODateWithMs);
}

// Fixes the date and the parties the tests count on: 13 March 2026 at 09:00, customer c1 and
// supplier s1. A test opens the sheet with open(), fills it in, presses with submit() and then
// waits on closed or on an error before it reads what was sent.
class Schedule : public PaymentsFixture {
protected:
    void SetUp() override
    {
        PaymentsFixture::SetUp();
        // The sheet's default date and its "In 7 days" helper count from this day, so it has to be
        // set before open(). Changing it shifts every expected date below.
        doubles.clock->set(QDateTime(QDate(2026, 3, 13), QTime(9, 0)));
        customers = QJsonArray{customer("c1", "City Mart")};
        suppliers = QJsonArray{supplier("s1", "Metro Supplies")};
        // The store takes in the two parties here. Without it partyFor("c1") and partyFor("s1")
        // would have nothing to find.
        reload();
    }

    // Starts the sheet's coroutine and returns without waiting for it to finish. The flag is reset
    // first because some tests open several sheets, and a true left by the last one would end the
    // next wait at once.
    ScheduleBody* open()
    {
        closed = false;
        // The widget is the context of the completion callback, so the callback is not run once
        // that widget has been destroyed.
        QCoro::connect(showSchedulePayment(&w.widget, store, [this](const QString& slug) { opened.append(slug); }),
                       &w.widget, [this] { closed = true; });
        return openBody<ScheduleBody>();
    }

    // Presses the top sheet's button and returns at once, leaving the caller to wait for the
    // outcome. A failed ASSERT here leaves this helper but not the test that called it, so the
    // test carries on to its own next check.
    void submit()
    {
        auto* button = topRoute()->findChild<AppButton*>(QStringLiteral("formSheetSubmit"));
        ASSERT_NE(button, nullptr);
        // After a refused press the button may still be busy, so a retry waits until it can be
        // pressed again.
        ASSERT_TRUE(spinUntil([&] { return button->isActionable(); }));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Replaces the field's text as the user would, so every change is reported.
    void type(AppTextField* field, const QString& text)
    {
        QWidget* editor = field->editor();
        editor->setFocus();
        // Select all and Backspace empty the field even when the new text is empty. keyClicks with
        // an empty string sends no key, so without this step type(field, "") would leave the old
        // amount in place.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
    }

    // Turns true when the sheet's coroutine has finished. Tests wait on it before reading request
    // bodies, and check that it is still false after a failed save.
    bool closed = false;
    QStringList opened;
};

// The date's helper says the days ahead in the user's language, as every relative date does.
TEST_F(Schedule, TheDaysAheadAreSaidInMarathi)
{
    // Declared before the sheet opens, so the helper is built in Marathi, and in force until the
    // test ends.
    testing_support::ScopedLanguage marathi(QStringLiteral("mr"));
    ScheduleBody* body = open();
    ASSERT_NE(body, nullptr);
    const QString helper = body->dateField()->fieldLabel()->helper();
    // The expected text translates the pattern first and fills in 7 afterwards. If the Marathi
    // entry were missing, both sides could fall back to the same English text, which is why the
    // next check also demands that it differ from "In 7 days".
    EXPECT_EQ(helper, trText(QStringLiteral("In %1 days")).arg(7));
    EXPECT_NE(helper, "In 7 days");
    closeAllOverlays(w);
}

// Checks the untouched sheet first, then how two inputs change it: the amount decides whether the
// record toggle is offered, and the reminder switch decides whether the lead field and the
// WhatsApp notice show.
TEST_F(Schedule, OpensAWeekAheadWithAReminderTheDayBefore)
{
    ScheduleBody* body = open();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->party(), nullptr);
    EXPECT_EQ(body->amountField()->text(), "");
    EXPECT_EQ(body->date(), QDate(2026, 3, 20));
    EXPECT_EQ(body->dateField()->value(), QDate(2026, 3, 20));
    EXPECT_EQ(body->dateField()->fieldLabel()->helper(), "In 7 days");
    EXPECT_EQ(body->mode(), "UPI");
    EXPECT_EQ(body->methodChips()->selectedIndex(), 0);
    EXPECT_TRUE(body->remindEnabled());
    // The lead's value and its label differ: "1 day" is what the body holds, "1 day before" is
    // what the field shows.
    EXPECT_EQ(body->remindLead(), "1 day");
    EXPECT_EQ(body->leadField()->shownText(), "1 day before");
    // isVisibleTo asks whether the widget would show if the body did, so the answer does not
    // depend on the window or on an opening animation.
    EXPECT_FALSE(body->recordToggle()->isVisibleTo(body));
    EXPECT_FALSE(body->errorBanner()->isVisibleTo(body));
    EXPECT_EQ(body->infoBanner()->messageLabel()->english(),
              "A WhatsApp reminder will be saved for delivery before the payment date.");

    type(body->amountField(), QStringLiteral("500"));
    // The toggle appears already switched on as soon as there is an amount, and clearing the
    // amount hides it again. A record without an amount is therefore not on offer.
    EXPECT_TRUE(body->recordToggle()->isVisibleTo(body));
    EXPECT_TRUE(body->recordToggle()->value());
    type(body->amountField(), QString());
    EXPECT_FALSE(body->recordToggle()->isVisibleTo(body));

    body->remindToggle()->toggle()->activate();
    EXPECT_FALSE(body->remindEnabled());
    EXPECT_FALSE(body->leadField()->isVisibleTo(body));
    EXPECT_EQ(body->infoBanner()->messageLabel()->english(), "No reminder will be created or sent.");
}

TEST_F(Schedule, TheReminderGoesOutAtTenOnTheLeadsDay)
{
    // The payment date stays at its default of 20 March, so three days before is 17 March and "On
    // the day" is 20 March itself. Each pass uses a new sheet.
    for (const auto& [lead, day] :
         {std::pair{"3 days before", QDate(2026, 3, 17)}, std::pair{"On the day", QDate(2026, 3, 20)}}) {
        ScheduleBody* body = open();
        body->setParty(store->partyFor(QStringLiteral("c1")));
        choose(body->leadField(), QString::fromUtf8(lead));
        submit();
        ASSERT_TRUE(spinUntil([&] { return closed; })) << lead;
        const QJsonObject sent = lastBody("POST", "/reminders");
        EXPECT_EQ(sent["scheduledAt"], utc(day, 10)) << lead;
        EXPECT_EQ(sent["channel"], "whatsapp");
        EXPECT_EQ(sent["type"], "payment");
        EXPECT_EQ(sent["title"], "Payment reminder for City Mart");
        // The 0 stands for the empty amount field.
        EXPECT_EQ(sent["message"], defaultReminderMessage(QStringLiteral("City Mart"), 0))
            << "no amount and no note: the default message";
        EXPECT_EQ(AppToast::items().last().message.shown(),
                  "Payment reminder for City Mart scheduled for " + payments::monthDay(day));
        EXPECT_EQ(AppToast::items().last().title.shown(), "Scheduled!");
        // Gives the closing sheet up to a second and a half to leave the layer, so the next pass
        // finds its own sheet and not the old one. The result is not checked, as this is a pause
        // and not an expectation.
        spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, milliseconds(1500));
    }
    EXPECT_EQ(count("POST", "/payments"), 0) << "no amount, no record";
}

TEST_F(Schedule, AnAmountByBankTransferWithANoteMakesBothTheMessageAndTheRecord)
{
    ScheduleBody* body = open();
    body->setParty(store->partyFor(QStringLiteral("c1")));
    type(body->amountField(), QStringLiteral("500"));
    // Chips count from 0, where UPI sits, so this is the third one. The method then appears in
    // three spellings: "Bank transfer" as the mode, "Bank Transfer" in the message and
    // "bank_transfer" in the record.
    body->methodChips()->chip(2)->activate();
    EXPECT_EQ(body->mode(), "Bank transfer");
    type(body->noteField(), QStringLiteral("Invoice 12"));
    submit();
    ASSERT_TRUE(spinUntil([&] { return closed; }));

    const QJsonObject reminder = lastBody("POST", "/reminders");
    EXPECT_EQ(reminder["message"], "Payment of ₹500 due on Mar 20 via Bank Transfer. Invoice 12");
    EXPECT_EQ(reminder["amount"], 500);
    // The two requests carry different times. The reminder goes out at 10:00 one day before the
    // payment, 20 - 1 = 19 March, while the record holds the start of the payment day itself.
    EXPECT_EQ(reminder["scheduledAt"], utc(QDate(2026, 3, 19), 10));
    const QJsonObject record = lastBody("POST", "/payments");
    EXPECT_EQ(record["status"], "pending");
    EXPECT_EQ(record["scheduledAt"], utc(QDate(2026, 3, 20), 0));
    EXPECT_EQ(record["paymentMode"], "bank_transfer");
    // The direction follows from the party: a customer's payment is "received", and a supplier's
    // is "paid" in the test of local problems below.
    EXPECT_EQ(record["type"], "received");
    EXPECT_EQ(record["notes"], "Invoice 12");
    // The sheet's closing does not promise that the store already holds the record, so this waits
    // for it. What was sent as "pending" reads "Scheduled" in the store.
    ASSERT_TRUE(spinUntil([&] { return !store->payments().isEmpty(); }));
    EXPECT_EQ(store->payments().first()->status, "Scheduled");
}

// Walks one sheet through its refusals in turn: no party, nothing to save, a zero amount, too many
// decimals. None of them closes it, so the last press can still succeed with the party and the
// switch set earlier.
TEST_F(Schedule, LocalProblemsShowInTheBannerAndSendNothing)
{
    ScheduleBody* body = open();
    submit();
    ASSERT_TRUE(spinUntil([&] { return body->errorBanner()->isVisibleTo(body); }));
    EXPECT_EQ(body->errorBanner()->messageLabel()->english(), "Please select a customer or supplier to remind.");

    body->setParty(store->partyFor(QStringLiteral("s1")));
    EXPECT_FALSE(body->errorBanner()->isVisibleTo(body)) << "choosing a party clears it";
    // With the reminder off and no amount there is neither a reminder nor a record to save, which
    // is the case the next message covers.
    body->remindToggle()->toggle()->activate();
    submit();
    ASSERT_TRUE(spinUntil([&] { return body->errorBanner()->isVisibleTo(body); }));
    EXPECT_EQ(body->errorBanner()->messageLabel()->english(), "Enable a reminder or keep a scheduled payment record.");
    type(body->amountField(), QStringLiteral("0"));
    // Taken before the press, so that the count coming back to this figure shows the press has run
    // to its end. Without that wait the check for zero requests could pass merely because nothing
    // had been sent yet.
    const int running = detachedTasksRunning();
    submit();
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_EQ(body->amountField()->errorText(), QStringLiteral("Enter an amount above zero"));
    EXPECT_EQ(count("POST", "/reminders") + count("POST", "/payments"), 0);
    // A third decimal is the money field's refusal, as everywhere.
    type(body->amountField(), QStringLiteral("12.345"));
    submit();
    // Waits for the exact text, because the field may still carry the zero-amount error from the
    // press before.
    ASSERT_TRUE(
        spinUntil([&] { return body->amountField()->errorText() == QStringLiteral("Enter at most two decimals"); }));
    EXPECT_EQ(count("POST", "/reminders") + count("POST", "/payments"), 0);

    // Reminder off, an amount and the record: only the record, paid to the supplier.
    type(body->amountField(), QStringLiteral("750"));
    submit();
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(count("POST", "/reminders"), 0);
    EXPECT_EQ(lastBody("POST", "/payments")["type"], "paid");
    EXPECT_EQ(AppToast::items().last().message.shown(), "Payment scheduled for Mar 20");
}

// The reminder is saved before the record, so a failed record leaves a saved reminder behind. The
// sheet keeps it in savedReminder() and the next press sends a PUT for it instead of a second
// POST.
TEST_F(Schedule, ARetryAfterAFailedRecordUpdatesTheSameReminder)
{
    int attempts = 0;
    // Refuses the first save and accepts the later ones. The counter is captured by reference, so
    // it has to live as long as requests can arrive.
    serve("POST", "/payments", [&](const FakeRequest& request) {
        if (++attempts == 1)
            return FakeResponse::refuse(500, QStringLiteral("Could not save the payment."));
        QJsonObject record = request.json();
        record.insert("_id", remoteId(++lastId));
        payments.append(record);
        return FakeResponse::ok(QJsonObject{{"payment", record}});
    });
    // The PUT route must be in place before the reminder exists, so its id is predicted here. The
    // check on savedReminder()->id below confirms the guess.
    const QString reminderId = remoteId(101);
    serve("PUT", "/reminders/" + reminderId, [&](const FakeRequest& request) {
        QJsonObject record = request.json();
        record.insert("_id", reminderId);
        return FakeResponse::ok(QJsonObject{{"reminder", record}});
    });

    ScheduleBody* body = open();
    body->setParty(store->partyFor(QStringLiteral("c1")));
    type(body->amountField(), QStringLiteral("500"));
    submit();
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::error).contains("Could not save the payment."); }));
    EXPECT_FALSE(closed);
    ASSERT_NE(body->savedReminder(), nullptr);
    EXPECT_EQ(body->savedReminder()->id, reminderId);

    // A week before 20 March is 13 March, today on the test clock. At 10:00 it is still an hour
    // ahead of the clock's 09:00.
    choose(body->leadField(), QStringLiteral("1 week before"));
    submit();
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(count("POST", "/reminders"), 1) << "no second reminder";
    EXPECT_EQ(count("PUT", "/reminders/" + reminderId), 1);
    EXPECT_EQ(lastBody("PUT", "/reminders/" + reminderId)["scheduledAt"], utc(QDate(2026, 3, 13), 10));
    EXPECT_EQ(count("POST", "/payments"), 2);
}

// A press whose answer was lost says so in the sheet's banner, which stays after the toast has gone.
TEST_F(Schedule, APressWhoseAnswerWasLostSaysSoInTheSheetsBanner)
{
    const QString lost =
        QStringLiteral("The service may not have received this change. Check the list before trying again.");
    // The first pass loses the reminder's answer and the second the payment's, so both steps of a
    // press are covered.
    for (const char* path : {"/reminders", "/payments"}) {
        SCOPED_TRACE(path);
        const QString collection = QString::fromLatin1(path);
        // Shared ownership keeps the counter alive for as long as the handler holds it, beyond the
        // end of this pass.
        auto calls = std::make_shared<int>(0);
        serve("POST", collection, [this, calls, collection](const FakeRequest& request) {
            if (++*calls == 1)
                return FakeResponse::drop();
            QJsonObject record = request.json();
            record.insert("_id", remoteId(++lastId));
            (collection == QLatin1String("/payments") ? payments : reminders).append(record);
            return FakeResponse::ok(
                QJsonObject{{collection == QLatin1String("/payments") ? "payment" : "reminder", record}});
        });
        ScheduleBody* body = open();
        body->setParty(store->partyFor(QStringLiteral("c1")));
        type(body->amountField(), QStringLiteral("500"));
        submit();
        ASSERT_TRUE(spinUntil([&] { return body->errorBanner()->isVisibleTo(body); }));
        EXPECT_EQ(body->errorBanner()->messageLabel()->text(), lost);
        EXPECT_FALSE(closed);
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
        EXPECT_TRUE(body->errorBanner()->isVisibleTo(body)) << "the toast gone, the banner stays";
        // The reminder saved before the payment's answer was lost is updated by the next press.
        if (const ReminderPtr saved = body->savedReminder()) {
            // The id is copied into the handler, since the handler outlives the local pointer. The
            // route is needed because a reminder that already has an id is updated with PUT, for
            // which this test has set up no other answer.
            serve("PUT", "/reminders/" + saved->id, [id = saved->id](const FakeRequest& request) {
                QJsonObject record = request.json();
                record.insert("_id", id);
                return FakeResponse::ok(QJsonObject{{"reminder", record}});
            });
        }

        // The second call to the collection is answered normally, so this press can finish and
        // close the sheet.
        submit();
        ASSERT_TRUE(spinUntil([&] { return closed; }));
        // Restores the fixture's saves for the next path.
        serve("POST", collection, [this, collection](const FakeRequest& request) {
            QJsonObject record = request.json();
            record.insert("_id", remoteId(++lastId));
            (collection == QLatin1String("/payments") ? payments : reminders).append(record);
            return FakeResponse::ok(
                QJsonObject{{collection == QLatin1String("/payments") ? "payment" : "reminder", record}});
        });
    }
}

TEST_F(Schedule, ARetryWithTheReminderSwitchedOffDeletesIt)
{
    // Every payment save is refused here, so the sheet does not close. The test therefore waits on
    // request counts and not on closed.
    serve("POST", "/payments", FakeResponse::refuse(500, QStringLiteral("Could not save the payment.")));
    const QString reminderId = remoteId(101);
    serve("DELETE", "/reminders/" + reminderId, FakeResponse::ok());

    ScheduleBody* body = open();
    body->setParty(store->partyFor(QStringLiteral("c1")));
    type(body->amountField(), QStringLiteral("500"));
    submit();
    ASSERT_TRUE(spinUntil([&] { return body->savedReminder() != nullptr; }));
    // The reminder is known before the payment has been answered. Waiting for the error toast as
    // well makes sure the first press is over before the switch is changed.
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::error).isEmpty(); }));
    body->remindToggle()->toggle()->activate();
    submit();
    ASSERT_TRUE(spinUntil([&] { return count("DELETE", "/reminders/" + reminderId) == 1; }));
    ASSERT_TRUE(spinUntil([&] { return count("POST", "/payments") == 2; }));
    // Once deleted, the reminder is also forgotten by the sheet, so a later press has no old id to
    // update or delete.
    EXPECT_EQ(body->savedReminder(), nullptr);
    EXPECT_EQ(count("POST", "/reminders"), 1);
}

// Checks the handover twice: with a party and an amount, which collection takes over, and with an
// empty sheet, which still opens collection, blank.
TEST_F(Schedule, PayNowInsteadOpensCollectionWithThePartyAndAmount)
{
    setProfile(QStringLiteral("cornerstores@okbank"), false);
    ScheduleBody* body = open();
    body->setParty(store->partyFor(QStringLiteral("c1")));
    type(body->amountField(), QStringLiteral("750"));
    QTest::mouseClick(body->payNowButton(), Qt::LeftButton);
    auto* collect = openBody<payments::CollectBody>();
    ASSERT_NE(collect, nullptr);
    // Moving on to collection also finishes the scheduling sheet's own coroutine, though nothing
    // was scheduled.
    EXPECT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(collect->party()->id, "c1");
    EXPECT_EQ(collect->amountField()->text(), "750");
    topRoute()->close();
    // Lets the collection sheet leave the layer, so the second half finds the new sheets and not
    // this one.
    spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, milliseconds(1500));

    body = open();
    QTest::mouseClick(body->payNowButton(), Qt::LeftButton);
    collect = openBody<payments::CollectBody>();
    ASSERT_NE(collect, nullptr);
    EXPECT_EQ(collect->party(), nullptr);
    EXPECT_EQ(collect->amountField()->text(), "");
}

}  // namespace
}  // namespace payments_test
