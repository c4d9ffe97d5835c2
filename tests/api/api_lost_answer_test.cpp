// Changes whose answer never arrives, idle connections and runaway answers.
#include "api_fixture.h"
#include "support/settled_client.h"

#include <QJsonArray>

using namespace std::chrono_literals;
using testing_support::apiFailureOf;
using testing_support::FakeChunk;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runSync;
using testing_support::spinUntil;

// The service carries the change out and the connection closes before its answer: Qt would send
// it again by itself, and the service would carry it out twice.
TEST_F(ApiFixture, AChangeWhoseAnswerIsLostReachesTheServiceOnce)
{
    struct Case {
        const char* name;
        QByteArray method;
        std::function<QCoro::Task<QJsonValue>(ApiClient&)> call;
    };
    const QJsonObject entry{{"amount", 500}};
    const std::vector<Case> cases{
        {"POST with a body", "POST", [&](ApiClient& c) { return c.post("/x", entry, ChangeTags::newKey()); }},
        {"POST without a body", "POST", [](ApiClient& c) { return c.post("/x", std::nullopt, ChangeTags::newKey()); }},
        {"PUT", "PUT", [&](ApiClient& c) { return c.put("/x", entry, ChangeTags::newKey()); }},
        {"PATCH without a body", "PATCH",
         [](ApiClient& c) { return c.patch("/x", std::nullopt, ChangeTags::newKey()); }},
        {"DELETE without a body", "DELETE", [](ApiClient& c) { return c.delete_("/x"); }},
        {"DELETE with a body", "DELETE", [&](ApiClient& c) { return c.delete_("/x", entry); }},
        {"an upload", "POST",
         [](ApiClient& c) {
             return c.multipart("/x", {{"bill.pdf", "%PDF"}}, {.tags = ChangeTags::newKey()});
         }},
    };
    signIn();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        int carriedOut = 0;
        server.on(test.method, api("/x"), [&](const FakeRequest&) {
            ++carriedOut;
            return FakeResponse::drop();
        });

        const ApiException error = apiFailureOf(test.call(*client));
        EXPECT_TRUE(error.outcomeUnknown());
        EXPECT_EQ(error.message(),
                  QStringLiteral("The service may not have received this change. Check the list before trying again."));
        EXPECT_EQ(error.status(), 0);
        testing_support::settleClient(server, *client);  // a resend would have arrived by now
        EXPECT_EQ(carriedOut, 1);
    }
    EXPECT_TRUE(client->hasSession());
    EXPECT_EQ(signOuts, 0);
}

// A connection the client keeps idle longer than the service does is closed by the service, and a
// change written into it at that moment is lost: the client lets idle connections go first.
TEST_F(ApiFixture, IdleConnectionsAreClosedByTheClientAtOnce)
{
    server.setKeepAlive(true);
    server.on("GET", api("/a"), FakeResponse::ok(1));
    server.on("POST", api("/b"), FakeResponse::ok(2));

    // Back-to-back requests share the connection...
    auto both = [](ApiClient& c) -> QCoro::Task<QJsonArray> {
        auto first = c.get("/a");
        const QJsonValue a = co_await std::move(first);
        auto second = c.post("/b", QJsonObject{}, ChangeTags::none());
        const QJsonValue b = co_await std::move(second);
        co_return QJsonArray{a, b};
    };
    EXPECT_EQ(runSync(both(*client)), (QJsonArray{1, 2}));
    EXPECT_EQ(server.openConnections(), 1);

    // ...and the client closes it once nothing runs on it, though the service would keep it.
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }, 1000ms));
}

TEST_F(ApiFixture, AnAnswerPastTheSizeLimitFailsWhileAFileMayBeLarger)
{
    ApiClient::Limits limits = shortLimits();
    limits.answerBytes = 1000;
    auto small = makeClient(server.origin(), limits);
    const QByteArray padding(1200, 'x');
    const QByteArray large = R"({"success":true,"data":")" + padding + R"("})";
    const QByteArray fits = R"({"success":true,"data":")" + QByteArray(900, 'x') + R"("})";
    const QString tooLarge = QStringLiteral("The answer from the service is too large to read.");

    server.on("GET", api("/announced"), FakeResponse::raw(200, large, "application/json"));
    EXPECT_EQ(apiFailureOf(small->get("/announced")).message(), tooLarge);

    // Without a length: counted as it arrives.
    server.on("GET", api("/streamed"),
              FakeResponse::stream({{large.left(600)}, {large.mid(600, 600), 20ms}, {large.mid(1200), 20ms}}));
    const ApiException streamed = apiFailureOf(small->get("/streamed"));
    EXPECT_EQ(streamed.message(), tooLarge);
    EXPECT_EQ(streamed.status(), 0);

    server.on("GET", api("/fits"), FakeResponse::raw(200, fits, "application/json"));
    EXPECT_EQ(runSync(small->get("/fits")).toString().size(), 900);

    server.on("GET", api("/statement"), FakeResponse::raw(200, large, "text/csv"));
    EXPECT_EQ(runSync(small->download("/statement")), large);
}
