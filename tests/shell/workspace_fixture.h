#pragma once

#include "i18n/i18n.h"
#include "services/api_client.h"
#include "shell/workspace.h"
#include "state/account_store.h"
#include "state/app_session.h"
#include "state/demo_store.h"
#include "state/notification_center.h"
#include "support/fake_http_server.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace workspace_test {

using namespace std::chrono_literals;
using testing_support::FakeHttpServer;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runSync;
using testing_support::spin;
using testing_support::spinUntil;

inline const QString kApi = QStringLiteral("/api/app");

// 24-hex ids as the service gives them.
inline QString remoteId(int n)
{
    return QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0'));
}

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
        s.editEntry = [this](QWidget*, std::shared_ptr<DemoStore>, EntryPtr entry) { calls << "edit entry " + entry->id; };
        s.searchResultDetails = [this](QWidget*, std::shared_ptr<DemoStore>, QString kind, QString id) {
            calls << "details " + kind + " " + id;
        };
        return s;
    }
};

// A signed-in shop on a fake service: the store's ten lists (empty unless a test fills them),
// the profile, the notifications and their (silent, open) stream; fresh session, account store
// and notification center for each test.
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doubles = testing_support::installPlatformDoubles();
        ApiClient::Limits limits;
        limits.json = std::chrono::seconds(5);
        client = std::make_unique<ApiClient>(server.origin(), doubles.storage, limits);
        ApiClient::setInstance(client.get());
        runSync(client->saveTokens(QJsonObject{{"accessToken", "a1"}, {"refreshToken", "r1"}}));
        i18n = std::make_unique<I18n>();
        I18n::setInstance(i18n.get());
        session = std::make_shared<AppSession>();
        AppSession::setInstance(session);
        account = AccountStore::create();
        AccountStore::setInstance(account);
        notifications = NotificationCenter::create(NotificationCenter::Intervals{10s, 10s, 10s});
        NotificationCenter::setInstance(notifications);

        for (const char* path : {"/customers", "/suppliers", "/transactions", "/bills", "/estimates", "/products",
                                 "/reminders", "/defaulters", "/payments", "/products/stock-report"}) {
            lists.insert(QString::fromLatin1(path), QJsonArray());
        }
        const QList<QPair<QString, QString>> keys{
            {"/customers", "customers"}, {"/suppliers", "suppliers"}, {"/transactions", "transactions"},
            {"/bills", "bills"}, {"/estimates", "estimates"}, {"/products", "products"},
            {"/reminders", "reminders"}, {"/defaulters", "defaulters"}, {"/payments", "payments"},
            {"/products/stock-report", "movements"}};
        for (const auto& [path, key] : keys) {
            server.on("GET", kApi + path, [this, path, key](const FakeRequest& request) {
                if (refused.contains(path))
                    return FakeResponse::refuse(403, refused.value(path));
                const bool first = request.rawQuery.contains("page=1");
                return FakeResponse::ok(QJsonObject{{key, first ? lists.value(path) : QJsonArray()}});
            });
        }
        server.on("GET", kApi + "/products/categories", FakeResponse::ok(QJsonObject{{"categories", QJsonArray()}}));
        server.on("GET", kApi + "/profile",
                  FakeResponse::ok(QJsonObject{{"user", QJsonObject{{"name", "Asha"}, {"phone", "9876543210"}}},
                                               {"business", QJsonObject{{"name", "Asha Stores"}}}}));
        server.on("GET", kApi + "/notifications",
                  FakeResponse::ok(QJsonObject{{"notifications", QJsonArray()}, {"pagination", QJsonObject()}}));
        server.on("GET", kApi + "/notifications/stream", FakeResponse::stream({}, true));
    }

    void TearDown() override
    {
        workspace.reset();
        notifications->stop();
        spin(20ms);
        NotificationCenter::setInstance(nullptr);
        AccountStore::setInstance(nullptr);
        AppSession::setInstance(nullptr);
        I18n::setInstance(nullptr);
        ApiClient::setInstance(nullptr);
    }

    // A workspace of a signed-in session, its first load finished.
    Workspace& open(Section section = Section::dashboard)
    {
        session->signIn();
        WorkspaceOptions options;
        options.onSelect = [this](Section selected) { reported << selected; };
        options.sheets = sheets.sheets();
        workspace = std::make_unique<Workspace>(section, std::move(options));
        waitLoaded();
        return *workspace;
    }

    void waitLoaded()
    {
        spinUntil([this] { return workspace->store()->refreshGeneration() > 0 && !workspace->store()->loading(); });
    }

    int count(const QByteArray& method, const QString& path) const { return server.countOf(method, kApi + path); }

    FakeHttpServer server;
    testing_support::PlatformDoubles doubles;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<I18n> i18n;
    std::shared_ptr<AppSession> session;
    std::shared_ptr<AccountStore> account;
    std::shared_ptr<NotificationCenter> notifications;
    QHash<QString, QJsonArray> lists;
    QHash<QString, QString> refused;  // path -> the 403 message
    SheetLog sheets;
    QList<Section> reported;
    std::unique_ptr<Workspace> workspace;
};

}  // namespace workspace_test
