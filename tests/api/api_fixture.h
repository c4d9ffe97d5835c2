/*
 * Gives API tests a fake HTTP server, an in-memory key store and a client joined to both. The
 * server and the storage are built with the fixture object, and SetUp then makes the client from
 * the server's origin. Clients made later through makeClient share that storage and the sign-out
 * counter, so one can restore what another saved.
 */
#pragma once

#include "api/api_client.h"
#include "support/api_failure.h"
#include "support/fake_http_server.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A client on a fresh fake server, with its own in-memory storage and short limits.
class ApiFixture : public ::testing::Test {
protected:
    static ApiClient::Limits shortLimits()
    {
        using namespace std::chrono_literals;
        return ApiClient::Limits{1000ms, 1000ms, 1000ms};
    }

    void SetUp() override { client = makeClient(server.origin()); }

    std::unique_ptr<ApiClient> makeClient(const QString& origin, ApiClient::Limits limits = shortLimits())
    {
        auto made = std::make_unique<ApiClient>(origin, storage, limits);
        // The callback captures the fixture, so a client made here must not outlive it.
        made->onSignedOut = [this] { ++signOuts; };
        return made;
    }

    void signIn(const QString& access = QStringLiteral("old"), const QString& refresh = QStringLiteral("r1"))
    {
        testing_support::runSync(client->saveTokens(
            QJsonObject{{QStringLiteral("accessToken"), access}, {QStringLiteral("refreshToken"), refresh}}));
        // Forgets the writes of the sign-in itself, so a test that reads the log sees what came
        // after it.
        storage->log.clear();
    }

    static QString api(const QString& path) { return QStringLiteral("/api/app") + path; }

    // The answers, as texts, of two requests that were both sent before either is awaited.
    static QCoro::Task<QStringList> textsOf(QCoro::Task<QJsonValue> first, QCoro::Task<QJsonValue> second)
    {
        // QCoro tasks start when they are created, so awaiting them in turn does not run them one
        // after the other.
        QStringList texts;
        texts << (co_await std::move(first)).toString();
        texts << (co_await std::move(second)).toString();
        co_return texts;
    }

    static QJsonObject tokens(const QString& access, const QString& refresh)
    {
        return QJsonObject{{QStringLiteral("accessToken"), access}, {QStringLiteral("refreshToken"), refresh}};
    }

    testing_support::FakeHttpServer server;
    std::shared_ptr<testing_support::MemorySecureStorage> storage =
        std::make_shared<testing_support::MemorySecureStorage>();
    // Declared after the server and the storage, so it is destroyed before them.
    std::unique_ptr<ApiClient> client;
    int signOuts = 0;
};
