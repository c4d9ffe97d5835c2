/*
 * Checks how a record id becomes part of a request path: how it is percent-encoded, which ids are
 * refused, and that the encoded text arrives at the server unchanged. The first two tests call the
 * path functions directly, and the last sends a built path through a client to the fake server.
 */
#include "api_fixture.h"

#include "api/api_paths.h"
#include "core/state_error.h"

#include <functional>

using testing_support::FakeResponse;
using testing_support::runSync;

TEST(RecordPath, EncodesTheIdAsOneSegment)
{
    // The slash in a/b becomes %2F and so cannot split the id in two. Text outside ASCII is
    // encoded byte by byte from its UTF-8 form, so the three characters of the last id give nine
    // escapes.
    const QList<QPair<QString, QString>> cases{
        {"65f1c0ffee0123456789abcd", "65f1c0ffee0123456789abcd"},
        {"-_.!~*'()", "-_.!~*'()"},
        {"MILK 500ML", "MILK%20500ML"},
        {"a/b", "a%2Fb"},
        {"../admin", "..%2Fadmin"},
        {"x?y#z", "x%3Fy%23z"},
        {"a+b&c=d", "a%2Bb%26c%3Dd"},
        {"100%", "100%25"},
        {"चाय", "%E0%A4%9A%E0%A4%BE%E0%A4%AF"},
    };
    for (const auto& [id, encoded] : cases) {
        EXPECT_EQ(encodePathSegment(id), encoded) << id.toStdString();
        EXPECT_EQ(recordPath("/parties", id), "/parties/" + encoded) << id.toStdString();
    }
    EXPECT_EQ(recordPath("/payments", "p 1", "cancel"), QStringLiteral("/payments/p%201/cancel"));
    // A slash already at the end of the collection or the start of the action is not doubled.
    EXPECT_EQ(recordPath("/notifications/", "n1", "/read"), QStringLiteral("/notifications/n1/read"));
}

// "." and ".." would be resolved into the collection or its parent, however they are encoded.
TEST(RecordPath, RefusesAnIdThatIsNoSegment)
{
    // An accepted id comes back with a prefix, so it can never equal the expected message.
    const auto refusal = [](const std::function<QString()>& build) {
        try {
            return QStringLiteral("accepted: ") + build();
        } catch (const StateError& error) {
            return error.message();
        }
    };
    for (const QString& id : {QString(), QString("."), QString("..")}) {
        EXPECT_EQ(refusal([&] { return recordPath("/parties", id, "statement"); }), "This record is not saved yet.")
            << id.toStdString();
        EXPECT_EQ(refusal([&] { return recordPath("/parties", id); }), "This record is not saved yet.");
        EXPECT_EQ(refusal([&] { return encodePathSegment(id); }), "This record is not saved yet.");
    }
    // Dots with anything else are one segment.
    EXPECT_EQ(recordPath("/parties", "..."), QStringLiteral("/parties/..."));
    EXPECT_EQ(recordPath("/parties", ".a"), QStringLiteral("/parties/.a"));
}

TEST_F(ApiFixture, AnEncodedIdReachesTheServiceAsItWasEncoded)
{
    const QString id = QStringLiteral("a/b c'(x)!*~");
    // Encoding the path a second time would turn %2F into %252F, and decoding it would split the
    // id at the slash.
    const QString expected = api("/products/code/a%2Fb%20c'(x)!*~");
    server.on("GET", expected, FakeResponse::ok(QStringLiteral("found")));
    EXPECT_EQ(runSync(client->get(recordPath("/products/code", id))).toString(), QStringLiteral("found"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, expected);
}
