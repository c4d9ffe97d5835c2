/*
 * Ties an API client to a fake server for the length of a scope. The constructor builds the client
 * on its own storage and makes it the process-wide instance, and the destructor takes it away
 * again. Scopes do not nest: ending an inner one leaves no instance, not the outer client.
 */
#pragma once

#include "api/api_client.h"
#include "support/fake_http_server.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include <QJsonObject>

#include <memory>

namespace testing_support {

// A client on a fake server's origin, installed as ApiClient::instance() for the test's life,
// with its own in-memory storage. Counts calls of the sign-out hook.
class ScopedApiClient {
public:
    explicit ScopedApiClient(const FakeHttpServer& server,
                             ApiClient::Limits limits = {std::chrono::seconds(2), std::chrono::seconds(2),
                                                         std::chrono::seconds(2)})
        : storage(std::make_shared<MemorySecureStorage>()),
          client(std::make_unique<ApiClient>(server.origin(), storage, limits))
    {
        // Captures this, so the object must stay at one address while the client lives.
        client->onSignedOut = [this] { ++signOuts; };
        ApiClient::setInstance(client.get());
    }
    // Runs before the members are destroyed, so the instance never points to a deleted client.
    ~ScopedApiClient() { ApiClient::setInstance(nullptr); }
    ScopedApiClient(const ScopedApiClient&) = delete;
    ScopedApiClient& operator=(const ScopedApiClient&) = delete;

    void signIn(const QString& access = QStringLiteral("access-1"),
                const QString& refresh = QStringLiteral("refresh-1"))
    {
        // Blocks until the tokens are saved and rethrows a failure, so holding the storage's
        // writes beforehand would stall here.
        runSync(client->saveTokens(
            QJsonObject{{QStringLiteral("accessToken"), access}, {QStringLiteral("refreshToken"), refresh}}));
    }

    std::shared_ptr<MemorySecureStorage> storage;
    std::unique_ptr<ApiClient> client;
    int signOuts = 0;
};

}  // namespace testing_support
