// The party actions: the statement, scheduling and sending reminders, the WhatsApp options,
// calling, and the way to the defaulter sheets.
#include "features/parties/party_call.h"
#include "features/parties/parties.h"
#include "features/parties/schedule_reminder_sheet.h"
#include "features/parties/send_reminder_dialog.h"
#include "features/parties/statement_sheet.h"
#include "features/parties/whatsapp_options.h"

#include "screen_fixture.h"
#include "support/lost_answer.h"
#include "support/toast_texts.h"

#include "state/json_values.h"
#include "state/party_store.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/table/app_table.h"
#include "ui/tokens/format.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace parties_test {
namespace {

using namespace parties;

// Runs the party actions as a user would: a test starts an action in the background, finds the
// sheet or dialog it opens in the window's overlay layer, and presses buttons there by their
// labels. Results are read from the toasts, the requests that reached the scripted service, and
// the doubles for the clipboard, downloads, clock and phone launcher.
class PartyActionsTest : public ScreenTest {
protected:
    // Opens what `open` shows, run to its end in the background.
    void start(QCoro::Task<> task)
    {
        // Returns to the test while the task is still under way, so that the test can work the
        // sheet it opened. Nothing is left to do at the end of the task, hence the empty callback.
        QCoro::connect(std::move(task), &w.widget, [] {});
    }

    template <typename Body>
    Body* openedBody()
    {
        return openOverlayBody<Body>(w.layer);
    }

    void press(const QString& label)
    {
        AppButton* button = nullptr;
        // The button may appear some time after the step before, so this looks it up until it is
        // found and keeps it for the click. A failed wait ends just this helper, with the missing
        // label in the message.
        ASSERT_TRUE(spinUntil([&] { return (button = overlayButton(label)) != nullptr; })) << label.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static void setText(AppTextField* field, const QString& text)
    {
        // A field's editor is either a single line or a multi-line box. Typing over the selection
        // replaces the old text, but an empty text types nothing, so the selection has to be
        // removed with the Delete key.
        if (auto* line = qobject_cast<QLineEdit*>(field->editor())) {
            line->selectAll();
            QTest::keyClicks(line, text);
            if (text.isEmpty())
                QTest::keyClick(line, Qt::Key_Delete);
        } else if (auto* multi = qobject_cast<QPlainTextEdit*>(field->editor())) {
            multi->selectAll();
            if (text.isEmpty())
                QTest::keyClick(multi, Qt::Key_Delete);
            else
                QTest::keyClicks(multi, text);
        }
    }

    // Keeps the tones apart, so that an error toast can't pass for a success.
    static QStringList toastsOf(ToastTone tone) { return testing_support::toastMessages(tone); }
};

// ---- statement ----

TEST_F(PartyActionsTest, StatementTilesNameTheBalanceByItsDirection)
{
    struct Case {
        const char* party;
        QString balanceLabel;
        double balance;
    };
    // The label names a direction when the balance is above zero, as for c1 and s2. Below zero it
    // is a plain "Balance" and the tile drops the sign: s1 has -500 and shows 500.
    const QList<Case> cases{
        {"c1", QStringLiteral("Balance owed to you"), 1200},  // a customer who owes
        {"c2", QStringLiteral("Balance"), 50.01},  // an advance (a paisa and a payment) shows positive
        {"s2", QStringLiteral("Balance you owe"), 250},  // a supplier the shop owes
        {"s1", QStringLiteral("Balance"), 500},
        {"c3", QStringLiteral("Balance"), 0},  // settled: zero, never minus zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.party);
        const StatementSnapshot snapshot = takeStatement(*store, *party(c.party));
        // Checked with ASSERT because the fourth tile, the balance, is read by its index next.
        ASSERT_EQ(snapshot.tiles.size(), 4);
        EXPECT_EQ(snapshot.tiles[3].label, c.balanceLabel);
        EXPECT_DOUBLE_EQ(snapshot.tiles[3].amount, c.balance);
        // Minus zero equals zero in the comparison above, so the sign bit has to be looked at by
        // itself.
        EXPECT_FALSE(std::signbit(snapshot.tiles[3].amount));
    }
    const StatementSnapshot customer = takeStatement(*store, *party("c3"));
    // c3 has no opening balance, and its tile still names a direction.
    EXPECT_EQ(customer.tiles[0].label, QStringLiteral("Opening (You gave)"));
    EXPECT_EQ(customer.tiles[1].label, QStringLiteral("Total you gave"));
    // Only the debit entry t1 counts here; the credit of the same amount goes into the next tile.
    EXPECT_DOUBLE_EQ(customer.tiles[1].amount, 100);
    EXPECT_EQ(customer.tiles[2].label, QStringLiteral("Total you got"));
    const StatementSnapshot supplier = takeStatement(*store, *party("s1"));
    // A supplier's totals are named as purchases and payments instead of gave and got.
    EXPECT_EQ(supplier.tiles[1].label, QStringLiteral("Total purchases"));
    EXPECT_EQ(supplier.tiles[2].label, QStringLiteral("Total payments"));
}

TEST_F(PartyActionsTest, StatementRowsShowTheFirstNoteLineOrTheTypeAndAPaymentWithItsBalance)
{
    const StatementSnapshot snapshot = takeStatement(*store, *party("c2"));
    ASSERT_EQ(snapshot.entries.size(), 1) << "the completed payment without an entry stands in the ledger";
    // The running balance starts from the opening advance of 0.01 rather than from zero, and the
    // payment of 50 takes it from -0.01 to -50.01.
    EXPECT_DOUBLE_EQ(snapshot.runningBalances.value(snapshot.entries[0]->id), -50.01);

    LedgerEntry entry;
    // Has blanks at both ends and a second line, so the result shows both the trimming and the cut
    // at the line break.
    entry.note = QStringLiteral("  Rice and dal\nsecond line  ");
    EXPECT_EQ(statementParticulars(entry, PartyKind::customer), QStringLiteral("Rice and dal"));
    // A note of blanks counts as no note, and the type of the entry is shown instead. An entry
    // that increases a supplier's balance is a purchase.
    entry.note = QStringLiteral("   ");
    entry.increases = true;
    EXPECT_EQ(statementParticulars(entry, PartyKind::supplier), QStringLiteral("Purchase"));
}

TEST_F(PartyActionsTest, StatementDownloadsTheCsvAndCopiesTheStoreAsItIsAtTheClick)
{
    // Answers with plain CSV instead of JSON, as a file download does.
    serve("GET", QStringLiteral("/customers/c3/statement"), FakeResponse::raw(200, "date,amount\n", "text/csv"));
    start(showStatementSheet(&w.widget, store, party("c3")));
    auto* table = openedBody<AppTable<EntryPtr>>();
    ASSERT_NE(table, nullptr);
    // These are the entries t1 and t2 of the shop.
    ASSERT_EQ(table->rows().size(), 2);

    press(QStringLiteral("Download CSV"));
    ASSERT_TRUE(spinUntil([&] {
        return toastsOf(ToastTone::success).contains(QStringLiteral("Statement downloaded"));
    })) << toasts().join(u'\n').toStdString();
    const QList<FakeRequest> requests = requestsTo(QStringLiteral("/customers/c3/statement"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].query, (QList<QPair<QString, QString>>{{QStringLiteral("format"), QStringLiteral("csv")}}));
    // The file is named after the party, and its Devanagari letters and the space are kept.
    EXPECT_TRUE(QDir(doubles.downloads->folder).exists(QStringLiteral("Statement_रमेश किराना.csv")));

    // A new entry arrives while the sheet is open: the table keeps its snapshot, the copy does not.
    serveList("/transactions", "transactions",
              {QJsonArray{
                  obj(R"({"_id": "t1", "party": {"partyId": "c3"}, "type": "debit", "totalAmount": 100,
                "transactionDate": "2026-03-01T10:00:00"})"),
                  obj(R"({"_id": "t2", "party": {"partyId": "c3"}, "type": "credit", "totalAmount": 100,
                "transactionDate": "2026-03-05T10:00:00"})"),
                  obj(R"({"_id": "t9", "party": {"partyId": "c3"}, "type": "debit", "totalAmount": 777,
                "transactionDate": "2026-03-09T10:00:00"})"),
              }});
    runSync(store->refresh());
    // The store now has three entries for c3, but the open table still shows the two it was opened
    // with.
    EXPECT_EQ(table->rows().size(), 2);
    press(QStringLiteral("Copy statement"));
    ASSERT_TRUE(spinUntil([&] { return !doubles.clipboard->texts.isEmpty(); }));
    // The expected text is built from the store as it is now, so a copy made from the snapshot
    // would differ.
    EXPECT_EQ(doubles.clipboard->texts.last(), buildStatementText(*store, *party("c3")));
    // Shows that the new entry really is in the text, which comparing two results of the same
    // builder does not tell.
    EXPECT_TRUE(doubles.clipboard->texts.last().contains(QStringLiteral("777")));
}

// ---- schedule ----

TEST_F(PartyActionsTest, ScheduleProposesTheBalanceInWholeRupees)
{
    struct Case {
        double balance;
        const char* proposed;
    };
    // The sign is dropped first and the rest is rounded: -1234.6 gives 1235, a half as in 1234.5
    // goes up to 1235, and 99.4 goes down to 99. Minus zero must not come out as "-0".
    for (const Case& c : QList<Case>{{-1234.6, "1235"}, {1234.5, "1235"}, {99.4, "99"}, {0, "0"}, {-0.0, "0"}})
        EXPECT_EQ(proposedReminderAmount(c.balance), QLatin1String(c.proposed)) << c.balance;
}

TEST_F(PartyActionsTest, ScheduleSavesForMidnightSevenDaysAheadAndRefusesAZeroAmount)
{
    // Set late in the evening to show that whole calendar days are counted: 28 March and seven
    // days give 4 April, and the time of day plays no part.
    doubles.clock->set(QDateTime(QDate(2026, 3, 28), QTime(23, 30)));
    serve("POST", QStringLiteral("/reminders"),
          FakeResponse::ok(obj(R"({"reminder": {"_id": "0000000000000000000000a1"}})")));
    start(showScheduleReminderSheet(&w.widget, store, party("c3")));
    auto* body = openedBody<ScheduleReminderBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->dateField()->value(), QDate(2026, 4, 4));
    // From 28 March 2026 to 28 March 2028 there are 731 days, because 29 February 2028 lies
    // between them. So 730 days end on the 27th.
    EXPECT_EQ(body->dateField()->lastOffered(), QDate(2028, 3, 27)) << "730 calendar days";
    // c3 is settled, so the proposed amount is 0, which the form must then refuse.
    EXPECT_EQ(body->amountField()->text(), QStringLiteral("0"));
    EXPECT_EQ(body->noteField()->text(), QStringLiteral("Payment reminder for रमेश किराना"));

    press(QStringLiteral("Schedule"));
    ASSERT_TRUE(spinUntil([&] { return body->amountField()->errorText().has_value(); }));
    EXPECT_EQ(*body->amountField()->errorText(), QStringLiteral("Enter an amount above zero"));
    // The form itself catches the zero, before anything goes to the service.
    EXPECT_EQ(count("POST", QStringLiteral("/reminders")), 0);

    setText(body->amountField(), QStringLiteral("450"));
    // The blanks around the note are to be trimmed, and the request carries the result as both
    // title and message.
    setText(body->noteField(), QStringLiteral("  Pay before Diwali  "));
    press(QStringLiteral("Schedule"));
    // The sheet closes after a success, so the request can be read from here on.
    ASSERT_TRUE(spinUntil([&] { return !w.layer->hasOpenRoute(); }));
    const QJsonObject sent = lastBody("POST", QStringLiteral("/reminders"));
    EXPECT_EQ(sent.value(QStringLiteral("party")).toObject().value(QStringLiteral("partyId")).toString(),
              QStringLiteral("c3"));
    EXPECT_EQ(sent.value(QStringLiteral("amount")).toDouble(), 450);
    EXPECT_EQ(sent.value(QStringLiteral("title")).toString(), QStringLiteral("Pay before Diwali"));
    EXPECT_EQ(sent.value(QStringLiteral("message")).toString(), QStringLiteral("Pay before Diwali"));
    EXPECT_EQ(sent.value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
    // Compared as a point in time and not as text, so the check does not depend on how the date is
    // written in the request.
    EXPECT_EQ(json::date(sent.value(QStringLiteral("scheduledAt"))), QDateTime(QDate(2026, 4, 4), QTime(0, 0)));
    EXPECT_TRUE(toastsOf(ToastTone::success).contains(QStringLiteral("Reminder scheduled for रमेश किराना")));
}

TEST_F(PartyActionsTest, ScheduleKeepsTheSheetWhenTheServiceRefuses)
{
    serve("POST", QStringLiteral("/reminders"), FakeResponse::refuse(422, QStringLiteral("Reminder date is too far")));
    start(showScheduleReminderSheet(&w.widget, store, party("c1")));
    auto* body = openedBody<ScheduleReminderBody>();
    ASSERT_NE(body, nullptr);
    // The balance of 1200 is an amount the form accepts, so the refusal below can come from the
    // service alone.
    EXPECT_EQ(body->amountField()->text(), QStringLiteral("1200"));
    press(QStringLiteral("Schedule"));
    ASSERT_TRUE(
        spinUntil([&] { return toastsOf(ToastTone::error).contains(QStringLiteral("Reminder date is too far")); }));
    // The sheet stays open after the refusal, so what was entered is not lost.
    EXPECT_TRUE(w.layer->hasOpenRoute());
}

// ---- send now ----

class SendReminderTest : public PartyActionsTest {
protected:
    void SetUp() override
    {
        PartyActionsTest::SetUp();
        // Gives each new reminder the next id: the first is remoteId(1), the second remoteId(2).
        // Tests use these ids to prepare the answers for the matching send path.
        serve("POST", QStringLiteral("/reminders"), [this](const FakeRequest&) {
            ++created;
            return FakeResponse::ok(
                QJsonObject{{QStringLiteral("reminder"), QJsonObject{{QStringLiteral("_id"), remoteId(created)}}}});
        });
    }

    SendReminderBody* open(const char* partyId)
    {
        start(showSendReminderDialog(&w.widget, store, party(partyId)));
        return openedBody<SendReminderBody>();
    }

    // Counts the reminders made on the service. It tells a retry that sends the same reminder
    // again from one that makes another.
    int created = 0;
};

TEST_F(SendReminderTest, ARefusedDeliveryKeepsTheDialogAndARetrySendsTheSameReminderAgain)
{
    // The first answer is a success by its status but says "sent": false, so the client has to
    // read the body to see the failure. onSequence takes the path with kApi in front, while serve,
    // count and lastBody go without it.
    server.onSequence("POST", kApi + QStringLiteral("/reminders/") + remoteId(1) + QStringLiteral("/send"),
                      {FakeResponse::ok(obj(R"({"sent": false, "reason": "Number is not on WhatsApp"})")),
                       FakeResponse::ok(obj(R"({"sent": true})"))});
    SendReminderBody* body = open("c1");
    ASSERT_NE(body, nullptr);
    // Kept to check after the failure that the text in the dialog has not changed.
    const QString message = body->messageField()->text();
    EXPECT_EQ(message, reminderMessageFor(*store, *party("c1")));

    press(QStringLiteral("Send reminder"));
    ASSERT_TRUE(
        spinUntil([&] { return toastsOf(ToastTone::error).contains(QStringLiteral("Number is not on WhatsApp")); }));
    EXPECT_TRUE(w.layer->hasOpenRoute());
    EXPECT_EQ(body->messageField()->text(), message);
    // The reminder is created first and delivered by a second request, so this body holds the
    // whole reminder, with c1's balance of 1200 as its amount.
    const QJsonObject sent = lastBody("POST", QStringLiteral("/reminders"));
    EXPECT_EQ(sent.value(QStringLiteral("channel")).toString(), QStringLiteral("whatsapp"));
    EXPECT_EQ(sent.value(QStringLiteral("type")).toString(), QStringLiteral("whatsapp"));
    EXPECT_EQ(sent.value(QStringLiteral("title")).toString(), QStringLiteral("Payment reminder"));
    EXPECT_EQ(sent.value(QStringLiteral("amount")).toDouble(), 1200);
    EXPECT_EQ(sent.value(QStringLiteral("party")).toObject().value(QStringLiteral("partyType")).toString(),
              QStringLiteral("customer"));
    // The delivery request carries no fields, since its path already names the reminder.
    EXPECT_EQ(lastBody("POST", QStringLiteral("/reminders/") + remoteId(1) + QStringLiteral("/send")), QJsonObject());

    // This press must skip the creation and just deliver again: one reminder in the end, but two
    // requests to its send path.
    press(QStringLiteral("Send reminder"));
    ASSERT_TRUE(spinUntil([&] { return !w.layer->hasOpenRoute(); }));
    EXPECT_EQ(created, 1) << "one reminder on the service";
    EXPECT_EQ(count("POST", QStringLiteral("/reminders/") + remoteId(1) + QStringLiteral("/send")), 2);
    EXPECT_TRUE(toastsOf(ToastTone::success).contains(QStringLiteral("Reminder sent")));
}

// The delivery pressed again after its answer was lost is the same delivery, under its key; once
// answered, the next press asks anew.
TEST_F(SendReminderTest, ADeliveryPressedAgainAfterItsAnswerWasLostGoesUnderItsKey)
{
    const QString path = QStringLiteral("/reminders/") + remoteId(1) + QStringLiteral("/send");
    // The first press loses its answer, the second is refused with 503 and the third succeeds.
    server.onSequence("POST", kApi + path,
                      {FakeResponse::drop(), FakeResponse::refuse(503, QStringLiteral("Delivery is paused")),
                       FakeResponse::ok(obj(R"({"sent": true})"))});
    ASSERT_NE(open("c1"), nullptr);
    press(QStringLiteral("Send reminder"));
    // With the answer lost, the client can't know whether the service acted, so the message asks
    // the user to look before trying again.
    ASSERT_TRUE(spinUntil([&] {
        return toastsOf(ToastTone::error)
            .contains(
                QStringLiteral("The service may not have received this change. Check the list before trying again."));
    }));
    press(QStringLiteral("Send reminder"));
    // A refusal is an answer too: it settles the second press, so the third is a new request.
    ASSERT_TRUE(spinUntil([&] { return toastsOf(ToastTone::error).contains(QStringLiteral("Delivery is paused")); }));
    press(QStringLiteral("Send reminder"));
    ASSERT_TRUE(spinUntil([&] { return !w.layer->hasOpenRoute(); }));
    EXPECT_EQ(created, 1) << "one reminder on the service";
    QList<QByteArray> keys;
    // The keys stand in the order of the presses, so keys[0] belongs to the lost request.
    for (const FakeRequest& request : requestsTo(path))
        keys.append(request.header("Idempotency-Key"));
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[1], keys[0]) << "asked again after the lost answer";
    EXPECT_NE(keys[2], keys[1]) << "asked anew after the refusal";
}

// On a service that keeps no keys: the delivery pressed again after its answer was lost reads the
// reminder afresh first. Sent since the first press, nothing more is sent and the dialog closes
// as on success; not sent, the same delivery goes once more under its key.
TEST_F(SendReminderTest, ADeliveryPressedAgainAfterItsAnswerWasLostIsSentOnce)
{
    // Holds the reminders of the scripted service. The handlers below change it through
    // references, so that a later read of the list can show a delivery that went through.
    QJsonArray reminders;
    serveMember(QStringLiteral("/reminders"), QStringLiteral("reminders"), &reminders);
    // Takes the place of the handler from SetUp, because this test needs the whole record kept and
    // not just an id. It goes on counting in `created`.
    serve("POST", QStringLiteral("/reminders"), [this, &reminders](const FakeRequest& request) {
        QJsonObject record = request.json();
        record.insert(QStringLiteral("_id"), remoteId(++created));
        record.insert(QStringLiteral("status"), QStringLiteral("pending"));
        reminders.append(record);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("reminder"), record}});
    });
    // Does what a delivery does on the service: marks the newest reminder as sent. The newest is
    // the right one because each round creates its reminder just before delivering it.
    const auto deliver = [this, &reminders](const FakeRequest&) {
        QJsonObject record = reminders.last().toObject();
        record.insert(QStringLiteral("status"), QStringLiteral("sent"));
        record.insert(QStringLiteral("sentAt"), doubles.clock->now().toUTC().toString(Qt::ISODateWithMs));
        // Writes the record back, since toObject gave a copy.
        reminders[reminders.size() - 1] = record;
        return FakeResponse::ok(QJsonObject{{QStringLiteral("sent"), true}});
    };
    const QString lost =
        QStringLiteral("The service may not have received this change. Check the list before trying again.");
    // Goes through the different moments at which the service may have stored the delivery, one of
    // them being not at all.
    for (const testing_support::Stored when : testing_support::kEveryStored) {
        SCOPED_TRACE(testing_support::storedLabel(when));
        clearToasts();
        const int before = created;
        // The id is worked out before the reminder exists: the next one created will be number
        // created + 1. Each round thus has a path of its own, and the requests counted below are
        // from that round.
        const QString path = QStringLiteral("/reminders/") + remoteId(created + 1) + QStringLiteral("/send");
        // Keeps the request whose answer is lost, so that the test can carry it out later.
        auto first = std::make_shared<FakeRequest>();
        serve("POST", path, testing_support::losingTheFirstAnswer(when, first, deliver));

        ASSERT_NE(open("c1"), nullptr);
        press(QStringLiteral("Send reminder"));
        ASSERT_TRUE(spinUntil([&] { return toastsOf(ToastTone::error).contains(lost); }));
        doubles.clock->advance(30);
        // In this case the reload after the loss still found the reminder pending. Only a fresh
        // read at the second press can show that it has been sent since.
        if (when == testing_support::Stored::afterTheClientGaveUp)
            deliver(*first);  // after the reload that followed the loss

        press(QStringLiteral("Send reminder"));
        ASSERT_TRUE(spinUntil([&] { return !w.layer->hasOpenRoute(); })) << "closed as on success";
        EXPECT_TRUE(toastsOf(ToastTone::success).contains(QStringLiteral("Reminder sent")));
        // The second press must not create another reminder, whichever case this is.
        EXPECT_EQ(created, before + 1) << "one reminder on the service";
        QList<QByteArray> keys;
        for (const FakeRequest& request : requestsTo(path))
            keys.append(request.header("Idempotency-Key"));
        // If the delivery was not stored, it has to go out again, which makes two requests. In the
        // other cases the fresh read finds the reminder sent, and the first request remains the
        // only one.
        ASSERT_EQ(keys.size(), when == testing_support::Stored::never ? 2 : 1);
        if (keys.size() == 2)
            EXPECT_EQ(keys[1], keys[0]) << "the same delivery under its key";
    }
}

TEST_F(SendReminderTest, AChangedMessageMakesANewReminderAndAnEmptiedOneIsSentEmpty)
{
    // The first reminder is refused outright. The second is answered with "sent": false and no
    // reason, which leaves the client to find its own words.
    serve("POST", QStringLiteral("/reminders/") + remoteId(1) + QStringLiteral("/send"),
          FakeResponse::refuse(503, QStringLiteral("Delivery is paused")));
    serve("POST", QStringLiteral("/reminders/") + remoteId(2) + QStringLiteral("/send"),
          FakeResponse::ok(obj(R"({"sent": false})")));
    SendReminderBody* body = open("c1");
    ASSERT_NE(body, nullptr);
    press(QStringLiteral("Send reminder"));
    ASSERT_TRUE(spinUntil([&] { return toastsOf(ToastTone::error).contains(QStringLiteral("Delivery is paused")); }));

    setText(body->messageField(), QString());
    // Makes sure that the field was really emptied, as the rest of the test depends on the changed
    // message.
    ASSERT_TRUE(body->messageField()->text().isEmpty());
    press(QStringLiteral("Send reminder"));
    // Without a reason from the service, the general text is shown.
    ASSERT_TRUE(
        spinUntil([&] { return toastsOf(ToastTone::error).contains(QStringLiteral("Reminder delivery failed")); }));
    EXPECT_EQ(created, 2) << "the earlier reminder stays; the changed message is a new one";
    // Compares with an empty string value, so a request that leaves the message out would not
    // pass.
    EXPECT_EQ(lastBody("POST", QStringLiteral("/reminders")).value(QStringLiteral("message")), QJsonValue(QString()));
    EXPECT_TRUE(w.layer->hasOpenRoute());
}

// ---- WhatsApp options ----

TEST_F(PartyActionsTest, LatestBillSharesTheNewestDocumentFromItsOwnPath)
{
    // Replaces the estimates with one dated 1 May, later than the newest bill of 1 March, so that
    // the latest document is an estimate and not a bill.
    serveList(
        "/estimates", "estimates",
        {QJsonArray{
            obj(R"({"_id": "e2", "customer": "c1", "estimateNumber": "EST-2026-009", "estimateDate": "2026-05-01T00:00:00",
                "status": "draft", "lineItems": [{"name": "Oil", "quantity": 2, "rate": 45}]})"),
        }});
    runSync(store->refresh());
    serve("GET", QStringLiteral("/estimates/e2/pdf"), FakeResponse::raw(200, "%PDF-1.4\n", "application/pdf"));
    start(showWhatsAppOptions(&w.widget, store, party("c1")));
    ASSERT_NE(openedBody<OptionRow>(), nullptr);
    // The rows of the options share one type, so the wanted one is picked by its object name.
    QTest::mouseClick(topRoute()->findChild<OptionRow*>(QStringLiteral("optionBill")), Qt::LeftButton);

    QWidget* download = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // There may be no open route for a moment between the options closing and the share sheet
        // opening, so this checks for one first.
        download = topRoute() ? topRoute()->findChild<QWidget*>(QStringLiteral("shareDownload")) : nullptr;
        return download != nullptr;
    }));
    // Gathers the texts of the sheet's labels, so the checks below don't depend on where each one
    // stands.
    QStringList texts;
    for (QLabel* label : topRoute()->findChildren<QLabel*>())
        texts.append(label->text());
    // The estimate has no stored total; two units at 45 make the 90.
    EXPECT_TRUE(texts.contains(QStringLiteral("EST-2026-009 — Asha Stores\nTotal: ") + formatMoney(90)))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("EST-2026-009 — Asha Stores")));
    QTest::mouseClick(download, Qt::LeftButton);
    // The file takes its name from the number of the document.
    ASSERT_TRUE(spinUntil([&] { return QDir(doubles.downloads->folder).exists(QStringLiteral("EST-2026-009.pdf")); }));
    EXPECT_EQ(count("GET", QStringLiteral("/estimates/e2/pdf")), 1);
    EXPECT_EQ(count("GET", QStringLiteral("/bills/b2/pdf")), 0);
}

TEST_F(PartyActionsTest, WhatsAppOptionsCloseFirstAndTellWhenThereIsNoBill)
{
    // c3 has entries but no bills or estimates.
    start(showWhatsAppOptions(&w.widget, store, party("c3")));
    auto* row = openedBody<OptionRow>();
    ASSERT_NE(row, nullptr);
    auto* bill = topRoute()->findChild<OptionRow*>(QStringLiteral("optionBill"));
    ASSERT_NE(bill, nullptr);
    QTest::mouseClick(bill, Qt::LeftButton);
    ASSERT_TRUE(spinUntil(
        [&] { return toastsOf(ToastTone::info).contains(QStringLiteral("No bills found for this customer yet.")); }));
    // The options have closed although there was nothing to share.
    EXPECT_FALSE(w.layer->hasOpenRoute());

    start(showWhatsAppOptions(&w.widget, store, party("c1")));
    ASSERT_NE(openedBody<OptionRow>(), nullptr);
    auto* statement = topRoute()->findChild<OptionRow*>(QStringLiteral("optionStatement"));
    // Uses the keyboard this time: a row with the focus must react to the space bar as it does to
    // a click.
    statement->setFocus();
    QTest::keyClick(statement, Qt::Key_Space);
    EXPECT_NE(openedBody<AppTable<EntryPtr>>(), nullptr) << "the statement opens in the options' place";
    // One route means that the options are gone and not lying under the statement.
    EXPECT_EQ(w.layer->openRoutes().size(), 1);
}

// ---- calling ----

TEST_F(PartyActionsTest, DialableNumbersDropSeparatorsAndKeepALeadingPlus)
{
    struct Case {
        const char* phone;
        std::optional<QString> number;
    };
    // Seven digits pass, while six and sixteen are refused. Spaces, dots, hyphens and brackets are
    // dropped. A plus may stand in front, even after a blank, but not among the digits.
    const QList<Case> cases{
        {"98765 43210", QStringLiteral("9876543210")},
        {"(990) 001-2345", QStringLiteral("9900012345")},
        {"98.76.54.32.10", QStringLiteral("9876543210")},
        {" +91 98765-43210 ", QStringLiteral("+919876543210")},
        {"1234567", QStringLiteral("1234567")},
        {"123456", std::nullopt},  // too short
        {"1234567890123456", std::nullopt},  // too long
        {"98765 4321O", std::nullopt},  // a letter
        {"91+9876543210", std::nullopt},  // a plus inside
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialableNumber(QString::fromUtf8(c.phone)), c.number) << c.phone;
}

TEST_F(PartyActionsTest, CallOpensATelLinkOrSaysWhyNot)
{
    // Run to its end, so the launcher and the toasts can be checked straight away.
    runSync(callPartyPhone(&w.widget, party("c1")));
    ASSERT_EQ(doubles.launcher->launched.size(), 1);
    EXPECT_EQ(doubles.launcher->launched[0].toString(), QStringLiteral("tel:+919876543210"));

    // c6 has an empty phone and s2 has "9555", which is too short to dial. Both stop before the
    // launcher is reached.
    runSync(callPartyPhone(&w.widget, party("c6")));
    runSync(callPartyPhone(&w.widget, party("s2")));
    // From here on the launcher reports failure, which gives the third kind of message.
    doubles.launcher->opens = false;
    runSync(callPartyPhone(&w.widget, party("c3")));
    // The failed attempt for c3 is noted as well, so two launches stand for c1 and c3, and none
    // for c6 or s2.
    EXPECT_EQ(doubles.launcher->launched.size(), 2);
    EXPECT_EQ(toastsOf(ToastTone::error),
              (QStringList{QStringLiteral("This contact has no phone number saved."),
                           QStringLiteral("Update this contact with a valid phone number before calling."),
                           QStringLiteral("Could not open the phone app on this device.")}));
}

// ---- defaulter ----

TEST_F(PartyActionsTest, APartyWithAnActiveReportEditsItInsteadOfDeclaringAgain)
{
    // Report d1 of c5 is active, so the sheet opens for editing, which its "Save changes" button
    // shows.
    start(parties::showDeclareDefaulterSheet(&w.widget, store, party("c5")));
    ASSERT_TRUE(spinUntil([&] { return overlayButton(QStringLiteral("Save changes")) != nullptr; }));
    // Closes the first sheet and waits until it is gone, so that the next lookup can't find one of
    // its buttons.
    closeAllOverlays(w);
    ASSERT_TRUE(spinUntil([&] { return !w.layer->hasOpenRoute(); }));

    // c1 has a report too, d2, but it is settled and does not count. The sheet for a new
    // declaration opens, with "Next" as its button.
    start(parties::showDeclareDefaulterSheet(&w.widget, store, party("c1")));
    ASSERT_TRUE(spinUntil([&] { return overlayButton(QStringLiteral("Next")) != nullptr; }));
}

}  // namespace
}  // namespace parties_test
