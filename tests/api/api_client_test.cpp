/*
 * Runs ApiClient against a scripted fake server and checks both directions: what the client sends,
 * and what its caller gets back as a value or an ApiException. Apart from the base URL test, a
 * test registers answers with server.on(), runs the client's task to its end with runSync() or
 * apiFailureOf(), and then reads the requests the server recorded. The table tests use one client
 * and one server for their rows, so a row registers its answers anew, and tests that count
 * requests per row clear the recorded ones first.
 */
#include "api_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>

using namespace std::chrono_literals;
using testing_support::apiFailureOf;
using testing_support::FakeHttpServer;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runSync;

namespace {

// Compared word for word with the messages of the exceptions, so a new wording in the client has
// to be made here too.
const QString kTimedOut = QStringLiteral("The request timed out. Please try again.");
const QString kUnreachable = QStringLiteral("Unable to reach Mintora. Check your connection and try again.");
const QString kInvalid = QStringLiteral("The server returned an invalid response.");

}  // namespace

// The origin may come bare, with slashes at its end, or with the API path already on it. In each
// form the path must appear once: an origin ending in "/api/app//" loses its slashes and gets
// nothing added.
TEST(ApiClientBaseUrl, HasExactlyOneApiAppAndNoDoubledSlash)
{
    auto storage = std::make_shared<testing_support::MemorySecureStorage>();
    const QList<QPair<QString, QString>> cases{
        {"https://svc.example", "https://svc.example/api/app"},
        {"https://svc.example/", "https://svc.example/api/app"},
        {"https://svc.example///", "https://svc.example/api/app"},
        {"https://svc.example/api/app", "https://svc.example/api/app"},
        {"https://svc.example/api/app/", "https://svc.example/api/app"},
        {"https://svc.example/api/app//", "https://svc.example/api/app"},
        {"http://127.0.0.1:8787", "http://127.0.0.1:8787/api/app"},
    };
    for (const auto& [origin, expected] : cases)
        EXPECT_EQ(ApiClient(origin, storage).baseUrl(), expected) << origin.toStdString();
}

TEST_F(ApiFixture, PathsWithAnyNumberOfLeadingSlashesReachTheSameUrl)
{
    // One registered answer serves the three requests, and only under this exact path. A doubled
    // slash would ask for another path.
    server.on("GET", api("/profile"), FakeResponse::ok(QStringLiteral("me")));
    for (const char* path : {"profile", "/profile", "///profile"})
        EXPECT_EQ(runSync(client->get(QString::fromUtf8(path))).toString(), QStringLiteral("me")) << path;
    // Three calls must make three requests; the ASSERT stops the test before the loop could pass
    // over an empty list.
    ASSERT_EQ(server.requests().size(), 3);
    for (const FakeRequest& request : server.requests()) {
        EXPECT_EQ(request.path, api("/profile"));
        EXPECT_TRUE(request.rawQuery.isEmpty());
    }
}

TEST_F(ApiFixture, QueryKeepsTheCallersOrderAndIsFormEncoded)
{
    server.on("GET", api("/search"), FakeResponse::ok());
    // Each value tests one rule. A space is sent as "+", so a real plus must become %2B; a bare
    // "&" or "=" would split the value; the Hindi name goes as percent-encoded UTF-8. The names
    // are not in alphabetical order, so a client that sorts them fails.
    const ApiQuery query{{"q", "chai & biscuits"}, {"plus", "1+1=2"}, {"name", "सुरेश"}, {"limit", "100"}, {"page", "2"}};
    runSync(client->get("/search", query));

    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest& request = server.requests().first();
    EXPECT_EQ(request.rawQuery,
              QByteArray("q=chai+%26+biscuits&plus=1%2B1%3D2"
                         "&name=%E0%A4%B8%E0%A5%81%E0%A4%B0%E0%A5%87%E0%A4%B6&limit=100&page=2"));
    // The server's decoded pairs must match the caller's, which shows that the encoding can be
    // undone without loss.
    EXPECT_EQ(request.query, query);
}

TEST_F(ApiFixture, HeadersCarryContentTypeOnlyWithABodyAndAuthorizationOnlyWithAToken)
{
    struct Case {
        const char* name;
        bool signedIn;
        QByteArray method;
        std::function<QCoro::Task<QJsonValue>(ApiClient&)> call;
        QByteArray body;  // empty: no body and no Content-Type
    };
    // std::nullopt and an empty object are different calls: the first sends no body and no
    // Content-Type, the second sends "{}" with one.
    const std::vector<Case> cases{
        {"get signed out", false, "GET", [](ApiClient& c) { return c.get("/x"); }, {}},
        {"get signed in", true, "GET", [](ApiClient& c) { return c.get("/x"); }, {}},
        {"post without body",
         true,
         "POST",
         [](ApiClient& c) { return c.post("/x", std::nullopt, ChangeTags::none()); },
         {}},
        {"post with empty body", true, "POST",
         [](ApiClient& c) { return c.post("/x", QJsonObject{}, ChangeTags::none()); }, "{}"},
        {"put", false, "PUT",
         [](ApiClient& c) {
             return c.put("/x", QJsonObject{{"name", "Asha"}}, ChangeTags::none());
         },
         R"({"name":"Asha"})"},
        {"patch without body",
         true,
         "PATCH",
         [](ApiClient& c) { return c.patch("/x", std::nullopt, ChangeTags::none()); },
         {}},
        {"delete without body", true, "DELETE", [](ApiClient& c) { return c.delete_("/x"); }, {}},
        {"delete with body", true, "DELETE",
         [](ApiClient& c) {
             return c.delete_("/x", QJsonObject{{"ids", 1}});
         },
         R"({"ids":1})"},
        {"request", true, "PATCH",
         [](ApiClient& c) {
             // The general call takes method, body and query at once and has to follow the same
             // header rules as the named ones.
             return c.request("PATCH", "/x", QJsonObject{}, ApiQuery{{"a", "b"}}, ChangeTags::none());
         },
         "{}"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The five methods are all answered, so a call sent with the wrong one still arrives and
        // fails on the method check below.
        for (const QByteArray method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
            server.on(method, api("/x"), FakeResponse::ok());
        // The client lives through all rows, so a signed-out row has to clear the session an
        // earlier row may have left.
        if (test.signedIn)
            signIn(QStringLiteral("tok"));
        else
            runSync(client->clearSession());
        // Drops whatever the change of session may have sent, so that the count below is the
        // tested call's alone.
        server.clearRequests();

        runSync(test.call(*client));
        ASSERT_EQ(server.requests().size(), 1);
        const FakeRequest& request = server.requests().first();
        EXPECT_EQ(request.method, test.method);
        EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
        EXPECT_EQ(request.header("X-Client"), QByteArray("web"));
        EXPECT_EQ(request.header("X-Platform"), QByteArray("desktop"));
        EXPECT_EQ(request.hasHeader("Authorization"), test.signedIn);
        if (test.signedIn) {
            EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer tok"));
        }
        // An empty `body` in the row stands for "no body", which is why the empty object is
        // written as "{}" there.
        EXPECT_EQ(request.hasHeader("Content-Type"), !test.body.isEmpty());
        if (!test.body.isEmpty()) {
            EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
        }
        EXPECT_EQ(request.body, test.body);
        // A body-less POST, PUT, PATCH or DELETE says so, or some servers wait for a body.
        if (test.body.isEmpty() && test.method != "GET") {
            EXPECT_EQ(request.header("Content-Length"), QByteArray("0"));
        }
    }
}

// A change carries exactly the tags its caller names: the client makes up no key of its own, so a
// key is the caller's intent's and a call that needs none sends none.
TEST_F(ApiFixture, ChangesCarryTheTagsTheirCallerNames)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<QJsonValue>(ApiClient&)> call;
        QByteArray key;  // empty: none
        QByteArray ifMatch;  // empty: none
    };
    // Both tags are set here. Rows that pass only `given.idempotencyKey` build tags without an
    // If-Match and must send none.
    const ChangeTags given(QStringLiteral("0123456789abcdef0123456789abcdef"),
                           QStringLiteral("2026-01-02T03:04:05.678Z"));
    const QByteArray key = given.idempotencyKey.toLatin1();
    // The rows cover JSON changes, uploads and the general call, since each of them has to hand
    // the tags on. get() takes no tags and must send neither header.
    const std::vector<Case> cases{
        {"post without a key", [](ApiClient& c) { return c.post("/x", QJsonObject{}, ChangeTags::none()); }, {}, {}},
        {"patch without a key", [](ApiClient& c) { return c.patch("/x", std::nullopt, ChangeTags::none()); }, {}, {}},
        {"upload without a key",
         [](ApiClient& c) {
             return c.multipart("/x", {{"a.pdf", "%PDF"}}, {.tags = ChangeTags::none()});
         },
         {},
         {}},
        {"get", [](ApiClient& c) { return c.get("/x"); }, {}, {}},
        {"put with tags", [&](ApiClient& c) { return c.put("/x", QJsonObject{}, given); }, key,
         given.ifMatch.toLatin1()},
        {"post with a key",
         [&](ApiClient& c) { return c.post("/x", QJsonObject{}, ChangeTags(given.idempotencyKey)); },
         key,
         {}},
        {"patch with a key",
         [&](ApiClient& c) { return c.patch("/x", std::nullopt, ChangeTags(given.idempotencyKey)); },
         key,
         {}},
        {"upload with tags",
         [&](ApiClient& c) {
             return c.multipart("/x", {{"a.pdf", "%PDF"}}, {.tags = given});
         },
         key, given.ifMatch.toLatin1()},
        {"request with a key", [&](ApiClient& c) { return c.request("POST", "/x", std::nullopt, std::nullopt, given); },
         key, given.ifMatch.toLatin1()},
    };
    signIn(QStringLiteral("tok"));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (const QByteArray method : {"GET", "POST", "PUT", "PATCH"})
            server.on(method, api("/x"), FakeResponse::ok());
        server.clearRequests();
        runSync(test.call(*client));
        ASSERT_EQ(server.requests().size(), 1);
        const FakeRequest& request = server.requests().first();
        // A header that was not sent reads as empty, so its presence is checked apart from its
        // value; otherwise a header sent with no text would pass.
        EXPECT_EQ(request.hasHeader("Idempotency-Key"), !test.key.isEmpty());
        EXPECT_EQ(request.header("Idempotency-Key"), test.key);
        EXPECT_EQ(request.hasHeader("If-Match"), !test.ifMatch.isEmpty());
        EXPECT_EQ(request.header("If-Match"), test.ifMatch);
    }

    // A key of one call alone is 128 random bits, new each time.
    const QString first = ChangeTags::newKey().idempotencyKey;
    // 32 hexadecimal digits of 4 bits each are the 128 bits.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, ChangeTags::newKey().idempotencyKey);
}

TEST_F(ApiFixture, EnvelopeCheck)
{
    struct Case {
        const char* name;
        FakeResponse answer;
        QString message;  // empty: the call succeeds with "data"
        int status;
        QJsonValue data;
        std::optional<QString> code;
    };
    const QJsonObject details{{"field", "phone"}};
    // Under a 2xx status a missing or null "success" counts as success, and only false refuses. An
    // error status wins even over "success": true. A body that is empty, not JSON or not UTF-8
    // keeps its HTTP status in the exception, while valid JSON that is no object gives status 0. A
    // numeric code reaches the caller as text, 4221 as "4221".
    const std::vector<Case> cases{
        {"data of a success", FakeResponse::ok(details), {}, 0, details, {}},
        {"success missing", FakeResponse::json(200, QJsonObject{{"data", 5}}), {}, 0, 5, {}},
        {"success null",
         FakeResponse::json(201, QJsonObject{{"success", QJsonValue::Null}, {"data", "x"}}),
         {},
         0,
         "x",
         {}},
        {"success with empty body", FakeResponse::raw(200, ""), kInvalid, 200, {}, {}},
        {"not JSON", FakeResponse::raw(502, "<html>Bad gateway</html>", "text/html"), kInvalid, 502, {}, {}},
        {"not UTF-8", FakeResponse::raw(200, "{\"message\":\"\xff\xfe\"}", "application/json"), kInvalid, 200, {}, {}},
        {"a JSON array", FakeResponse::json(200, QJsonArray{1, 2}), kInvalid, 0, {}, {}},
        {"a JSON number", FakeResponse::raw(200, "42", "application/json"), kInvalid, 0, {}, {}},
        {"success false under 200", FakeResponse::refuse(200, "Bill already paid"), "Bill already paid", 200, {}, {}},
        {"4xx without message",
         FakeResponse::json(404, QJsonObject{{"success", false}}),
         "Request failed.",
         404,
         {},
         {}},
        {"4xx with null message",
         FakeResponse::json(409, QJsonObject{{"message", QJsonValue::Null}}),
         "Request failed.",
         409,
         {},
         {}},
        {"numeric code and data",
         FakeResponse::json(422, QJsonObject{{"message", "Invalid phone"}, {"code", 4221}, {"data", details}}),
         "Invalid phone", 422, details, QStringLiteral("4221")},
        {"text code",
         FakeResponse::json(403, QJsonObject{{"message", "Blocked"}, {"code", "ACCOUNT_BLOCKED"}}),
         "Blocked",
         403,
         {},
         QStringLiteral("ACCOUNT_BLOCKED")},
        {"5xx that says success",
         FakeResponse::json(500, QJsonObject{{"success", true}, {"message", "Oops"}}),
         "Oops",
         500,
         {},
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Registering the same method and path again replaces the answer of the row before.
        server.on("GET", api("/env"), test.answer);
        // An empty message marks a row that succeeds; its `status` and `code` are then not looked
        // at.
        if (test.message.isEmpty()) {
            EXPECT_EQ(runSync(client->get("/env")), test.data);
            continue;
        }
        const ApiException error = apiFailureOf(client->get("/env"));
        EXPECT_EQ(error.message(), test.message);
        EXPECT_STREQ(error.what(), test.message.toUtf8().constData());
        EXPECT_EQ(error.status(), test.status);
        // Data is compared only where the row names some, whereas the code is compared for each
        // refusal: an empty optional means the exception must carry none.
        if (!test.data.isNull()) {
            EXPECT_EQ(error.data(), test.data);
        }
        EXPECT_EQ(error.code(), test.code);
    }
}

TEST_F(ApiFixture, GetEnvelopeGivesTheWholeEnvelope)
{
    // get() hands out "data" alone, so a caller that needs the page count beside it has to use
    // getEnvelope(). The whole object is compared, so no member may be lost or added.
    const QJsonObject envelope{{"success", true}, {"data", QJsonArray{1}}, {"pagination", QJsonObject{{"pages", 3}}}};
    server.on("GET", api("/parties"), FakeResponse::json(200, envelope));
    EXPECT_EQ(runSync(client->getEnvelope("/parties", {{"page", "1"}, {"limit", "100"}})), envelope);
    EXPECT_EQ(server.requests().first().rawQuery, QByteArray("page=1&limit=100"));
}

TEST_F(ApiFixture, TransportFailuresGiveStatusZeroAndKeepTheSession)
{
    // Port 0 lets the system pick a free port. Once the server is closed nothing listens there, so
    // a connection to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // The port is read before close(), since a server that no longer listens reports port 0.
    const QString refusedOrigin = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    // A read that gets no answer can simply be repeated; a change may have been carried out.
    const QString lost = ApiException::answerLost().message();
    struct Case {
        const char* name;
        FakeResponse answer;
        QString readMessage;
    };
    // The slow answer comes after 3000 ms, so the client's limit has to be shorter than that. The
    // cut body comes with status 200, yet the exception must say 0, because no whole answer
    // arrived.
    const std::vector<Case> cases{
        {"no answer within the limit", FakeResponse::hang(), kTimedOut},
        {"a slow answer past the limit", FakeResponse::ok().after(3000ms), kTimedOut},
        {"connection dropped", FakeResponse::drop(), kUnreachable},
        {"body cut short", FakeResponse::truncated(200, R"({"success":true,"data":1})"), kUnreachable},
    };
    signIn();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Read and change get the same failure, so the differences checked below come from the
        // method alone.
        server.on("GET", api("/x"), test.answer);
        server.on("POST", api("/x"), test.answer);
        const ApiException read = apiFailureOf(client->get("/x"));
        EXPECT_EQ(read.message(), test.readMessage);
        EXPECT_EQ(read.status(), 0);
        EXPECT_FALSE(read.outcomeUnknown());
        const ApiException change = apiFailureOf(client->post("/x", QJsonObject{}, ChangeTags::newKey()));
        // The four failures give a change one and the same message, whatever the read's message
        // was: the caller has to learn that the outcome is unknown, not how the connection failed.
        EXPECT_EQ(change.message(), lost);
        EXPECT_EQ(change.status(), 0);
        EXPECT_TRUE(change.outcomeUnknown());
    }

    // Nothing left the machine: a change fails like a read.
    auto refusedClient = makeClient(refusedOrigin);
    runSync(refusedClient->restoreTokens());
    // Here POST must give the same message as GET and must not report an unknown outcome, unlike
    // the changes in the table above.
    for (const QByteArray method : {"GET", "POST"}) {
        const ApiException refused = apiFailureOf(
            refusedClient->request(QString::fromLatin1(method), "/x", std::nullopt, std::nullopt, ChangeTags::none()));
        EXPECT_EQ(refused.message(), kUnreachable) << method.constData();
        EXPECT_EQ(refused.status(), 0);
        EXPECT_FALSE(refused.outcomeUnknown());
    }

    // A lost connection says nothing about the tokens, so after all these failures both are still
    // stored and no sign-out was reported.
    EXPECT_TRUE(client->hasSession());
    EXPECT_EQ(storage->values.value("mintora_access"), QStringLiteral("old"));
    EXPECT_EQ(storage->values.value("mintora_refresh"), QStringLiteral("r1"));
    EXPECT_EQ(signOuts, 0);
}

TEST_F(ApiFixture, BearerTokenNeverFollowsARedirectToAnotherOrigin)
{
    // A second server has a port of its own, and another port is already another origin.
    FakeHttpServer other;
    // The landing page would answer with success, so a client that followed the redirect would
    // return a value and not the failure expected below.
    other.on("GET", api("/landing"), FakeResponse::ok(QStringLiteral("elsewhere")));
    server.on("GET", api("/away"), FakeResponse::redirect(302, (other.origin() + api("/landing")).toUtf8()));
    // This target is a path without a host, so it stays on the origin that sent it.
    server.on("GET", api("/moved"), FakeResponse::redirect(307, api("/here").toUtf8()));
    server.on("GET", api("/here"), FakeResponse::ok(QStringLiteral("here")));
    signIn(QStringLiteral("secret"));

    const ApiException error = apiFailureOf(client->get("/away"));
    EXPECT_EQ(error.message(), kInvalid);
    // Stricter than looking for the token: the other origin must not get a request at all.
    EXPECT_TRUE(other.requests().isEmpty());

    // A redirect within the service's own origin is still followed.
    EXPECT_EQ(runSync(client->get("/moved")).toString(), QStringLiteral("here"));
    ASSERT_EQ(server.requestsTo(api("/here")).size(), 1);
    // The followed request must carry the token as well, or a redirect inside the service would
    // arrive signed out.
    EXPECT_EQ(server.requestsTo(api("/here")).first().header("Authorization"), QByteArray("Bearer secret"));
    EXPECT_EQ(signOuts, 0);
}

TEST_F(ApiFixture, DownloadReturnsTheBytesUnlessTheAnswerIsARefusal)
{
    static constexpr char pdfBytes[] = "%PDF-1.4\n\x00\x01\x02 binary";
    // The length is given because a QByteArray made from the pointer alone would end at the first
    // null, after 9 bytes. sizeof counts 20 with the closing null, so 19 bytes are kept.
    const QByteArray pdf(pdfBytes, sizeof pdfBytes - 1);  // its nulls included
    const QByteArray jsonFile = R"({"success":true,"rows":[1,2]})";
    struct Case {
        const char* name;
        FakeResponse answer;
        QByteArray bytes;  // expected file, when message is empty
        QString message;
        int status;
    };
    // A download has no envelope around it, so an empty 200 answer is an empty file here, though
    // get() calls it invalid. A JSON answer is a file too, handed over byte for byte, unless it is
    // a refusal envelope; that one is an error even under 200. An error status never yields a
    // file: without an envelope it gives the general message and keeps its status.
    const std::vector<Case> cases{
        {"a PDF", FakeResponse::raw(200, pdf, "application/pdf"), pdf, {}, 0},
        {"an empty file", FakeResponse::raw(200, ""), "", {}, 0},
        {"a JSON file that is no refusal", FakeResponse::raw(200, jsonFile, "application/json"), jsonFile, {}, 0},
        {"refusal envelope under 200",
         FakeResponse::refuse(200, "Statement is not ready"),
         {},
         "Statement is not ready",
         200},
        {"refusal with 404", FakeResponse::refuse(404, "Bill not found"), {}, "Bill not found", 404},
        {"5xx without envelope", FakeResponse::raw(500, "boom", "text/plain"), {}, kInvalid, 500},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        server.on("GET", api("/bills/b1/pdf"), test.answer);
        if (test.message.isEmpty()) {
            // Bytes are compared, not text, so a conversion on the way that changed the nulls or
            // the spacing of the JSON would show.
            EXPECT_EQ(runSync(client->download("/bills/b1/pdf", {{"copy", "original"}})), test.bytes);
            continue;
        }
        const ApiException error = apiFailureOf(client->download("/bills/b1/pdf"));
        EXPECT_EQ(error.message(), test.message);
        EXPECT_EQ(error.status(), test.status);
    }
    // The requests are not cleared between rows, so the first one belongs to the PDF row, which
    // passed the query.
    EXPECT_EQ(server.requests().first().rawQuery, QByteArray("copy=original"));
}
