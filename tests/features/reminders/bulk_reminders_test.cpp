// Bulk reminders against the scripted service: who is listed, ticking and groups, the strictly
// sequential sending, the summary, and a sheet closed while it sends.
#include "reminders_fixture.h"

#include "support/scoped_language.h"

#include "features/reminders/bulk_reminders.h"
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

QJsonObject report(const QString& id, const QString& partyId, const QString& status, const QString& severity,
                   double due)
{
    return QJsonObject{{"_id", id},        {"customer", partyId}, {"status", status}, {"severity", severity},
                       {"dueAmount", due}, {"daysOverdue", 12}};
}

class BulkRemindersTest : public RemindersFixture {
protected:
    void SetUp() override
    {
        RemindersFixture::SetUp();
        customers =
            QJsonArray{customer("c1", "Asha Stores"), customer("c2", "Ravi Traders"), customer("c3", "No Phone", "")};
        defaulters = QJsonArray{
            report(remoteId(11), "c1", "active", "critical", 4000), report(remoteId(12), "c2", "active", "high", 2500),
            report(remoteId(13), "c3", "active", "medium", 900),    report(remoteId(14), "gone", "active", "low", 300),
            report(remoteId(15), "c1", "legal", "critical", 100),   report(remoteId(16), "c2", "settled", "high", 100)};
        reload();
        opener = new QWidget(&w.widget);
        opener->show();
        clearToasts();
    }

    BulkReminderBody* open()
    {
        QCoro::connect(
            reminders::showBulkReminderSheet(opener, store, [this](const QString& slug) { sections.append(slug); }),
            opener, [this] { ++closed; });
        return openBody<BulkReminderBody>();
    }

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
    EXPECT_EQ(lines[0]->text(), "9876543210 - 12 days overdue");
    EXPECT_EQ(lines[3]->text(), "No phone number - 12 days overdue");

    body->setIncluded(remoteId(11), false);
    body->checkBoxes()[1]->click();  // unticks the second
    EXPECT_EQ(ids(body->selection()), QStringList({remoteId(13), remoteId(14)}));
    EXPECT_EQ(body->recipientsPanel()->subtitleLabel()->text(), "2 of 4 selected");

    QTest::mouseClick(body->groupCard(BulkGroup::critical), Qt::LeftButton);
    EXPECT_EQ(body->group(), BulkGroup::critical);
    EXPECT_EQ(ids(body->selection()), QStringList({remoteId(11)}));  // the exclusions are gone
    body->setGroup(BulkGroup::high);
    EXPECT_EQ(ids(body->selection()), QStringList({remoteId(12)}));

    // Unticking everyone leaves nothing to send.
    body->checkBoxes()[0]->click();
    EXPECT_EQ(body->sendButton()->label(), "Send Reminders (0)");
    EXPECT_FALSE(body->sendButton()->isActionable());
}

TEST_F(BulkRemindersTest, SendsOneAfterAnotherThenSummarises)
{
    BulkReminderBody* body = open();
    ASSERT_NE(body, nullptr);
    server.clearRequests();
    QTest::mouseClick(body->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(body->sendButton()->isLoading());
    ASSERT_TRUE(
        spinUntil([&] { return topRoute() && topRoute()->findChild<QWidget*>("bulkSummary"); }, milliseconds(10000)));

    // Each create is followed by its reload, then its send and a second reload; the removed
    // party sends nothing.
    QStringList expected;
    for (int id : {101, 102, 103})
        expected << "POST /reminders"
                 << "GET /reminders"
                 << "POST /reminders/" + remoteId(id) + "/send"
                 << "GET /reminders";
    EXPECT_EQ(trace(), expected);
    const QJsonObject first = server.requestsTo(kApi + "/reminders").first().json();
    EXPECT_EQ(first.value("title"), "Payment Reminder");
    EXPECT_EQ(first.value("type"), "whatsapp");
    EXPECT_EQ(first.value("channel"), "whatsapp");
    EXPECT_EQ(first.value("amount"), 4000);
    EXPECT_EQ(first.value("message"), defaultReminderMessage("Asha Stores", 4000));
    EXPECT_FALSE(first.contains("note"));

    QWidget* summary = topRoute()->findChild<QWidget*>("bulkSummary");
    EXPECT_EQ(summary->findChild<QLabel*>("bulkSummaryText")->text(),
              "3 sent, 1 failed. Some customers may be missing a phone number.");
    // The sheet was closed before the summary opened; its task ends once its close has run.
    EXPECT_TRUE(spinUntil([&] { return closed == 1; }));
    ASSERT_TRUE(press("View All Reminders"));
    EXPECT_TRUE(spinUntil([&] { return sections == QStringList({"reminders"}); }));
}

TEST_F(BulkRemindersTest, TheSummaryTitleAndTextFollowALanguageChange)
{
    testing_support::ScopedLanguage language(QStringLiteral("en"));
    BulkReminderBody* body = open();
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(
        spinUntil([&] { return topRoute() && topRoute()->findChild<QWidget*>("bulkSummary"); }, milliseconds(10000)));
    const auto title = [&]() -> Tr* {
        for (Tr* label : topRoute()->findChildren<Tr*>())
            if (label->english() == QStringLiteral("Reminders Sent"))
                return label;
        return nullptr;
    };
    ASSERT_NE(title(), nullptr);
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

TEST_F(BulkRemindersTest, ClosingWhileSendingFinishesWithoutASummary)
{
    BulkReminderBody* body = open();
    ASSERT_NE(body, nullptr);
    serve("POST", "/reminders", [this](const FakeRequest& request) {
        QJsonObject record = request.json();
        record.insert("_id", remoteId(++lastId));
        reminders.append(record);
        serveRecord(record.value("_id").toString());
        FakeResponse response = FakeResponse::ok(QJsonObject{{"reminder", record}});
        response.delay = milliseconds(60);
        return response;
    });
    const int running = detachedTasksRunning();
    QTest::mouseClick(body->sendButton(), Qt::LeftButton);
    closeAllOverlays(w);
    ASSERT_TRUE(
        spinUntil([&] { return count("POST", "/reminders/" + remoteId(103) + "/send") == 1; }, milliseconds(10000)));
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the sending has ended
    EXPECT_EQ(count("POST", "/reminders"), 3);
    EXPECT_TRUE(w.layer->openRoutes().isEmpty());
}

TEST_F(BulkRemindersTest, WithoutActiveReportsNothingOpens)
{
    defaulters = QJsonArray{report(remoteId(15), "c1", "legal", "critical", 100)};
    reload();
    runSync(reminders::showBulkReminderSheet(opener, store, {}));
    EXPECT_TRUE(w.layer->openRoutes().isEmpty());
    EXPECT_EQ(toasts(), QStringList({"No Defaulters: There are no active defaulters to remind right now."}));
}

}  // namespace
}  // namespace reminders_test
