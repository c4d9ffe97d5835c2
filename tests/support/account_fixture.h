/*
 * Gives each test its own fake server, in-memory storage, client, language, session and account
 * store, with the last four installed as the global instances while the test runs. A test scripts
 * the server with the JSON builders first, then starts calls on the store or client and runs them
 * to their end, since an unscripted path answers 404. Tear-down waits for detached tasks before it
 * clears the instances those tasks may still use.
 */
#pragma once

#include "api/api_client.h"
#include "core/detached_task.h"
#include "i18n/i18n.h"
#include "state/account_store.h"
#include "state/app_session.h"
#include "support/api_failure.h"
#include "support/fake_http_server.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>

// A fresh account store, session and language on a client of a fresh fake server.
class AccountFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace std::chrono_literals;
        // The server listens from its construction, so its origin already carries the real port
        // here.
        client = std::make_unique<ApiClient>(server.origin(), storage, ApiClient::Limits{5s, 5s, 5s});
        ApiClient::setInstance(client.get());
        I18n::setInstance(&i18n);
        AppSession::setInstance(session);
        AccountStore::setInstance(store);
    }

    void TearDown() override
    {
        // The loads a test left running (the account's tickets, the language) end against this
        // server and this store before they go.
        EXPECT_TRUE(testing_support::spinUntil([] { return detachedTasksRunning() == 0; }, std::chrono::seconds(10)))
            << "a detached task did not end";
        // Cleared in the reverse of the order they were set, and only after the wait above.
        AccountStore::setInstance(nullptr);
        AppSession::setInstance(nullptr);
        I18n::setInstance(nullptr);
        ApiClient::setInstance(nullptr);
    }

    static QString api(const QString& path) { return QStringLiteral("/api/app") + path; }

    // Counts the store's notifications from now on. The count lives as long as the store: a load
    // the test left running may still notify after the test's body has ended.
    int& countNotifications()
    {
        // Each call adds one more connection, so calling this twice in a test counts every
        // notification double.
        QObject::connect(store.get(), &AccountStore::changed, store.get(), [this] { ++changeCount; });
        return changeCount;
    }

    // Writes straight into the storage, past the client, as if an earlier run had left the tokens
    // there. Without `demo` its key stays absent.
    void storeTokens(bool demo = false)
    {
        storage->values.insert(QStringLiteral("mintora_access"), QStringLiteral("a1"));
        storage->values.insert(QStringLiteral("mintora_refresh"), QStringLiteral("r1"));
        if (demo)
            storage->values.insert(QStringLiteral("mintora_demo"), QStringLiteral("1"));
    }

    // Unlike storeTokens, goes through the client's own saving and returns when that has ended.
    void signIn()
    {
        testing_support::runSync(
            client->saveTokens(QJsonObject{{QStringLiteral("accessToken"), QStringLiteral("a1")},
                                           {QStringLiteral("refreshToken"), QStringLiteral("r1")}}));
    }

    // Defaults fill only absent keys: a name given as null or as an empty string stays as given.
    static QJsonObject profileAnswer(QJsonObject user = {}, QJsonObject business = {})
    {
        if (!user.contains(QStringLiteral("phone")))
            user.insert(QStringLiteral("phone"), QStringLiteral("9876543210"));
        if (!user.contains(QStringLiteral("name")))
            user.insert(QStringLiteral("name"), QStringLiteral("Asha"));
        if (!business.contains(QStringLiteral("name")))
            business.insert(QStringLiteral("name"), QStringLiteral("Asha Stores"));
        return QJsonObject{{QStringLiteral("user"), user}, {QStringLiteral("business"), business}};
    }

    // An empty `number` leaves the key out: ticketJson("t1") has the subject "Subject t1" and no
    // ticketNumber.
    static QJsonObject ticketJson(const QString& id, const QString& number = {})
    {
        QJsonObject ticket{{QStringLiteral("_id"), id}, {QStringLiteral("subject"), QStringLiteral("Subject ") + id}};
        if (!number.isEmpty())
            ticket.insert(QStringLiteral("ticketNumber"), number);
        return ticket;
    }

    // `pages` is only what the answer claims; it is not derived from `tickets`.
    static QJsonObject ticketPage(QJsonArray tickets, int pages = 1)
    {
        return QJsonObject{{QStringLiteral("tickets"), tickets},
                           {QStringLiteral("pagination"), QJsonObject{{QStringLiteral("pages"), pages}}}};
    }

    void answerProfile(QJsonObject answer = profileAnswer())
    {
        server.on("GET", api("/profile"), testing_support::FakeResponse::ok(answer));
        server.on("GET", api("/support"), testing_support::FakeResponse::ok(ticketPage({})));
    }

    // Signs in with a loaded profile, as after a verified code.
    void loadAccount()
    {
        answerProfile();
        signIn();
        testing_support::runSync(store->loadProfile());
        testing_support::runSync(store->loadAccount());
        // Drops the requests of the set-up from the log, so a test's counts leave them out.
        server.clearRequests();
    }

    // Declared first and so destroyed last, after the client and store that talk to it.
    testing_support::FakeHttpServer server;
    std::shared_ptr<testing_support::MemorySecureStorage> storage =
        std::make_shared<testing_support::MemorySecureStorage>();
    std::unique_ptr<ApiClient> client;
    I18n i18n;
    std::shared_ptr<AppSession> session = std::make_shared<AppSession>();
    std::shared_ptr<AccountStore> store = AccountStore::create();
    int changeCount = 0;
};
