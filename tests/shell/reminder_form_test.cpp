// The "Add reminder" dialog against a store on the scripted service.
#include "shell/reminder_form.h"
#include "shell/shared_forms.h"

#include "support/detached_tasks.h"
#include "support/gtest_printers.h"
#include "support/store_fixture.h"

#include "ui/app_button.h"
#include "ui/dropdown_menu.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/date_picker_dialog.h"
#include "ui/fields/field_decoration.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/snack_bar.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QTest>

namespace state_test {
namespace {

using std::chrono::milliseconds;
using testing_support::spin;
using testing_support::spinUntil;

// The odd time of day tells an untouched date from a picked one: left alone it is sent as
// 14:37:12, while a day taken from the picker is sent as 00:00.
const QDateTime kOpenedAt(QDate(2026, 3, 5), QTime(14, 37, 12));

// Runs the dialog in a real, active window over a store loaded from scripted lists. A test calls
// open(), works the form with clicks and keys, then waits for `closed` or for a snack bar before
// it counts the requests that were sent.
class ReminderFormTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Set before any dialog opens, because the form takes its starting moment from this clock.
        doubles.clock->set(kOpenedAt);
        // The order of these lists fixes the rows that chooseParty takes: 0 is Asha Stores (c1), 1
        // is Ravi (c2), and the supplier follows as 2, Mill Traders (s1).
        serveList("/customers", "customers",
                  {QJsonArray{obj(R"({"_id": "c1", "name": "Asha Stores", "phone": "9876543210"})"),
                              obj(R"({"_id": "c2", "name": "Ravi"})")}});
        serveList("/suppliers", "suppliers", {QJsonArray{obj(R"({"_id": "s1", "name": "Mill Traders"})")}});
        // Comes after the lists are served, since this load is what gives the form its parties.
        runSync(store->refresh());
        window.resize(1200, 800);
        layer = OverlayLayer::install(&window);
        window.show();
        window.activateWindow();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test types into a
        // window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The wait is capped and its result is not checked: a test that ends with its dialog still
    // open spends the full second here and then goes on.
    void TearDown() override
    {
        // Lets closing dialogs finish before the store and the client go.
        spinUntil([&] { return window.findChildren<OverlayRoute*>().isEmpty(); }, milliseconds(1000));
        StoreTest::TearDown();
    }

    // Returns the form of the newest overlay, or null if there is none. A QCoro task runs at once
    // up to its first suspension, so the dialog can be looked up as soon as the call is made.
    // `closed` is reset first because some tests open several dialogs in turn.
    ReminderForm* open(std::shared_ptr<DemoStore> over)
    {
        closed = false;
        QCoro::connect(reminderForm(&window, over), &window, [this] { closed = true; });
        const auto routes = layer->openRoutes();
        return routes.isEmpty() ? nullptr : routes.last()->findChild<ReminderForm*>();
    }
    ReminderForm* open() { return open(store); }

    // Chooses the party at `row` of the drop-down's menu, as a click does.
    void chooseParty(ReminderForm* form, int row)
    {
        // The menu opens as an overlay of its own above the dialog, which is why the list is then
        // looked for in the last route.
        QTest::mouseClick(form->partyField()->frame(), Qt::LeftButton);
        auto* list = layer->openRoutes().last()->findChild<ChoiceList*>();
        ASSERT_NE(list, nullptr);
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the list itself.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        // The choice lands once the menu's route has handed its result back.
        ASSERT_TRUE(spinUntil([&] { return !form->partyField()->isOpen(); }, milliseconds(2000)));
    }

    // The click is delivered before this returns, so messages the form sets straight away can be
    // read on the next line. What a save does later has to be waited for.
    void press(AppButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Empty when no snack bar exists, so tests can use it both to wait for a message and to show
    // that none came.
    QString snackText() const
    {
        auto* bar = window.findChild<SnackBar*>();
        return bar ? bar->text() : QString();
    }

    QWidget window;
    OverlayLayer* layer = nullptr;
    // Turns true when the dialog's coroutine ends, whether by a save, Cancel or a click outside.
    // By itself it does not say that anything was saved.
    bool closed = false;
};

TEST_F(ReminderFormTest, OffersThePartiesAndStartsEmptyAtTheMomentItOpened)
{
    ReminderForm* form = open();
    ASSERT_NE(form, nullptr);
    // Customers come first, then suppliers, each in the order the service listed them.
    EXPECT_EQ(form->partyField()->itemLabels(), (QStringList{"Asha Stores", "Ravi", "Mill Traders"}));
    EXPECT_EQ(form->partyId(), std::nullopt);
    EXPECT_EQ(form->amountField()->frame()->prefixTextLabel()->text(), "₹");
    EXPECT_EQ(form->chosenDate(), kOpenedAt);
    // Day, month, year without leading zeros: 5 March 2026 reads 5/3/2026.
    EXPECT_EQ(form->dateButton()->label(), "5/3/2026");

    chooseParty(form, 2);
    EXPECT_EQ(form->partyId(), "s1");
    EXPECT_EQ(form->partyField()->shownText(), "Mill Traders");
}

TEST_F(ReminderFormTest, SaveWithNothingFilledInShowsBothMessagesAndSendsNothing)
{
    ReminderForm* form = open();
    ASSERT_NE(form, nullptr);
    // Taken before the press, so that waiting for the count to come back proves the press's work
    // is over. Without that, zero requests could just mean that none had been sent yet.
    const int running = detachedTasksRunning();
    press(form->saveButton());
    EXPECT_EQ(form->partyError(), "Select a party");
    EXPECT_EQ(form->amountField()->errorText(), "Enter an amount above zero");
    EXPECT_TRUE(form->amountField()->errorLabel()->isVisible());
    EXPECT_TRUE(form->partyField()->frame()->hasError());
    // The note is optional, so leaving it empty raises no message.
    EXPECT_EQ(form->noteField()->errorText(), std::nullopt);
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_EQ(count("POST", "/reminders"), 0);
    EXPECT_FALSE(closed);
}

TEST_F(ReminderFormTest, AmountsThatAreNotAboveZeroAreRefused)
{
    ReminderForm* form = open();
    ASSERT_NE(form, nullptr);
    chooseParty(form, 0);
    const int running = detachedTasksRunning();
    // Besides plain non-numbers, the list holds a grouped number, a typed currency sign, a
    // hexadecimal form, "1e999", which is beyond the range of a double, and "nan", which does not
    // compare above zero.
    for (const char* amount : {"0", "-5", "abc", "1,000", "", "  ", "₹5", "1e999", "nan", "0x10"}) {
        form->amountField()->setText(QString::fromUtf8(amount));
        press(form->saveButton());
        EXPECT_EQ(form->amountField()->errorText(), "Enter an amount above zero") << amount;
        // A party was chosen before the loop, so the amount alone holds the save back.
        EXPECT_EQ(form->partyError(), std::nullopt);
    }
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the presses have ended
    EXPECT_EQ(count("POST", "/reminders"), 0);
}

TEST_F(ReminderFormTest, AcceptedAmountsAreSentAsNumbers)
{
    serve("POST", "/reminders", FakeResponse::ok(obj(R"({"reminder": {"_id": "r1"}})")));
    // Surrounding spaces, an exponent and a missing leading zero are accepted. The four values are
    // exact in binary, so they can be compared without a tolerance.
    const struct {
        const char* typed;
        double sent;
    } cases[] = {{" 250 ", 250}, {"1e3", 1000}, {"99.5", 99.5}, {".5", 0.5}};
    int sent = 0;
    for (const auto& c : cases) {
        // A new dialog for each amount, since a successful save closes the one before.
        ReminderForm* form = open();
        ASSERT_NE(form, nullptr);
        chooseParty(form, 1);
        QTest::keyClicks(form->amountField()->editor(), QString::fromUtf8(c.typed));
        press(form->saveButton());
        ASSERT_TRUE(spinUntil([&] { return closed; })) << c.typed;
        ASSERT_EQ(count("POST", "/reminders"), ++sent);
        EXPECT_EQ(lastBody("POST", "/reminders")["amount"].toDouble(), c.sent) << c.typed;
    }
}

TEST_F(ReminderFormTest, SendsTheReminderAndClosesOnceTheStoreHasSavedIt)
{
    serve("POST", "/reminders", FakeResponse::ok(obj(R"({"reminder": {"_id": "r1"}})")));
    ReminderForm* form = open();
    ASSERT_NE(form, nullptr);
    chooseParty(form, 0);
    form->amountField()->setText(QStringLiteral("1500"));
    // The spaces and the line break around the note are there to be trimmed. The trimmed text is
    // expected as both title and message.
    form->noteField()->setText(QStringLiteral("  Half now, rest on Friday \n"));
    // The clock moving on does not move the chosen moment.
    doubles.clock->advance(3600);
    press(form->saveButton());
    ASSERT_TRUE(spinUntil([&] { return closed; }));

    ASSERT_EQ(count("POST", "/reminders"), 1);
    const QJsonObject body = lastBody("POST", "/reminders");
    // Compares the whole object, so an extra or missing field fails as well as a wrong value.
    EXPECT_EQ(body,
              QJsonObject({
                  {"party",
                   QJsonObject{
                       {"partyId", "c1"}, {"partyType", "customer"}, {"name", "Asha Stores"}, {"phone", "9876543210"}}},
                  {"amount", 1500},
                  {"title", "Half now, rest on Friday"},
                  {"message", "Half now, rest on Friday"},
                  {"scheduledAt", "2026-03-05T14:37:12.000"},
                  {"status", "pending"},
              }));
    // The store reloaded after the save.
    EXPECT_GE(count("GET", "/reminders"), 2);
}

TEST_F(ReminderFormTest, APickedDayIsScheduledAtMidnightAndCancellingThePickerKeepsTheChoice)
{
    serve("POST", "/reminders", FakeResponse::ok(obj(R"({"reminder": {"_id": "r1"}})")));
    ReminderForm* form = open();
    ASSERT_NE(form, nullptr);

    press(form->dateButton());
    auto* picker = layer->openRoutes().last()->findChild<DatePickerPanel*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2026, 3, 5));
    // A day is selected before Cancel, to show that a selection inside the picker does not reach
    // the form until it is confirmed.
    picker->calendar()->setSelectedDate(QDate(2026, 4, 9));
    press(static_cast<AppButton*>(picker->cancelButton()));
    // One route left means that the picker has gone and the reminder dialog remains.
    ASSERT_TRUE(spinUntil([&] { return layer->openRoutes().size() == 1; }, milliseconds(2000)));
    QCoreApplication::processEvents();  // what the closed picker posted
    EXPECT_EQ(form->chosenDate(), kOpenedAt);

    press(form->dateButton());
    picker = layer->openRoutes().last()->findChild<DatePickerPanel*>();
    ASSERT_NE(picker, nullptr);
    picker->calendar()->setSelectedDate(QDate(2026, 4, 9));
    press(static_cast<AppButton*>(picker->confirmButton()));
    // Waits for the form's value and not for the picker to go, as the value is what the next
    // checks read.
    ASSERT_TRUE(spinUntil([&] { return form->chosenDate() != kOpenedAt; }, milliseconds(2000)));
    // The picked day replaces the time too: 14:37:12 is not carried over to 9 April.
    EXPECT_EQ(form->chosenDate(), QDateTime(QDate(2026, 4, 9), QTime(0, 0)));
    EXPECT_EQ(form->dateButton()->label(), "9/4/2026");

    chooseParty(form, 0);
    form->amountField()->setText(QStringLiteral("10"));
    press(form->saveButton());
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(lastBody("POST", "/reminders")["scheduledAt"].toString(), "2026-04-09T00:00:00.000");
}

TEST_F(ReminderFormTest, AFailureShowsInASnackBarAndKeepsTheDialogAsEntered)
{
    serve("POST", "/reminders", FakeResponse::refuse(422, "Reminder limit reached"));
    ReminderForm* form = open();
    ASSERT_NE(form, nullptr);
    chooseParty(form, 1);
    form->amountField()->setText(QStringLiteral("75"));
    form->noteField()->setText(QStringLiteral("Call first"));
    const int running = detachedTasksRunning();
    press(form->saveButton());

    ASSERT_TRUE(spinUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), "Reminder limit reached");
    // The store keeps the same message that the snack bar shows.
    EXPECT_EQ(store->error(), "Reminder limit reached");
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the failed save has ended
    EXPECT_FALSE(closed);
    ASSERT_EQ(layer->openRoutes().size(), 1);
    // The same pointer as before, so the dialog was kept and not opened anew with its values
    // copied.
    EXPECT_EQ(layer->openRoutes().last()->findChild<ReminderForm*>(), form);
    EXPECT_EQ(form->partyId(), "c2");
    EXPECT_EQ(form->amountField()->text(), "75");
    EXPECT_EQ(form->noteField()->text(), "Call first");
    EXPECT_EQ(form->chosenDate(), kOpenedAt);
}

TEST_F(ReminderFormTest, ASecondPressWhileSavingIsRefusedByTheStoreAndSaid)
{
    serve("POST", "/reminders", FakeResponse::ok(obj(R"({"reminder": {"_id": "r1"}})")));
    // Holds the first answer back so that the second press surely falls while the save is still
    // running.
    const auto hold = holdAnswers("POST", "/reminders");
    ReminderForm* form = open();
    ASSERT_NE(form, nullptr);
    chooseParty(form, 0);
    form->amountField()->setText(QStringLiteral("20"));
    press(form->saveButton());
    // The button stays pressable during a save. The second press is therefore turned down by the
    // store, which gives the message expected below, and not by a disabled button.
    EXPECT_TRUE(form->saveButton()->isActionable());
    press(form->saveButton());
    hold->release();
    ASSERT_TRUE(spinUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), "Another change is still being saved.");
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    // Counted after the dialog closed: the first save went through and the second press sent
    // nothing.
    EXPECT_EQ(count("POST", "/reminders"), 1);
}

TEST_F(ReminderFormTest, AFailureAfterTheDialogClosedShowsNothing)
{
    serve("POST", "/reminders", FakeResponse::refuse(500, "Service unavailable"));
    const auto hold = holdAnswers("POST", "/reminders");
    ReminderForm* form = open();
    ASSERT_NE(form, nullptr);
    chooseParty(form, 0);
    form->amountField()->setText(QStringLiteral("20"));
    const int running = detachedTasksRunning();
    press(form->saveButton());
    // Cancel closes the dialog while its request is still unanswered, so the refusal arrives with
    // no dialog left.
    press(form->cancelButton());
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    hold->release();
    // Both waits are needed before the last check: the store must have finished with the refusal,
    // and so must the task that would have reported it. Only then does an empty text mean that
    // nothing was shown.
    ASSERT_TRUE(spinUntil([&] { return !store->saving(); }));
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the failed save has ended
    EXPECT_EQ(snackText(), QString());
}

TEST_F(ReminderFormTest, CancelAndAClickOutsideCloseWithoutSaving)
{
    ReminderForm* form = open();
    ASSERT_NE(form, nullptr);
    form->amountField()->setText(QStringLiteral("20"));
    press(form->cancelButton());
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    // `closed` may turn true while the overlay is still leaving, so this waits for its widget to
    // go before the second dialog opens.
    ASSERT_TRUE(spinUntil([&] { return window.findChildren<OverlayRoute*>().isEmpty(); }));

    form = open();
    ASSERT_NE(form, nullptr);
    // The route covers more than the dialog, and a point near its corner lies outside the fields,
    // which are at most 420 wide in this 1200 wide window.
    QTest::mouseClick(layer->openRoutes().last(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(count("POST", "/reminders"), 0);
}

TEST_F(ReminderFormTest, AStoreWithoutPartiesCannotSave)
{
    // Never refreshed, so it holds no parties, unlike the fixture's own store.
    auto empty = DemoStore::create();
    ReminderForm* form = open(empty);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->partyField()->itemLabels().isEmpty());
    QTest::mouseClick(form->partyField()->frame(), Qt::LeftButton);
    // Still only the dialog: with nothing to choose from, the click opens no menu.
    EXPECT_EQ(layer->openRoutes().size(), 1);

    form->amountField()->setText(QStringLiteral("40"));
    const int running = detachedTasksRunning();
    press(form->saveButton());
    EXPECT_EQ(form->partyError(), "Select a party");
    // 40 is a valid amount, so the missing party is the one thing refused.
    EXPECT_EQ(form->amountField()->errorText(), std::nullopt);
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_EQ(count("POST", "/reminders"), 0);
    press(form->cancelButton());
    // The dialog was given this store, so it has to be gone before the store is disposed of.
    ASSERT_TRUE(spinUntil([&] { return window.findChildren<OverlayRoute*>().isEmpty(); }));
    empty->dispose();
}

TEST_F(ReminderFormTest, TheFieldsAreTheWindowWidthLess80UpTo420)
{
    // The limit is reached at 500, as 500 - 80 = 420; one pixel less gives 419. At 60 the
    // difference would be -20, and the width stops at 0.
    EXPECT_EQ(ReminderForm::contentWidth(1200), 420);
    EXPECT_EQ(ReminderForm::contentWidth(500), 420);
    EXPECT_EQ(ReminderForm::contentWidth(499), 419);
    EXPECT_EQ(ReminderForm::contentWidth(450), 370);
    EXPECT_EQ(ReminderForm::contentWidth(60), 0);

    ReminderForm* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(spinUntil([&] { return form->content()->width() == 420; }, milliseconds(1000)))
        << form->content()->width();
    // The open dialog follows the window: 450 - 80 = 370. The new width is waited for, as layout
    // may settle only once events are processed.
    window.resize(450, 800);
    EXPECT_TRUE(spinUntil([&] { return form->content()->width() == 370; }, milliseconds(1000)))
        << form->content()->width();
}

}  // namespace
}  // namespace state_test
