/*
 * Drives multipart uploads of ApiClient against a fake HTTP server and checks both what goes over
 * the wire and what the caller gets back. A fixture test first registers the answer for a method
 * and path, then runs the upload coroutine to its end with runSync or apiFailureOf, and then reads
 * the requests the server recorded. The session is the shared state: signIn fills it, a 401 may
 * renew or end it, and signOuts and storage show which of the two happened.
 */
#include "api_fixture.h"

#include <QTcpServer>

using namespace std::chrono_literals;
using testing_support::apiFailureOf;
using testing_support::FakePart;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runSync;

// The extension is what follows the last dot, compared without regard to case. So "backup.pdf.zip"
// is judged by "zip" and falls back to application/octet-stream, as does "photo.", whose extension
// is empty.
TEST(ApiUpload, ContentTypeFollowsTheExtension)
{
    const QList<QPair<QString, QString>> cases{
        {"shop.JPG", "image/jpeg"},
        {"photo.jpeg", "image/jpeg"},
        {"logo.png", "image/png"},
        {"scan.WebP", "image/webp"},
        {"bill.Pdf", "application/pdf"},
        {"notes.txt", "application/octet-stream"},
        {"README", "application/octet-stream"},  // no "." at all
        {"jpg", "image/jpeg"},  // the whole name is the extension
        {"photo.", "application/octet-stream"},
        {"backup.pdf.zip", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ((ApiUpload{name, "x"}.contentType()), type) << name.toStdString();
}

TEST_F(ApiFixture, MultipartSendsTextFieldsThenFilesInOrder)
{
    signIn(QStringLiteral("tok"));
    server.on("POST", api("/support"), FakeResponse::ok(QJsonObject{{"_id", "t1"}}));
    // The explicit length keeps the zero byte. Without it the array would end after the first 8
    // bytes, and the test would no longer show that binary content passes through unchanged.
    const QByteArray image("\x89PNG\r\n\x1a\n\x00\x01", 10);
    // The three names cover an upper-case extension, non-ASCII text with quotes, and no extension
    // at all.
    const QList<ApiUpload> files{{"screen.PNG", image}, {"रसीद \"1\".pdf", "%PDF"}, {"log", "plain"}};
    MultipartOptions options{.tags = ChangeTags::none()};
    // The last value holds a CRLF, the same bytes that separate lines in a multipart body, so it
    // must arrive as content and not split the part.
    options.fields = {{"subject", "App crashes"}, {"category", "bug"}, {"description", "नमस्ते\r\nline two"}};

    EXPECT_EQ(runSync(client->multipart("/support", files, options)), (QJsonObject{{"_id", "t1"}}));

    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest& request = server.requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(request.header("X-Client"), QByteArray("web"));
    EXPECT_EQ(request.header("X-Platform"), QByteArray("desktop"));
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer tok"));

    // Three fields and three files make 6 parts. This has to be an ASSERT, because the loops below
    // index up to 5.
    ASSERT_EQ(request.parts.size(), 6);
    const QList<QPair<QString, QString>> textParts{options.fields};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(request.parts.at(i).name, textParts.at(i).first);
        EXPECT_FALSE(request.parts.at(i).isFile());
        EXPECT_EQ(QString::fromUtf8(request.parts.at(i).bytes), textParts.at(i).second);
    }
    const QList<QByteArray> types{"image/png", "application/pdf", "application/octet-stream"};
    // Only the quotes are percent-encoded, since a bare one would end the quoted file name in the
    // part's header. The Devanagari letters arrive as they are.
    const QStringList sentNames{"screen.PNG", "रसीद %221%22.pdf", "log"};  // quotes escaped as browsers do
    for (int i = 0; i < 3; ++i) {
        // Files follow the three text fields, so file i is part 3 + i.
        const FakePart& part = request.parts.at(3 + i);
        // The options leave the field name unset here, so this is the default name for file parts,
        // and all three files share it.
        EXPECT_EQ(part.name, QStringLiteral("attachments"));
        EXPECT_EQ(part.fileName, sentNames.at(i));
        EXPECT_EQ(part.contentType, types.at(i));
        EXPECT_EQ(part.bytes, files.at(i).bytes);
    }
}

// An empty file list still gives a multipart body. The field option names file parts only, so
// "photo" appears nowhere and the single part keeps its own name, "caption". Without a signIn
// there is no Authorization header.
TEST_F(ApiFixture, MultipartWithOnlyTextFieldsAndAnotherMethod)
{
    server.on("PUT", api("/parties/p1/photo"), FakeResponse::ok());
    MultipartOptions options{.tags = ChangeTags::none()};
    options.field = QStringLiteral("photo");
    options.fields = {{"caption", "front"}};
    options.method = QStringLiteral("PUT");
    runSync(client->multipart("/parties/p1/photo", {}, options));

    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest& request = server.requests().first();
    EXPECT_EQ(request.method, QByteArray("PUT"));
    EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data"));
    EXPECT_FALSE(request.hasHeader("Authorization"));
    ASSERT_EQ(request.parts.size(), 1);
    EXPECT_EQ(request.parts.first().name, QStringLiteral("caption"));
    EXPECT_EQ(request.parts.first().bytes, QByteArray("front"));
}

TEST_F(ApiFixture, AnUploadMeeting401IsRefreshedAndSentAgainWithTheSameBytes)
{
    signIn(QStringLiteral("old"));
    // The answer depends on the token: "Bearer old" gets a 401, and the upload passes only when it
    // is repeated with the token from the refresh answer.
    server.on("POST", api("/profile/business/logo"), [](const FakeRequest& request) {
        return request.header("Authorization") == "Bearer new" ? FakeResponse::ok(QStringLiteral("stored"))
                                                               : FakeResponse::refuse(401, "Token expired");
    });
    server.on("POST", api("/auth/refresh-token"), FakeResponse::ok(tokens("new", "r2")));
    const QByteArray logo(2048, '\x7f');

    MultipartOptions options{.tags = ChangeTags::none()};
    options.field = QStringLiteral("logo");
    EXPECT_EQ(runSync(client->multipart("/profile/business/logo", {{"logo.jpg", logo}}, options)).toString(),
              QStringLiteral("stored"));

    const QList<FakeRequest> sent = server.requestsTo(api("/profile/business/logo"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(1).header("Authorization"), QByteArray("Bearer new"));
    // Both attempts are compared with the full 2048 bytes, because a body used up by the first
    // send would leave the second one empty or cut short.
    for (const FakeRequest& request : sent) {
        ASSERT_EQ(request.parts.size(), 1);
        EXPECT_EQ(request.parts.first().name, QStringLiteral("logo"));
        EXPECT_EQ(request.parts.first().contentType, QByteArray("image/jpeg"));
        EXPECT_EQ(request.parts.first().bytes, logo);
    }
    EXPECT_EQ(server.countOf("POST", api("/auth/refresh-token")), 1);
    EXPECT_EQ(signOuts, 0);
}

// The refresh itself succeeds here, but the upload is refused again with the new token. The client
// must stop after that second attempt: this service answers 401 every time, so renewing on each
// one would never end.
TEST_F(ApiFixture, AnUploadRefusedTwiceClearsTheSessionAndSignsOutOnce)
{
    signIn();
    server.on("POST", api("/support"), FakeResponse::refuse(401, "Not allowed"));
    server.on("POST", api("/auth/refresh-token"), FakeResponse::ok(tokens("new", "r2")));

    const ApiException error =
        apiFailureOf(client->multipart("/support", {{"a.png", "png"}}, {.tags = ChangeTags::newKey()}));
    EXPECT_EQ(error.message(), QStringLiteral("Not allowed"));
    EXPECT_EQ(error.status(), 401);
    EXPECT_EQ(server.countOf("POST", api("/support")), 2);
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(client->hasSession());
    // The pair obtained by the refresh must not stay behind either, or a restart could restore a
    // session the service has refused.
    EXPECT_TRUE(storage->values.isEmpty());

    // Without retry, the first 401 already ends the session, with no refresh.
    signIn();
    // Only the recorded requests are dropped, so the refresh count below covers the second half
    // alone, while the registered 401 still answers. signOuts is not reset, hence 2 further down.
    server.clearRequests();
    MultipartOptions once{.tags = ChangeTags::none()};
    once.retry = false;
    EXPECT_EQ(apiFailureOf(client->multipart("/support", {{"a.png", "png"}}, once)).status(), 401);
    EXPECT_EQ(server.countOf("POST", api("/auth/refresh-token")), 0);
    EXPECT_EQ(signOuts, 2);
    EXPECT_FALSE(client->hasSession());
}

TEST_F(ApiFixture, UploadFailuresHaveTheirOwnTexts)
{
    signIn();
    struct Case {
        const char* name;
        FakeResponse answer;
        QString message;
        int status;
    };
    // An upload is a change: once sent, a missing answer may hide a saved file.
    const QString lost = ApiException::answerLost().message();
    // Status 0 means that no HTTP answer arrived. The last case keeps its 200, because the answer
    // did arrive and only its body was unusable.
    const std::vector<Case> cases{
        {"no answer within the limit", FakeResponse::hang(), lost, 0},
        {"connection dropped", FakeResponse::drop(), lost, 0},
        {"refused file", FakeResponse::refuse(413, "File is too large"), "File is too large", 413},
        {"not JSON", FakeResponse::raw(200, "ok", "text/plain"), "The server returned an invalid response.", 200},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each round replaces the answer registered for the same path.
        server.on("POST", api("/defaulters/d1/evidence"), test.answer);
        const ApiException error = apiFailureOf(
            client->multipart("/defaulters/d1/evidence", {{"e.pdf", "%PDF"}}, {.tags = ChangeTags::newKey()}));
        EXPECT_EQ(error.message(), test.message);
        EXPECT_EQ(error.status(), test.status);
    }
    // One request per case: none of these failures makes the client send the upload again by
    // itself, which could store the file twice.
    EXPECT_EQ(server.countOf("POST", api("/defaulters/d1/evidence")), int(cases.size()));

    // Nothing was sent when the service could not be reached at all.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. The number is read before close(), because a closed
    // server reports port 0, and afterwards nothing listens there, so the connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    auto unreachable = makeClient(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    const ApiException refused =
        apiFailureOf(unreachable->multipart("/support", {{"e.pdf", "%PDF"}}, {.tags = ChangeTags::newKey()}));
    EXPECT_EQ(refused.message(), QStringLiteral("Unable to upload. Check your connection and try again."));
    // The outcome is known, as nothing reached the service, so the user can simply try again.
    EXPECT_FALSE(refused.outcomeUnknown());

    // Only a refused session may end it; lost answers, a 413 and unreadable bodies leave the user
    // signed in.
    EXPECT_TRUE(client->hasSession());
    EXPECT_EQ(signOuts, 0);
}
