/*
 * Puts a `DemoStore` on top of a fake HTTP server, so that a test can choose the service's
 * answers, load the store and inspect the requests it made. Setup installs the platform doubles,
 * the client and the translations, registers empty answers, and creates the store last. A test
 * then replaces answers through `setList` or `serve`, calls `load`, and looks at `store`, `count`,
 * `changesTo` or `notifications`. The free helpers parse JSON fixtures, build record ids and turn
 * a thrown error into comparable text.
 */
#pragma once

#include "i18n/i18n.h"
#include "services/api_client.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "state/state_error.h"

#include "support/gtest_printers.h"
#include "support/fake_http_server.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace rules_test {

using testing_support::FakeHttpServer;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runSync;

inline const QString kApi = QStringLiteral("/api/app");

inline QJsonObject obj(const char* text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    // A typing mistake in a fixture throws here, with its text, instead of reaching the store as
    // an empty object.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::invalid_argument(std::string("bad fixture: ") + text);
    return doc.object();
}

inline QJsonArray arr(const char* text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    if (!doc.isArray())
        throw std::invalid_argument(std::string("bad fixture: ") + text);
    return doc.array();
}

// A 24-hex service id.
inline QString rid(int n)
{
    // Base 16, padded on the left with zeros: `rid(26)` is 22 zeros followed by `1a`.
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

// A store on a fake service whose lists, profile and categories answer empty (one page) unless
// a test fills them with setList before load().
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because the client below is built on `doubles.storage`.
        doubles = testing_support::installPlatformDoubles();
        ApiClient::Limits limits;
        limits.json = std::chrono::seconds(5);
        client = std::make_unique<ApiClient>(server.origin(), doubles.storage, limits);
        ApiClient::setInstance(client.get());
        i18n = std::make_unique<I18n>();
        I18n::setInstance(i18n.get());
        // These two are reached through a shared `instance()` and not owned by the fixture, so
        // every setup hydrates them with an empty value.
        ProductMeta::instance().hydrate({});
        DefaulterMeta::instance().hydrate({});
        for (const auto& [path, key] : kLists)
            setList(path, QJsonArray());
        serve("GET", QStringLiteral("/profile"),
              FakeResponse::ok(obj(R"({"business": {"businessName": "Sharma Stores"}, "user": {}})")));
        serve("GET", QStringLiteral("/products/categories"), FakeResponse::ok(obj(R"({"categories": []})")));
        store = DemoStore::create();
        // Connected after `create`, so a change signalled during creation is not counted.
        QObject::connect(store.get(), &DemoStore::changed, store.get(), [this] { ++notifications; });
    }

    void TearDown() override
    {
        // The store is disposed while the client and translations are still installed; the shared
        // pointers are cleared next because the objects behind them die with the fixture.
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

    // One list path answered with one page of these records.
    void setList(const QString& path, const QJsonArray& records)
    {
        // Finds the JSON key the records belong under, which can differ from the path:
        // `/products/stock-report` answers under `movements`. The path has to be one listed in
        // `kLists`.
        QString key;
        for (const auto& [listPath, listKey] : kLists) {
            if (listPath == path)
                key = listKey;
        }
        serve("GET", path, FakeResponse::ok(QJsonObject{{key, records}}));
    }

    void load() { runSync(store->refresh()); }

    int count(const QByteArray& method, const QString& path) const { return server.countOf(method, kApi + path); }
    // The requests to a path other than the list reads.
    QList<FakeRequest> changesTo(const QString& path) const
    {
        QList<FakeRequest> result;
        for (const FakeRequest& request : server.requestsTo(kApi + path)) {
            if (request.method != "GET")
                result.append(request);
        }
        return result;
    }

    static inline const QList<QPair<QString, QString>> kLists{
        {"/customers", "customers"},   {"/suppliers", "suppliers"},   {"/transactions", "transactions"},
        {"/bills", "bills"},           {"/estimates", "estimates"},   {"/products", "products"},
        {"/reminders", "reminders"},   {"/defaulters", "defaulters"}, {"/payments", "payments"},
        {"/products/stock-report", "movements"},
    };

    // Members are destroyed in reverse order, so the fixture lets go of the store before the
    // client, and the server goes last. Keep this order when adding members.
    FakeHttpServer server;
    testing_support::PlatformDoubles doubles;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<I18n> i18n;
    std::shared_ptr<DemoStore> store;
    int notifications = 0;
};

}  // namespace rules_test
