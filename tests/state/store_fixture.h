/*
 * Gives a test a working DemoStore whose ApiClient talks to a fake HTTP server. A test scripts
 * answers with serve or serveList, calls the store, usually through runSync, then reads the
 * store's state and the requests the server recorded. The client, the I18n and the two meta stores
 * are reached through process-wide instances, so SetUp builds or resets them before it creates the
 * store. Routes must be scripted before the call that reads them.
 */
#pragma once

#include "i18n/i18n.h"
#include "services/api_client.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "state/state_error.h"

#include "state_test_util.h"
#include "support/fake_http_server.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace state_test {

using testing_support::FakeHttpServer;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runSync;

inline const QString kApi = QStringLiteral("/api/app");

// 24-hex ids as the service gives them.
inline QString remoteId(int n)
{
    // Hexadecimal, padded with zeros on the left: 255 gives 22 zeros and then "ff".
    return QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0'));
}

inline int pageOf(const FakeRequest& request)
{
    for (const auto& [key, value] : request.query) {
        if (key == QLatin1String("page"))
            return value.toInt();
    }
    // No page parameter, like one that is not a number, gives 0, which serveList answers with an
    // empty list.
    return 0;
}

// A store on a fake service whose ten lists, profile and categories answer empty unless a test
// scripts them.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doubles = testing_support::installPlatformDoubles();
        ApiClient::Limits limits;
        limits.json = std::chrono::seconds(5);
        client = std::make_unique<ApiClient>(server.origin(), doubles.storage, limits);
        ApiClient::setInstance(client.get());
        i18n = std::make_unique<I18n>();
        I18n::setInstance(i18n.get());
        // These instances outlive a test, so what an earlier reload put there is dropped first.
        ProductMeta::instance().hydrate({});
        DefaulterMeta::instance().hydrate({});
        for (const auto& [path, key] : kLists)
            serveList(path, key, {});
        serve("GET", "/profile", FakeResponse::ok(obj(R"({"business": {}, "user": {}})")));
        serve("GET", "/products/categories", FakeResponse::ok(obj(R"({"categories": []})")));
        store = DemoStore::create();
        QObject::connect(store.get(), &DemoStore::changed, store.get(), [this] { ++notifications; });
    }

    void TearDown() override
    {
        // Comes before the client and the I18n are withdrawn, so a reload still running is dropped
        // while both are set.
        store->dispose();
        ApiClient::setInstance(nullptr);
        I18n::setInstance(nullptr);
    }

    void serve(const QByteArray& method, const QString& path, FakeResponse response)
    {
        server.on(method, kApi + path, std::move(response));
    }
    void serve(const QByteArray& method, const QString& path, FakeHttpServer::Handler handler)
    {
        server.on(method, kApi + path, std::move(handler));
    }

    // One list answered page by page; pages past the last are empty. `pagination` goes inside
    // "data" as it is.
    void serveList(const QString& path, const QString& key, QList<QJsonArray> pages,
                   QJsonObject pagination = QJsonObject())
    {
        // Captured by value, because the handler runs after this call has returned. Pages count
        // from 1: with two given, page 2 reads pages[1] and page 3 gets an empty list.
        serve("GET", path, [key, pages, pagination](const FakeRequest& request) {
            const int page = pageOf(request);
            QJsonObject data{{key, page >= 1 && page <= pages.size() ? pages[page - 1] : QJsonArray()}};
            if (!pagination.isEmpty())
                data.insert(QStringLiteral("pagination"), pagination);
            return FakeResponse::ok(data);
        });
    }

    int count(const QByteArray& method, const QString& path) const { return server.countOf(method, kApi + path); }
    QList<FakeRequest> requestsTo(const QString& path) const { return server.requestsTo(kApi + path); }
    // The body of the last request of that method to that path.
    QJsonObject lastBody(const QByteArray& method, const QString& path) const
    {
        QJsonObject body;
        for (const FakeRequest& request : server.requestsTo(kApi + path)) {
            if (request.method == method)
                body = request.json();
        }
        return body;
    }

    // Turns the outcome of run into a text, so one comparison tells the three outcomes apart. A
    // thrown value that is no std::exception passes through.
    static QString stateMessage(const std::function<void()>& run)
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

    // Each path with the key of its array inside "data"; the two differ for the stock report. The
    // wait for twelve requests in the reload tests relies on ten entries here.
    static inline const QList<QPair<QString, QString>> kLists{
        {"/customers", "customers"},   {"/suppliers", "suppliers"}, {"/transactions", "transactions"},
        {"/bills", "bills"},           {"/estimates", "estimates"}, {"/products", "products"},
        {"/reminders", "reminders"},   {"/defaulters", "defaulters"}, {"/payments", "payments"},
        {"/products/stock-report", "movements"},
    };

    // Order matters: the client is built from the server and the doubles, so these are declared
    // before it and destroyed after it.
    FakeHttpServer server;
    testing_support::PlatformDoubles doubles;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<I18n> i18n;
    std::shared_ptr<DemoStore> store;
    int notifications = 0;
};

}  // namespace state_test
