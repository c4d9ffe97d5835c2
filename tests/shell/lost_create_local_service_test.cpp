// The four screens that make a record and once made a second one when pressed again after a lost
// answer: the local service holds the create back past an impatient client's time limit and
// carries it out afterwards; the next press (with a client that waits) leaves one record.
#include "features/defaulters/declare_draft.h"
#include "features/parties/schedule_reminder_sheet.h"
#include "features/payments/payments.h"
#include "features/payments/schedule_payment.h"
#include "api/api_client.h"
#include "core/detached_task.h"
#include "state/account_store.h"
#include "state/change_intent.h"
#include "support/demo_shop_window.h"
#include "support/run_sync.h"
#include "ui/app_button.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spinUntil;

// Both tests look for this as a substring, the first in an error toast and the second in the
// exception's what(), so text around it does not matter.
const QString kLost =
    QStringLiteral("The service may not have received this change. Check the list before trying again.");

// A test presses once with `impatient` installed as the ApiClient instance and once more with the
// fixture's `client`. The state kept between the two presses has to make the second one end in the
// same record as the first.
class LostCreate : public testing_support::DemoShopWindowTest {
protected:
    // Starts the demo shop with the creates of `paths` held back 2 s, past the impatient client's
    // 1 s; reads are not held back.
    bool open(const QStringList& paths)
    {
        // For `/payments` the arguments become --slow, "POST /payments", --slow-seconds, 2. The
        // method is part of the value, which is why a GET of the same path is answered at once.
        QStringList args;
        for (const QString& path : paths)
            args << QStringLiteral("--slow") << QStringLiteral("POST ") + path;
        if (!openDemoShop(args + QStringList{QStringLiteral("--slow-seconds"), QStringLiteral("2")}))
            return false;
        // Tests install their clients by raw pointer, so the instance is cleared at teardown, also
        // when an ASSERT ends a test early.
        undoAtTearDown([] { ApiClient::setInstance(nullptr); });
        // Longer than the 20 s the first test polls for, so the error toast cannot expire before
        // it is seen.
        AppToast::setLifetime(60s);
        window = std::make_unique<MainWindow>(QSize(1400, 900));
        // A copy of the fixture's limits with just these two shortened. At 1 s the client gives up
        // while the service still holds the create for about another second.
        ApiClient::Limits quick = limits;
        quick.json = 1s;
        quick.upload = 1s;
        impatient = std::make_unique<ApiClient>(origin, storage, quick);
        // The new client starts without a session, so it takes the tokens from the storage it was
        // given before any press uses it.
        runSync(impatient->restoreTokens());
        return true;
    }

    void TearDown() override
    {
        // The window goes first, while both clients still exist, so nothing in it outlives a
        // client it may be using.
        closeWindow();
        impatient.reset();
        DemoShopWindowTest::TearDown();
    }

    // Gives the first customer in store order that no defaulter report names, or null when there
    // is none. Starting from zero reports is what lets a later count of 1 prove that one was made.
    // `besides` leaves out a customer already taken.
    PartyPtr customerWithoutReport(const QString& besides = {}) const
    {
        for (const PartyPtr& party : store->parties()) {
            bool reported = false;
            for (const DefaulterPtr& report : store->defaulters())
                reported = reported || report->partyId == party->id;
            if (party->kind == PartyKind::customer && !reported && party->id != besides)
                return party;
        }
        return nullptr;
    }

    // Looks through all current toasts, not just the newest, since another may have arrived in
    // between.
    static bool shownError(const QString& text)
    {
        for (const ToastData& toast : AppToast::items()) {
            if (toast.tone == ToastTone::error && toast.message.shown().contains(text))
                return true;
        }
        return false;
    }

    std::unique_ptr<ApiClient> impatient;
};

TEST_F(LostCreate, ScheduledPaymentPressedAgainIsOneRecordAndTheFirstPressSaysItsAnswerWasLost)
{
    ASSERT_TRUE(open({QStringLiteral("/payments")}));
    const PartyPtr party = customerWithoutReport();
    ASSERT_NE(party, nullptr);
    // Run detached because the test has to go on and work the sheet while it is open.
    runDetached(showSchedulePayment(&window->widget, store, {}), QStringLiteral("test schedule"));
    payments::ScheduleBody* body = nullptr;
    // The sheet is not there as soon as the call returns, so the top route is polled until it
    // holds the form's body.
    ASSERT_TRUE(spinUntil([&] {
        const auto routes = window->layer->openRoutes();
        body = routes.isEmpty() ? nullptr : routes.last()->findChild<payments::ScheduleBody*>();
        return body != nullptr;
    }));
    // Becomes null when the sheet is destroyed. The later checks use it to tell an open sheet from
    // a closed one, which the plain `body` pointer cannot do.
    const QPointer<payments::ScheduleBody> sheet(body);
    body->setParty(party);
    QTest::keyClicks(body->amountField()->editor(), QStringLiteral("321"));
    auto* submit = window->layer->openRoutes().last()->findChild<AppButton*>(QStringLiteral("formSheetSubmit"));
    ASSERT_NE(submit, nullptr);

    // Swapped in only now, so opening and filling the sheet is not subject to the short limit.
    ApiClient::setInstance(impatient.get());
    QTest::mouseClick(submit, Qt::LeftButton);
    // The press's failure, as every failure of its calls shows: an error toast with its text.
    ASSERT_TRUE(spinUntil([] { return shownError(kLost); }, 20s));
    ASSERT_TRUE(sheet) << "the sheet stays open with what was typed";
    // A click on a button that is still busy would do nothing, and the second press would never
    // happen.
    ASSERT_TRUE(spinUntil([&] { return submit->isActionable(); }, 20s));

    ApiClient::setInstance(client.get());
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !sheet; }, 20s)) << "saved, the sheet closes";
    const QString id = party->id;
    // Party and amount together pick out this test's payment from the demo shop's own. A duplicate
    // would give 2, a create that never arrived 0.
    EXPECT_EQ(countIn(store->payments(), [&](const PaymentPtr& p) { return p->partyId == id && p->amount == 321; }), 1);
    // Scheduling also leaves a reminder for the same amount, and that must not be doubled either.
    EXPECT_EQ(countIn(store->reminders(), [&](const ReminderPtr& r) { return r->partyId == id && r->amount == 321; }),
              1);
}

TEST_F(LostCreate, DefaulterReportReminderAndTicketPressedAgainAreOneRecordEach)
{
    ASSERT_TRUE(open({QStringLiteral("/defaulters"), QStringLiteral("/reminders"), QStringLiteral("/support")}));
    const PartyPtr party = customerWithoutReport();
    ASSERT_NE(party, nullptr);
    const QString id = party->id;
    // A second customer keeps the two report cases apart: each counts by party id and expects
    // exactly 1.
    const PartyPtr other = customerWithoutReport(id);
    ASSERT_NE(other, nullptr);
    const QString otherId = other->id;
    // One screen's create: `press` runs twice, `count` after the second press, and `between`, when
    // set, in the middle.
    struct Case {
        const char* name;
        std::function<void()> press;  // throws its failure
        std::function<int()> count;
        std::function<void()> between = {};  // what the user changes before pressing again
    };
    // The drafts, the sheet body and the change intent are made once, outside `press`, and used by
    // both presses like a form left open. Making them inside it would test two unrelated creates.
    auto declare = std::make_shared<defaulters::DeclareDraft>(store, id);
    declare->setAmountText(QStringLiteral("654"));
    auto edited = std::make_shared<defaulters::DeclareDraft>(store, otherId);
    edited->setAmountText(QStringLiteral("700"));
    auto reminderSheet = std::make_unique<parties::ScheduleReminderBody>(store, party);
    reminderSheet->amountField()->setText(QStringLiteral("987"));
    const auto ticketChange = std::make_shared<ChangeIntent>();  // what the new-ticket form holds
    const std::vector<Case> cases{
        {"Declare defaulter's report", [declare] { runSync(declare->submit()); },
         [&] { return countIn(store->defaulters(), [&](const DefaulterPtr& d) { return d->partyId == id; }); }},
        // The one report takes the amount as it is at the second press.
        {"Declare defaulter's report, its amount edited before the second press",
         [edited] { runSync(edited->submit()); },
         [&] {
             return countIn(store->defaulters(), [&](const DefaulterPtr& d) {
                 return d->partyId == otherId && d->status == QLatin1String("Active");
             });
         },
         [edited] { edited->setAmountText(QStringLiteral("900")); }},
        {"the party page's Schedule reminder", [&] { runSync(reminderSheet->submit()); },
         [&] {
             return countIn(store->reminders(),
                            [&](const ReminderPtr& r) { return r->partyId == id && r->amount == 987; });
         }},
        {"a new ticket",
         [&] {
             runSync(account->createTicket({}, QStringLiteral("Technical Bug"), QStringLiteral("Lost answers"),
                                           QStringLiteral("Pressed twice"), ticketChange));
         },
         [&] {
             // Reloads the tickets from the service, so that one created by the delayed first
             // press is counted too.
             runSync(account->loadAccount());
             int found = 0;
             for (const auto& ticket : account->tickets())
                 found += ticket->subject == QLatin1String("Pressed twice") ? 1 : 0;
             return found;
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ApiClient::setInstance(impatient.get());
        QString first;
        // A first press that does not throw leaves `first` empty, and the text check below then
        // fails.
        try {
            test.press();
        } catch (const std::exception& failure) {
            first = QString::fromUtf8(failure.what());
        }
        EXPECT_TRUE(first.contains(kLost)) << first.toStdString();
        // Runs after the failure and before the retry: the edited report is first sent with 700,
        // then pressed again with 900.
        if (test.between)
            test.between();
        ApiClient::setInstance(client.get());
        EXPECT_NO_THROW(test.press());
        EXPECT_EQ(test.count(), 1);
    }
    // One report is not enough for the edited case: it must carry 900, not the 700 of the lost
    // press.
    for (const DefaulterPtr& report : store->defaulters()) {
        if (report->partyId == otherId)
            EXPECT_EQ(report->dueAmount, 900);
    }
}

}  // namespace
