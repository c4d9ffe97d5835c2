#pragma once

// A client on a scripted service (FakeHttpServer) with the platform doubles and I18n installed,
// and a DemoStore on it; shared by the store, rules and workspace tests.
#include "api/api_client.h"
#include "core/state_error.h"
#include "i18n/i18n.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "support/detached_tasks.h"
#include "support/fake_hold.h"
#include "support/fake_http_server.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testing_support {

// Where the application's requests go on the service.
inline const QString kAppApi = QStringLiteral("/api/app");

// 24-hex ids as the service gives them.
inline QString remoteId(int n)
{
    return QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0'));
}

// The message of the StateError that `run` throws; a marker text for anything else.
inline QString stateMessage(const std::function<void()>& run)
{
    try {
        run();
    } catch (const StateError& error) {
        return error.message();
    } catch (const std::exception& other) {
        return QStringLiteral("<other error: %1>").arg(QString::fromUtf8(other.what()));
    }
    return QStringLiteral("<no failure>");
}

// The store's ten lists: the path and the key its records come under.
inline const QList<QPair<QString, QString>> kStoreLists{
    {"/customers", "customers"},       {"/suppliers", "suppliers"},
    {"/transactions", "transactions"}, {"/bills", "bills"},
    {"/estimates", "estimates"},       {"/products", "products"},
    {"/reminders", "reminders"},       {"/defaulters", "defaulters"},
    {"/payments", "payments"},         {"/products/stock-report", "movements"},
};

// A client on a fresh scripted service, installed with the platform doubles and an I18n.
class FakeServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doubles = installPlatformDoubles();
        ApiClient::Limits limits;
        limits.json = std::chrono::seconds(5);
        client = std::make_unique<ApiClient>(server.origin(), doubles.storage, limits);
        ApiClient::setInstance(client.get());
        i18n = std::make_unique<I18n>();
        I18n::setInstance(i18n.get());
    }

    void TearDown() override
    {
        // The loads a test left running end against this server and client before they go.
        EXPECT_TRUE(detachedTasksEnd()) << "a load did not end";
        ApiClient::setInstance(nullptr);
        I18n::setInstance(nullptr);
    }

    void serve(const QByteArray& method, const QString& path, FakeResponse response)
    {
        server.on(method, kAppApi + path, std::move(response));
    }
    void serve(const QByteArray& method, const QString& path, FakeHttpServer::Handler handler)
    {
        server.on(method, kAppApi + path, std::move(handler));
    }

    int count(const QByteArray& method, const QString& path) const { return server.countOf(method, kAppApi + path); }
    // From now on the answers to `method` `path` wait until the returned hold is released.
    std::shared_ptr<FakeHold> holdAnswers(const QByteArray& method, const QString& path)
    {
        auto hold = std::make_shared<FakeHold>();
        testing_support::holdAnswers(server, method, kAppApi + path, hold);
        return hold;
    }
    // Answers to `method` `path` asked from now on go at once; those held so far wait for their hold.
    void stopHolding(const QByteArray& method, const QString& path)
    {
        testing_support::holdAnswers(server, method, kAppApi + path, nullptr);
    }

    FakeHttpServer server;
    PlatformDoubles doubles;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<I18n> i18n;
};

// A DemoStore on the scripted service, counting its change notifications. The lists and the
// profile are served by the test's fixture (serveStoreStart) before the store is made; the
// categories answer empty.
class FakeStoreTest : public FakeServiceTest {
protected:
    void SetUp() override
    {
        FakeServiceTest::SetUp();
        ProductMeta::instance().hydrate({});
        DefaulterMeta::instance().hydrate({});
        serveStoreStart();
        serve("GET", QStringLiteral("/products/categories"),
              FakeResponse::ok(QJsonObject{{QStringLiteral("categories"), QJsonArray()}}));
        store = DemoStore::create();
        QObject::connect(store.get(), &DemoStore::changed, store.get(), [this] { ++notifications; });
    }

    void TearDown() override
    {
        store->dispose();
        FakeServiceTest::TearDown();
    }

    virtual void serveStoreStart() = 0;

    std::shared_ptr<DemoStore> store;
    int notifications = 0;
};

}  // namespace testing_support
