/*
 * Tests the notification stream from raw bytes up to the signals its listeners get. LineSplitter
 * is checked alone first, with chunks cut at awkward places, and then whole streams run against a
 * fake server, whose routes are set before the stream is opened. A test opens a stream, connects a
 * Heard record to it, and spins the event loop until the stream ends or a line arrives. The cases
 * cover token renewal, refusals, time limits, cancelling and lost connections.
 */
#include "api_fixture.h"

#include "api/notification_stream.h"
#include "support/scoped_api_client.h"

using namespace std::chrono_literals;
using testing_support::FakeChunk;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::spinUntil;

namespace {

const QString kStreamPath = QStringLiteral("/api/app/notifications/stream");

// What a listener saw of one stream.
struct Heard {
    QStringList lines;
    bool finished = false;
    std::exception_ptr failure;
    // Waiting for either outcome lets a test go on at once when a stream fails that was expected
    // to finish, or the other way round.
    bool ended() const { return finished || failure; }
};

// The handlers keep a reference to `heard`, so it must exist for as long as the stream can emit.
// The stream is also the context object of the connections, so they go away when it is destroyed.
void listen(NotificationStream& stream, Heard& heard)
{
    QObject::connect(&stream, &NotificationStream::line, &stream,
                     [&heard](const QString& text) { heard.lines << text; });
    QObject::connect(&stream, &NotificationStream::finished, &stream, [&heard] { heard.finished = true; });
    QObject::connect(&stream, &NotificationStream::failed, &stream,
                     [&heard](std::exception_ptr error) { heard.failure = error; });
}

// Rethrowing is the way to learn the type behind an exception_ptr. An empty result means either no
// failure or a failure of another type, so a test that cares about the difference checks
// `heard.failure` as well.
std::optional<ApiException> apiFailure(const Heard& heard)
{
    try {
        if (heard.failure)
            std::rethrow_exception(heard.failure);
    } catch (const ApiException& error) {
        return error;
    } catch (...) {}
    return std::nullopt;
}

// The cuts are offsets from the start of `bytes`, in ascending order, and not lengths: ten bytes
// with cuts 3 and 7 give chunks of 3, 4 and 3 bytes. What follows the last cut is added even when
// it is empty.
QList<QByteArray> splitBytes(const QByteArray& bytes, QList<int> cuts)
{
    QList<QByteArray> chunks;
    int from = 0;
    for (int cut : cuts) {
        chunks << bytes.mid(from, cut - from);
        from = cut;
    }
    chunks << bytes.mid(from);
    return chunks;
}

}  // namespace

TEST(LineSplitter, SplitsLinesWhereverTheChunksAreCut)
{
    const QByteArray hindi = QStringLiteral("नमस्ते").toUtf8();
    struct Case {
        const char* name;
        QList<QByteArray> chunks;
        QStringList lines;  // fed lines, then what finish() adds
    };
    // A CR ends a line at once, so an LF that opens the next chunk must be swallowed and not
    // counted as an empty line. In the Hindi case "data: " takes 6 bytes and each code point 3, so
    // cut 8 falls two bytes into the first and cut 13 one byte into the third.
    const std::vector<Case> cases{
        {"plain lines", {"event: notification\ndata: {}\n\n"}, {"event: notification", "data: {}", ""}},
        {"CRLF cut between chunks", {"a\r", "\nb\r\n"}, {"a", "b"}},
        {"lone CR terminators", {"a\rb\r\r\n"}, {"a", "b", ""}},
        {"CR at the end then a new line", {"a\r", "b\n"}, {"a", "b"}},
        {"empty lines only", {"\n", "\r\n", "\r"}, {"", "", ""}},
        {"a character cut between chunks", splitBytes("data: " + hindi + "\n", {8, 13}), {"data: नमस्ते"}},
        {"last line without a terminator", {"event: unread\nda", "ta"}, {"event: unread", "data"}},
        {"nothing after a final CR", {"a\r"}, {"a"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LineSplitter splitter;
        QStringList lines;
        for (const QByteArray& chunk : test.chunks)
            lines += splitter.feed(chunk);
        // Text after the last terminator comes out only here. When nothing is left over, as after
        // "a\r", no empty line is added.
        lines += splitter.finish();
        EXPECT_EQ(lines, test.lines);
    }
}

TEST(LineSplitter, MalformedUtf8FailsTheStream)
{
    LineSplitter splitter;
    EXPECT_THROW(splitter.feed("ok\nbad \xff\xfe\n"), StreamError);
    LineSplitter cutShort;
    // Two bytes of a three-byte character are no error while more may follow; only finish() can
    // tell that the rest will not come.
    EXPECT_TRUE(cutShort.feed("\xE0\xA4").isEmpty());
    EXPECT_THROW(cutShort.finish(), StreamError);
}

TEST_F(ApiFixture, TheStreamDeliversEveryLineThenEnds)
{
    signIn(QStringLiteral("tok"));
    // The chunks cut a CRLF pair in two and split the three bytes of one character, E0 A4 and then
    // A8. The final "last" has no terminator, so it shows that a clean end flushes the remaining
    // text.
    server.on("GET", kStreamPath,
              FakeResponse::stream({
                  {"event: notification\r"},
                  {"\ndata: {\"id\":1}\r\n\r\n", 30ms},
                  {"event: unread\ndata: \xE0\xA4", 30ms},
                  {"\xA8\n\nlast", 30ms},
              }));
    auto stream = client->notificationEvents();
    Heard heard;
    listen(*stream, heard);
    ASSERT_TRUE(spinUntil([&] { return heard.ended(); }));

    EXPECT_TRUE(heard.finished);
    EXPECT_FALSE(heard.failure);
    EXPECT_EQ(heard.lines,
              (QStringList{"event: notification", "data: {\"id\":1}", "", "event: unread", "data: न", "", "last"}));
    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest& request = server.requests().first();
    EXPECT_EQ(request.header("Accept"), QByteArray("text/event-stream"));
    EXPECT_EQ(request.header("X-Client"), QByteArray("web"));
    EXPECT_EQ(request.header("X-Platform"), QByteArray("desktop"));
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer tok"));
    EXPECT_FALSE(stream->isActive());
}

TEST_F(ApiFixture, AStreamMeeting401RefreshesOnceAndReconnects)
{
    signIn(QStringLiteral("old"));
    // The answer depends on the token and not on the number of calls, so the second request
    // succeeds only if it carries the renewed token.
    server.on("GET", kStreamPath, [](const FakeRequest& request) {
        return request.header("Authorization") == "Bearer new" ? FakeResponse::stream({{"event: unread\n\n"}})
                                                               : FakeResponse::refuse(401, "Token expired");
    });
    server.on("POST", api("/auth/refresh-token"), FakeResponse::ok(tokens("new", "r2")));

    auto stream = client->notificationEvents();
    Heard heard;
    listen(*stream, heard);
    ASSERT_TRUE(spinUntil([&] { return heard.ended(); }));

    EXPECT_TRUE(heard.finished);
    EXPECT_EQ(heard.lines, (QStringList{"event: unread", ""}));
    EXPECT_EQ(server.countOf("GET", kStreamPath), 2);
    EXPECT_EQ(server.countOf("POST", api("/auth/refresh-token")), 1);
    EXPECT_EQ(storage->values.value("mintora_access"), QStringLiteral("new"));
}

TEST_F(ApiFixture, ARefusedStreamFailsWithoutSigningAnybodyOut)
{
    struct Case {
        const char* name;
        FakeResponse refreshAnswer;
        FakeResponse streamAnswer;
        QString message;
        int status;
    };
    // The server's own words "No" and "Busy" do not reach the listener, who gets the stream's
    // general message with the status. A refused renewal is different: its message, "Session
    // revoked", is passed on.
    const std::vector<Case> cases{
        {"401 again after a refresh", FakeResponse::ok(tokens("new", "r2")), FakeResponse::refuse(401, "No"),
         "Notification stream unavailable.", 401},
        {"refresh refused", FakeResponse::refuse(401, "Session revoked"), FakeResponse::refuse(401, "No"),
         "Session revoked", 401},
        {"service error", FakeResponse::ok(tokens("new", "r2")), FakeResponse::refuse(503, "Busy"),
         "Notification stream unavailable.", 503},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Signing in again gives each case its own starting session, whatever tokens the case
        // before left in storage.
        signIn();
        server.on("POST", api("/auth/refresh-token"), test.refreshAnswer);
        server.on("GET", kStreamPath, test.streamAnswer);

        auto stream = client->notificationEvents();
        Heard heard;
        listen(*stream, heard);
        ASSERT_TRUE(spinUntil([&] { return heard.ended(); }));

        const std::optional<ApiException> error = apiFailure(heard);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message(), test.message);
        EXPECT_EQ(error->status(), test.status);
        // A refused stream leaves the session and the stored refresh token alone, even when the
        // renewal itself was refused.
        EXPECT_TRUE(client->hasSession());
        EXPECT_TRUE(storage->values.contains("mintora_refresh"));
        EXPECT_EQ(signOuts, 0);
    }
}

TEST_F(ApiFixture, OnlyTheWaitForHeadersIsLimited)
{
    // The last limit, 200 ms, is much shorter than the 700 ms pause in the second stream, so a
    // limit that kept running after the headers would fail that stream.
    client = makeClient(server.origin(), ApiClient::Limits{1000ms, 1000ms, 200ms});

    // Headers that never come fail the stream, and not as a service answer.
    server.on("GET", kStreamPath, FakeResponse::hang());
    auto silent = client->notificationEvents();
    Heard nothing;
    listen(*silent, nothing);
    ASSERT_TRUE(spinUntil([&] { return nothing.ended(); }));
    // Rethrowing a null exception_ptr is undefined, so the test must stop here if no failure was
    // stored.
    ASSERT_TRUE(nothing.failure);
    EXPECT_FALSE(apiFailure(nothing).has_value());
    EXPECT_THROW(std::rethrow_exception(nothing.failure), StreamError);

    // A stream that answered stays open through a long quiet spell.
    server.on("GET", kStreamPath, FakeResponse::stream({{": hello\n"}, {"event: notification\n\n", 700ms}}));
    auto quiet = client->notificationEvents();
    Heard heard;
    listen(*quiet, heard);
    ASSERT_TRUE(spinUntil([&] { return heard.ended(); }));
    EXPECT_TRUE(heard.finished);
    EXPECT_EQ(heard.lines, (QStringList{": hello", "event: notification", ""}));
}

TEST_F(ApiFixture, CancellingOrDroppingTheStreamClosesTheServersConnection)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
        // The server keeps the connection open after its one line, so a drop to zero open
        // connections has to come from the client's side.
        server.on("GET", kStreamPath, FakeResponse::stream({{"event: notification\n"}}, /*keepOpen=*/true));
        auto stream = client->notificationEvents();
        Heard heard;
        listen(*stream, heard);
        ASSERT_TRUE(spinUntil([&] { return !heard.lines.isEmpty(); }));
        EXPECT_EQ(server.openConnections(), 1);

        if (destroy)
            stream.reset();
        else
            stream->cancel();
        EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));
        QCoreApplication::processEvents();  // what the closed connection posted
        EXPECT_FALSE(heard.ended());  // a cancelled stream says nothing more
    }
}

TEST_F(ApiFixture, AListenerMayDropTheStreamFromItsOwnSignal)
{
    // All three lines come in one chunk, so the stream may still have "b" and "c" in hand when the
    // listener destroys it. It must not touch itself or emit again after that signal.
    server.on("GET", kStreamPath, FakeResponse::stream({{"a\nb\nc\n"}}, /*keepOpen=*/true));
    auto stream = client->notificationEvents();
    QStringList lines;
    QObject::connect(stream.get(), &NotificationStream::line, stream.get(), [&](const QString& text) {
        lines << text;
        stream.reset();  // as a listener that stops on the first event would
    });
    ASSERT_TRUE(spinUntil([&] { return !lines.isEmpty(); }));
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));
    EXPECT_EQ(lines, QStringList{"a"});
}

TEST_F(ApiFixture, AConnectionLostMidStreamFailsIt)
{
    auto cut = FakeResponse::stream({{"event: notification\n"}, {"data: par", 20ms}});
    // With a clean end the unfinished "data: par" would be delivered as a last line. A broken
    // connection must fail the stream and drop that text instead.
    cut.cutOff = true;
    server.on("GET", kStreamPath, cut);
    auto stream = client->notificationEvents();
    Heard heard;
    listen(*stream, heard);
    ASSERT_TRUE(spinUntil([&] { return heard.ended(); }));
    EXPECT_FALSE(heard.finished);
    EXPECT_THROW(std::rethrow_exception(heard.failure), StreamError);
    EXPECT_EQ(heard.lines, QStringList{"event: notification"});  // the cut line is not delivered
    EXPECT_EQ(signOuts, 0);
}

TEST(ScopedApiClient, StandsInForTheProcessWideClient)
{
    // The server is declared outside the block because its origin is still needed after the scoped
    // client has gone.
    testing_support::FakeHttpServer server;
    server.on("GET", QStringLiteral("/api/app/profile"), FakeResponse::ok(QStringLiteral("me")));
    {
        testing_support::ScopedApiClient scoped(server);
        scoped.signIn(QStringLiteral("tok"));
        EXPECT_EQ(&ApiClient::instance(), scoped.client.get());
        EXPECT_EQ(testing_support::runSync(ApiClient::instance().get("/profile")).toString(), QStringLiteral("me"));
        EXPECT_EQ(server.requests().first().header("Authorization"), QByteArray("Bearer tok"));
    }
    // Once the scope ends, instance() must no longer lead to a client that points at the fake
    // server.
    EXPECT_NE(ApiClient::instance().baseUrl(), server.origin() + QStringLiteral("/api/app"));
}
