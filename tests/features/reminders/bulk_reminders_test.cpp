// Bulk reminders against the scripted service: who is listed, ticking and groups, the strictly
// sequential sending, the summary, a sheet closed while it sends, and a reminder or a delivery
// pressed again after its answer was lost on a service that keeps no keys.
#include "reminders_fixture.h"

#include "support/lost_answer.h"
#include "support/scoped_language.h"

#include "features/reminders/bulk_reminders.h"
#include "state/change_intent.h"
#include "ui/app_card.h"
#include "ui/app_panel.h"
#include "ui/inline_banner.h"
#include "ui/tr.h"
#include "ui/dialog.h"

#include <QCheckBox>
#include <QLabel>

namespace reminders_test {
namespace {

using reminders::BulkGroup;
using reminders::BulkReminderBody;
using testing_support::Stored;

// Builds a defaulter record in the service's own field names. daysOverdue is fixed at 12, the
// number the recipient lines are later checked for; party, status, severity and amount are what
// the cases vary.
QJsonObject report(const QString& id, const QString& partyId, const QString& status, const QString& severity,
                   double due)
{
    return QJsonObject{{"_id", id},        {"customer", partyId}, {"status", status}, {"severity", severity},
                       {"dueAmount", due}, {"daysOverdue", 12}};
}

// Opens the bulk sheet over six reports, four of them active, and judges it mostly from outside:
// by the requests the scripted server recorded, by the slugs collected in sections, and by closed,
// which counts how often the sheet's task has ended.
class BulkRemindersTest : public RemindersFixture {
protected:
    void SetUp() override
    {
        RemindersFixture::SetUp();
        // Two recipients lack a phone in different ways: c3 is a known party with an empty number,
        // while the party "gone" of report 14 is in no customer record at all.
        customers =
            QJsonArray{customer("c1", "Asha Stores"), customer("c2", "Ravi Traders"), customer("c3", "No Phone", "")};
        defaulters = QJsonArray{
            report(remoteId(11), "c1", "active", "critical", 4000), report(remoteId(12), "c2", "active", "high", 2500),
            report(remoteId(13), "c3", "active", "medium", 900),    report(remoteId(14), "gone", "active", "low", 300),
            report(remoteId(15), "c1", "legal", "critical", 100),   report(remoteId(16), "c2", "settled", "high", 100)};
        // The arrays only reach the store through a reload, so this has to follow both assignments
        // and come before a sheet is opened.
        reload();
        opener = new QWidget(&w.widget);
        opener->show();
        clearToasts();
    }

    // Starts the sheet's task without waiting for it to end, since it lasts as long as the sheet,
    // and returns the body on screen. The tests check the result for null before they use it.
    BulkReminderBody* open()
    {
        QCoro::connect(
            reminders::showBulkReminderSheet(opener, store, [this](const QString& slug) { sections.append(slug); }),
            opener, [this] { ++closed; });
        return openBody<BulkReminderBody>();
    }

    // Keeps the order of the reports, so comparing the result checks the order of the selection as
    // well as its members.
    QStringList ids(const QList<DefaulterPtr>& reports) const
    {
        QStringList out;
        for (const DefaulterPtr& r : reports)
            out.append(r->id);
        return out;
    }

    // The changes and the reminder reloads, in the order the service saw them.
    QStringList trace() const
    {
        QStringList out;
        for (const FakeRequest& request : server.requests()) {
            // Cutting off the API prefix lets the expected lists read as short routes. Requests
            // for other resources are dropped by the "/reminders" test below.
            const QString path = request.path.mid(kApi.size());
            if (path.startsWith("/reminders"))
                out.append(QString::fromLatin1(request.method) + ' ' + path);
        }
        return out;
    }

    QWidget* opener = nullptr;
    QStringList sections;
    int closed = 0;
};

// The selection is the chosen group less the people unticked in it. The test goes from everyone to
// two, then through two severity groups, and ends with nobody.
TEST_F(BulkRemindersTest, OnlyActiveReportsAreListedAndGroupsStartFullyTicked)
{
    BulkReminderBody* body = open();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(ids(body->selection()), QStringList({remoteId(11), remoteId(12), remoteId(13), remoteId(14)}));
    EXPECT_EQ(body->checkBoxes().size(), 4);
    EXPECT_EQ(body->sendButton()->label(), "Send Reminders (4)");
    // Every reminder is really sent, so the banner promises no demo.
    const QList<InlineBanner*> banners = body->findChildren<InlineBanner*>();
    ASSERT_EQ(banners.size(), 1);
    EXPECT_EQ(banners.first()->messageLabel()->text(), "Each recipient gets the standard overdue-payment message.");
    // The removed party is listed in red without a phone.
    const QList<QLabel*> lines = body->findChildren<QLabel*>("bulkRecipientLine");
    ASSERT_EQ(lines.size(), 4);
    // The number is the one customer() fills in when the caller gives none, as for c1.
    EXPECT_EQ(lines[0]->text(), "9876543210 - 12 days overdue");
    EXPECT_EQ(lines[3]->text(), "No phone number - 12 days overdue");

    // One recipient is excluded through the method and one through its check box, and both must
    // end up in the same selection: 11 to 14 less 11 and 12 leaves 13 and 14, shown as "2 of 4".
    body->setIncluded(remoteId(11), false);
    body->checkBoxes()[1]->click();  // unticks the second
    EXPECT_EQ(ids(body->selection()), QStringList({remoteId(13), remoteId(14)}));
    EXPECT_EQ(body->recipientsPanel()->subtitleLabel()->text(), "2 of 4 selected");

    // Report 11 was unticked just above, so finding it selected shows that a change of group
    // starts from full ticks. Report 15 is critical too, but its status is legal, so the group
    // holds one entry and not two.
    QTest::mouseClick(body->groupCard(BulkGroup::critical), Qt::LeftButton);
    EXPECT_EQ(body->group(), BulkGroup::critical);
    EXPECT_EQ(ids(body->selection()), QStringList({remoteId(11)}));  // the exclusions are gone
    // Here the settled report 16 is the one kept out: it shares the severity and the party of
    // report 12 but not its status.
    body->setGroup(BulkGroup::high);
    EXPECT_EQ(ids(body->selection()), QStringList({remoteId(12)}));

    // Unticking everyone leaves nothing to send.
    body->checkBoxes()[0]->click();
    EXPECT_EQ(body->sendButton()->label(), "Send Reminders (0)");
    // The button stays in the sheet with a count of 0 but is no longer actionable.
    EXPECT_FALSE(body->sendButton()->isActionable());
}

// Checks the whole batch from the click to the summary: the order of the requests, the body of the
// first create, the counts told at the end and the way on to the reminders section.
TEST_F(BulkRemindersTest, SendsOneAfterAnotherThenSummarises)
{
    BulkReminderBody* body = open();
    ASSERT_NE(body, nullptr);
    // Drops what the set-up and the opening asked for, so that trace() holds the sending alone.
    server.clearRequests();
    QTest::mouseClick(body->sendButton(), Qt::LeftButton);
    // Read straight after the click, before the test waits for anything, so the button has to turn
    // to loading within the click itself.
    EXPECT_TRUE(body->sendButton()->isLoading());
    // The summary comes only after the last recipient, so the wait has to cover all twelve
    // requests of the batch.
    ASSERT_TRUE(
        spinUntil([&] { return topRoute() && topRoute()->findChild<QWidget*>("bulkSummary"); }, milliseconds(10000)));

    // Each create is followed by its reload, then its send and a second reload; the removed
    // party sends nothing.
    QStringList expected;
    // New records are numbered from 101, so three recipients with a party give 101 to 103 and 3 x
    // 4 = 12 entries. The customer with the empty phone is among them. Two recipients handled at
    // once would mix their entries and break the comparison.
    for (int id : {101, 102, 103})
        expected << "POST /reminders"
                 << "GET /reminders"
                 << "POST /reminders/" + remoteId(id) + "/send"
                 << "GET /reminders";
    EXPECT_EQ(trace(), expected);
    // The first create belongs to report 11, so it carries that report's due amount of 4000 and a
    // message made from its party's name and the same amount.
    const QJsonObject first = server.requestsTo(kApi + "/reminders").first().json();
    EXPECT_EQ(first.value("title"), "Payment Reminder");
    EXPECT_EQ(first.value("type"), "whatsapp");
    EXPECT_EQ(first.value("channel"), "whatsapp");
    EXPECT_EQ(first.value("amount"), 4000);
    EXPECT_EQ(first.value("message"), defaultReminderMessage("Asha Stores", 4000));
    EXPECT_FALSE(first.contains("note"));

    QWidget* summary = topRoute()->findChild<QWidget*>("bulkSummary");
    // The one failure is the report whose party is gone. The customer with the empty phone counts
    // as sent, because the count follows the service's answer and the scripted service accepted
    // it.
    EXPECT_EQ(summary->findChild<QLabel*>("bulkSummaryText")->text(),
              "3 sent, 1 failed. Some customers may be missing a phone number.");
    // The sheet was closed before the summary opened; its task ends once its close has run.
    EXPECT_TRUE(spinUntil([&] { return closed == 1; }));
    // The sheet's task has already ended here, so the callback handed to the sheet must still work
    // from the summary that outlives it.
    ASSERT_TRUE(press("View All Reminders"));
    EXPECT_TRUE(spinUntil([&] { return sections == QStringList({"reminders"}); }));
}

// Switches the language twice while the summary is open. Title and text have to change in place,
// without the summary being opened again.
TEST_F(BulkRemindersTest, TheSummaryTitleAndTextFollowALanguageChange)
{
    testing_support::ScopedLanguage language(QStringLiteral("en"));
    BulkReminderBody* body = open();
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(
        spinUntil([&] { return topRoute() && topRoute()->findChild<QWidget*>("bulkSummary"); }, milliseconds(10000)));
    // Searches by the English source text, which stays the same in each language; a search by the
    // shown text would find nothing after the first switch. Gives null when no label matches.
    const auto title = [&]() -> Tr* {
        for (Tr* label : topRoute()->findChildren<Tr*>())
            if (label->english() == QStringLiteral("Reminders Sent"))
                return label;
        return nullptr;
    };
    ASSERT_NE(title(), nullptr);
    // This pointer is fetched once and read again after each switch, so the label itself must get
    // the new text and not be replaced by another.
    QLabel* text = topRoute()->findChild<QLabel*>("bulkSummaryText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(title()->text(), "Reminders Sent");
    EXPECT_TRUE(text->text().contains("sent")) << text->text().toStdString();
    language.i18n().setCode(QStringLiteral("hi"));
    EXPECT_EQ(title()->text(), QString::fromUtf8("रिमाइंडर भेजे गए"));
    EXPECT_TRUE(text->text().contains(QString::fromUtf8("भेजे गए"))) << text->text().toStdString();
    language.i18n().setCode(QStringLiteral("mr"));
    EXPECT_EQ(title()->text(), QString::fromUtf8("रिमाइंडर पाठवले"));
    EXPECT_TRUE(text->text().contains(QString::fromUtf8("पाठवले"))) << text->text().toStdString();
    ASSERT_TRUE(press("Done"));
    EXPECT_TRUE(spinUntil([&] { return closed == 1; }));
}

// Closing the sheet does not cancel the batch: the remaining reminders are still made and sent,
// and only the summary is left out.
TEST_F(BulkRemindersTest, ClosingWhileSendingFinishesWithoutASummary)
{
    BulkReminderBody* body = open();
    ASSERT_NE(body, nullptr);
    // Stores the record and its routes at once and holds back only the answer, by 60 ms. Three
    // creates one after another thus take at least 180 ms, which leaves the batch unfinished when
    // the sheet is closed. The reload and the send that follow each create need the record to be
    // there already.
    serve("POST", "/reminders", [this](const FakeRequest& request) {
        QJsonObject record = request.json();
        record.insert("_id", remoteId(++lastId));
        reminders.append(record);
        serveRecord(record.value("_id").toString());
        FakeResponse response = FakeResponse::ok(QJsonObject{{"reminder", record}});
        response.delay = milliseconds(60);
        return response;
    });
    // Taken before the click, so that a return to this number means the sending has ended.
    const int running = detachedTasksRunning();
    QTest::mouseClick(body->sendButton(), Qt::LeftButton);
    closeAllOverlays(w);
    // Reminder 103 is the last of the batch, so its send shows that the loop went through to the
    // end after the closing.
    ASSERT_TRUE(
        spinUntil([&] { return count("POST", "/reminders/" + remoteId(103) + "/send") == 1; }, milliseconds(10000)));
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the sending has ended
    EXPECT_EQ(count("POST", "/reminders"), 3);
    // Checked only after the sending has ended, because a summary could otherwise still open after
    // the check.
    EXPECT_TRUE(w.layer->openRoutes().isEmpty());
}

// The only report left is a legal one, so the list of active reports is empty and the flow ends
// with a toast instead of a sheet.
TEST_F(BulkRemindersTest, WithoutActiveReportsNothingOpens)
{
    defaulters = QJsonArray{report(remoteId(15), "c1", "legal", "critical", 100)};
    reload();
    // Run to its end here, as no sheet holds the task open. No callback is needed, since there is
    // no summary to press.
    runSync(reminders::showBulkReminderSheet(opener, store, {}));
    EXPECT_TRUE(w.layer->openRoutes().isEmpty());
    EXPECT_EQ(toasts(), QStringList({"No Defaulters: There are no active defaulters to remind right now."}));
}

// One overdue customer, sent to by the bulk sheet's sending; the service keeps no keys.
class BulkLostAnswer : public RemindersFixture {
protected:
    void SetUp() override
    {
        RemindersFixture::SetUp();
        customers = QJsonArray{customer("c1", "Asha Stores")};
        defaulters = QJsonArray{report(remoteId(11), "c1", "active", "critical", 4000)};
        reload();
    }

    // Sends to all stored defaulters without opening the sheet. Calling it twice with the same
    // changes object plays the same press repeated; the object is what carries the keys from one
    // call to the next.
    reminders::BulkOutcome sendAll(const std::shared_ptr<ChangeIntents>& changes)
    {
        return runSync(reminders::sendBulkReminders(store, store->defaulters(), changes));
    }

    // The deliveries asked for, by path.
    QStringList deliveries() const
    {
        // Creates are POST requests too, so the "/send" ending is what tells a delivery from them.
        QStringList paths;
        for (const FakeRequest& request : server.requests()) {
            if (request.method == "POST" && request.path.endsWith("/send"))
                paths.append(request.path.mid(kApi.size()));
        }
        return paths;
    }
};

// Goes through each moment at which the service may have stored a create whose answer was lost.
// The first press must report a failure and deliver nothing; the second must end with one reminder
// and one delivery, whether it finds the reminder or has to make it.
TEST_F(BulkLostAnswer, AReminderPressedAgainAfterALostAnswerIsMadeOnceAndSentOnce)
{
    for (const Stored when : testing_support::kEveryStored) {
        SCOPED_TRACE(testing_support::storedLabel(when));
        // A reminder alike, made and sent earlier today: never taken for this press's.
        reminders = QJsonArray{reminder(remoteId(90), "c1", "sent",
                                        doubles.clock->now().addSecs(-3600).toUTC().toString(Qt::ISODate), 4000)};
        reload();
        // Keys and deliveries are counted for each round alone, so the requests of the round
        // before must go.
        server.clearRequests();
        QStringList made;
        // Notes an id only when the service really stores a reminder, which is not the same as how
        // many requests reached it. lastId is the new record's number once storeNew() has run.
        const auto record = [this, &made](const FakeRequest& request) {
            FakeResponse answer = storeNew(request);
            made.append(remoteId(lastId));
            return answer;
        };
        // Shared with the route, which leaves the lost request here so that the test can play it
        // back later.
        auto first = std::make_shared<FakeRequest>();
        serve("POST", "/reminders", testing_support::losingTheFirstAnswer(when, first, record));
        const auto changes = std::make_shared<ChangeIntents>();

        reminders::BulkOutcome outcome = sendAll(changes);
        // A lost answer counts as failed even in the round where the service did store the
        // reminder, because the sender cannot know that.
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_TRUE(deliveries().isEmpty()) << "nothing to deliver without the reminder";
        // The reminder appears on the service only now, so the second press can find it only by
        // reading the list again.
        if (when == Stored::afterTheClientGaveUp)
            record(*first);  // after the reload that followed the loss

        outcome = sendAll(changes);
        EXPECT_EQ(outcome.sent, 1);
        EXPECT_EQ(outcome.failed, 0);
        const QList<QByteArray> creates = keysTo("POST", "/reminders");
        // Only when nothing was stored does the create go out twice. In the other rounds the
        // second press finds the reminder, and the lost request stays the only create.
        ASSERT_EQ(creates.size(), when == Stored::never ? 2 : 1);
        if (when == Stored::never)
            EXPECT_EQ(creates[1], creates[0]) << "the same reminder under its key";
        ASSERT_EQ(made.size(), 1) << "one reminder on the service";
        EXPECT_EQ(reminders.size(), 2) << "the earlier one and this press's";
        EXPECT_EQ(deliveries(), QStringList{"/reminders/" + made[0] + "/send"}) << "the found reminder, sent once";
        const QList<QByteArray> sent = keysTo("POST", "/reminders/" + made[0] + "/send");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].size(), 32);
        EXPECT_EQ(reminders[indexOfReminder(made[0])].toObject().value("status").toString(), "sent");
        // Reminder 90 was set up as sent but without a sentAt, so the field would give away a
        // delivery to it.
        EXPECT_TRUE(reminders[indexOfReminder(remoteId(90))].toObject().value("sentAt").isUndefined())
            << "the earlier one is not sent again";
    }
}

// The create succeeds and the delivery's answer is lost, so the second press has to take up the
// reminder already made and settle only its delivery.
TEST_F(BulkLostAnswer, ADeliveryPressedAgainAfterALostAnswerAsksForTheSameReminderOnce)
{
    for (const Stored when : testing_support::kEveryStored) {
        SCOPED_TRACE(testing_support::storedLabel(when));
        reminders = QJsonArray();
        reload();
        server.clearRequests();
        // The next number is known before the create, so the route of its delivery can be named in
        // advance. It is worked out anew in each round because lastId keeps growing.
        const QString id = remoteId(lastId + 1);
        auto first = std::make_shared<FakeRequest>();
        // The losing route is set after storeNew() has run, so that nothing storeNew() serves for
        // the new record can replace it.
        serve("POST", "/reminders", [this, when, first, id](const FakeRequest& request) {
            FakeResponse answer = storeNew(request);
            // Its delivery's first answer is lost.
            serve("POST", "/reminders/" + id + "/send",
                  testing_support::losingTheFirstAnswer(when, first, delivery(id)));
            return answer;
        });
        const auto changes = std::make_shared<ChangeIntents>();

        reminders::BulkOutcome outcome = sendAll(changes);
        EXPECT_EQ(outcome.failed, 1);
        // The second press comes at a later time than the first. A key made from the time of the
        // press would differ and fail the comparison below.
        doubles.clock->advance(30);
        if (when == Stored::afterTheClientGaveUp)
            delivery(id)(*first);  // after the reload that followed the loss

        outcome = sendAll(changes);
        // Counted as sent also in the rounds where this press delivers nothing, because it finds
        // the reminder already sent.
        EXPECT_EQ(outcome.sent, 1);
        EXPECT_EQ(count("POST", "/reminders"), 1) << "no second reminder";
        const QList<QByteArray> sent = keysTo("POST", "/reminders/" + id + "/send");
        ASSERT_EQ(sent.size(), when == Stored::never ? 2 : 1) << "found sent, nothing is sent again";
        if (when == Stored::never)
            EXPECT_EQ(sent[1], sent[0]) << "the same delivery under its key";
        EXPECT_EQ(reminders[indexOfReminder(id)].toObject().value("status").toString(), "sent");
    }
}

}  // namespace
}  // namespace reminders_test
