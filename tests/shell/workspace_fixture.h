#pragma once

#include "shell/workspace.h"
#include "state/account_store.h"
#include "state/app_session.h"
#include "state/demo_store.h"
#include "state/notification_center.h"
#include "support/detached_tasks.h"
#include "support/fake_service_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace workspace_test {

using namespace std::chrono_literals;
using testing_support::FakeHttpServer;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::remoteId;
using testing_support::runSync;
using testing_support::spin;
using testing_support::spinUntil;

inline const QString kApi = testing_support::kAppApi;

// Runs the deletions a widget scheduled with deleteLater (spinning the loop does not).
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the workspace asked the record sheets to open, one line per call: "bill <id>",
// "payment <id>", "transaction detail <id>", "edit entry <id>", "details <kind> <id>".
struct SheetLog {
    QStringList calls;

    RecordSheets sheets()
    {
        RecordSheets s;
        s.billDetail = [this](QWidget*, std::shared_ptr<DemoStore>, BillPtr bill) { calls << "bill " + bill->id; };
        s.paymentReceipt = [this](QWidget*, std::shared_ptr<DemoStore>, PaymentPtr payment) {
            calls << "payment " + payment->id;
        };
        s.transactionDetail = [this](QWidget*, std::shared_ptr<DemoStore>, EntryPtr entry) {
            calls << "transaction detail " + entry->id;
        };
        s.editEntry = [this](QWidget*, std::shared_ptr<DemoStore>, EntryPtr entry) {
            calls << "edit entry " + entry->id;
        };
        s.searchResultDetails = [this](QWidget*, std::shared_ptr<DemoStore>, QString kind, QString id) {
            calls << "details " + kind + " " + id;
        };
        return s;
    }
};

// A signed-in shop on a fake service: the store's ten lists (empty unless a test fills them),
// the profile, the notifications and their (silent, open) stream; fresh session, account store
// and notification center for each test.
class WorkspaceTest : public testing_support::FakeServiceTest {
protected:
    void SetUp() override
    {
        FakeServiceTest::SetUp();
        runSync(client->saveTokens(QJsonObject{{"accessToken", "a1"}, {"refreshToken", "r1"}}));
        session = std::make_shared<AppSession>();
        AppSession::setInstance(session);
        account = AccountStore::create();
        AccountStore::setInstance(account);
        notifications = NotificationCenter::create(NotificationCenter::Intervals{10s, 10s, 10s});
        NotificationCenter::setInstance(notifications);

        for (const auto& [path, key] : testing_support::kStoreLists) {
            lists.insert(path, QJsonArray());
            serve("GET", path, [this, path, key](const FakeRequest& request) {
                if (refused.contains(path))
                    return FakeResponse::refuse(403, refused.value(path));
                const bool first = request.rawQuery.contains("page=1");
                return FakeResponse::ok(QJsonObject{{key, first ? lists.value(path) : QJsonArray()}});
            });
        }
        serve("GET", "/products/categories", FakeResponse::ok(QJsonObject{{"categories", QJsonArray()}}));
        serve("GET", "/profile",
              FakeResponse::ok(QJsonObject{{"user", QJsonObject{{"name", "Asha"}, {"phone", "9876543210"}}},
                                           {"business", QJsonObject{{"name", "Asha Stores"}}}}));
        serve("GET", "/notifications",
              FakeResponse::ok(QJsonObject{{"notifications", QJsonArray()}, {"pagination", QJsonObject()}}));
        serve("GET", "/notifications/stream", FakeResponse::stream({}, true));
    }

    void TearDown() override
    {
        workspace.reset();
        notifications->stop();
        // The loads the workspace left running (store reloads, the notifications' refresh) end
        // against this server and these stores before they go.
        EXPECT_TRUE(testing_support::detachedTasksEnd()) << "a load did not end";
        NotificationCenter::setInstance(nullptr);
        AccountStore::setInstance(nullptr);
        AppSession::setInstance(nullptr);
        FakeServiceTest::TearDown();
    }

    // A workspace of a signed-in session, its first load finished.
    Workspace& open(Section section = Section::dashboard)
    {
        session->signIn();
        WorkspaceOptions options;
        options.onSelect = [this](Section selected) { reported << selected; };
        options.sheets = realSheets ? workspaceRecordSheets() : sheets.sheets();
        workspace = std::make_unique<Workspace>(section, std::move(options));
        waitLoaded();
        return *workspace;
    }

    // As `open`, shown in an active window at 1440 by 800 (for keys and focus).
    Workspace& openShown(Section section = Section::dashboard)
    {
        Workspace& ws = open(section);
        ws.resize(1440, 800);
        ws.show();
        ws.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&ws));
        return ws;
    }

    // The first customer's payment, reminder and defaulter report (ids 5, 6 and 7).
    void listTheFirstCustomersSideRecords()
    {
        lists["/payments"] = QJsonArray{QJsonObject{{"_id", remoteId(5)},
                                                    {"party", QJsonObject{{"partyId", remoteId(1)}}},
                                                    {"amount", 200},
                                                    {"status", "completed"},
                                                    {"type", "received"},
                                                    {"paidAt", "2026-08-01T10:00:00Z"}}};
        lists["/reminders"] = QJsonArray{QJsonObject{{"_id", remoteId(6)},
                                                     {"party", QJsonObject{{"partyId", remoteId(1)}}},
                                                     {"amount", 100},
                                                     {"message", "Pay"},
                                                     {"scheduledAt", "2026-08-20T10:00:00Z"}}};
        lists["/defaulters"] = QJsonArray{QJsonObject{{"_id", remoteId(7)},
                                                      {"customer", remoteId(1)},
                                                      {"dueAmount", 900},
                                                      {"daysOverdue", 40},
                                                      {"status", "active"},
                                                      {"severity", "high"}}};
    }

    void waitLoaded()
    {
        spinUntil([this] { return workspace->store()->refreshGeneration() > 0 && !workspace->store()->loading(); });
    }

    std::shared_ptr<AppSession> session;
    std::shared_ptr<AccountStore> account;
    std::shared_ptr<NotificationCenter> notifications;
    QHash<QString, QJsonArray> lists;
    QHash<QString, QString> refused;  // path -> the 403 message
    SheetLog sheets;
    bool realSheets = false;  // the application's own record sheets instead of the log
    QList<Section> reported;
    std::unique_ptr<Workspace> workspace;
};

}  // namespace workspace_test
