#pragma once

#include "api/api_client.h"
#include "support/fake_http_server.h"
#include "support/run_sync.h"

namespace testing_support {

// Sends one more request through `client` and waits for its answer: whatever the client had
// queued before it (a resend of an earlier request, say) has reached `server` by then. A test
// checks that nothing was sent again once the client has settled, not after a guessed wait.
inline void settleClient(FakeHttpServer& server, ApiClient& client)
{
    server.on("GET", QStringLiteral("/api/app/settled"), FakeResponse::ok());
    runSync(client.get(QStringLiteral("/settled")));
}

}  // namespace testing_support
