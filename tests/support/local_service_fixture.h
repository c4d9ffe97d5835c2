#pragma once

// The local service program on a free port with a fresh database, a client installed on it and
// the process-wide I18n of the test; everything installed is undone at teardown. The service's
// path comes from support/service_binary.h (the SERVICE option of mintora_add_test_binary in
// tests/CMakeLists.txt). Tests of the stores and screens use
// LocalSessionTest (support/local_session_fixture.h), which installs a session as well.
#include "api/api_client.h"
#include "i18n/i18n.h"
#include "support/detached_tasks.h"
#include "support/local_service_process.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"
#include "support/service_binary.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace testing_support {

class LocalServiceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The loads a test left running end while the instances are in place; then the deferred
        // deletions still queued.
        EXPECT_TRUE(detachedTasksEnd()) << "a load did not end";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        while (!m_undo.empty()) {
            m_undo.back()();
            m_undo.pop_back();
        }
        service.stop();
    }

    // Starts the service with the one-time code `testCode` and `extraArgs`; installs `client` on it
    // (with `storage` and `limits`) and `i18n`. When the service did not start (or this
    // build has none and `skipWithoutService` is false) the test has a fatal failure; a build without
    // the service skips the test otherwise. Returns whether the service runs.
    bool startService(const QStringList& extraArgs)
    {
#ifndef MINTORA_HAS_SERVICE
        if (skipWithoutService)
            [] { GTEST_SKIP() << "the local service is not part of this build"; }();
        else
            [] { FAIL() << "the local service is not part of this build"; }();
        return false;
#else
        // Tests ask for codes for one phone faster than the service lets a person do.
        origin = service.start(QString::fromUtf8(testing_support::serviceBinary()),
                               QStringList{"--test-otp", testCode, "--otp-interval", "0"} + extraArgs);
        if (origin.isEmpty()) {
            [this] { FAIL() << "the service did not start: " << service.output().toStdString(); }();
            return false;
        }
        client = newClient(storage);
        ApiClient::setInstance(client.get());
        undoAtTearDown([] { ApiClient::setInstance(nullptr); });
        I18n::setInstance(&i18n);
        undoAtTearDown([] { I18n::setInstance(nullptr); });
        return true;
#endif
    }

    // A client of the service with `tokens` and `limits` that counts its sign-outs; `client` is one,
    // further ones stand for other devices and are not installed.
    std::unique_ptr<ApiClient> newClient(std::shared_ptr<MemorySecureStorage> tokens)
    {
        auto made = std::make_unique<ApiClient>(origin, std::move(tokens), limits);
        made->onSignedOut = [this] { ++signOuts; };
        return made;
    }

    // Moves the clock of a service started with "--test-clock" forward by `by` and waits for its
    // answer: an expiry is reached at once, and a lifetime can be long enough that no slow step of
    // the test races it.
    void moveServiceClock(std::chrono::seconds by)
    {
        QNetworkAccessManager http;
        QNetworkRequest request(QUrl(origin + QStringLiteral("/api/app/test/clock?forwardSeconds=%1").arg(by.count())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(http.post(request, QByteArray()));
        ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }, std::chrono::seconds(10)));
        ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
            << reply->readAll().toStdString();
    }

    // Runs `undo` at teardown, after the wait and before whatever was installed earlier is undone.
    void undoAtTearDown(std::function<void()> undo)
    {
        m_undo.push_back(std::move(undo));
    }

    QString testCode = QStringLiteral("123456");
    bool skipWithoutService = true;
    ApiClient::Limits limits;

    LocalServiceProcess service;
    QString origin;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::unique_ptr<ApiClient> client;
    I18n i18n;
    int signOuts = 0;

private:
    std::vector<std::function<void()>> m_undo;
};

}  // namespace testing_support
