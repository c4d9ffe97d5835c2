/*
 * Drives a NotificationCenter through an ApiClient against a scripted HTTP server, covering
 * loading, polling, the event stream and changes to notices. The fixture stores tokens, makes its
 * client the process-wide one and leaves the stream open and silent; a test then scripts answers,
 * calls the center or starts it, and spins the event loop until the expected state shows. Interval
 * lengths decide which timer can fire within a test. Where exact timing matters, a manual clock
 * stands in for the debounce wait, and holds keep an answer at the server so that another step can
 * fall into a running refresh.
 */
#include "api/api_client.h"
#include "core/detached_task.h"
#include "state/notification_center.h"
#include "support/api_failure.h"
#include "support/fake_hold.h"
#include "support/fake_http_server.h"
#include "support/manual_debounce.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::apiFailureOf;
using testing_support::FakeChunk;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runSync;
using testing_support::spin;
using testing_support::spinUntil;

namespace {

const QString kList = QStringLiteral("/api/app/notifications");
const QString kStream = QStringLiteral("/api/app/notifications/stream");

// Unread unless told otherwise, so a plain notice("a") adds one to unreadCount().
QJsonObject notice(const QString& id, bool read = false)
{
    return QJsonObject{{"_id", id}, {"title", "Title " + id}, {"isRead", read}};
}

// An empty pagination object stands for a service that names no page count.
QJsonObject page(QJsonArray notices, QJsonObject pagination = {})
{
    return QJsonObject{{"notifications", notices}, {"pagination", pagination}};
}

// Keeps the list's order and its duplicates, so comparisons check both.
QStringList ids(const NotificationCenter& center)
{
    QStringList out;
    for (const AppNotice& n : center.items())
        out.append(n.id);
    return out;
}

// Members are destroyed in reverse order: the center first, then the client, the storage and the
// server, so nothing outlives what it talks to.
class Notifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = std::make_unique<ApiClient>(server.origin(), storage, ApiClient::Limits{5s, 5s, 5s});
        runSync(client->saveTokens(QJsonObject{{"accessToken", "a1"}, {"refreshToken", "r1"}}));
        ApiClient::setInstance(client.get());
        // The stream stays open and silent unless a test scripts it.
        server.on("GET", kStream, FakeResponse::stream({}, true));
    }
    void TearDown() override
    {
        // Stopping comes first, so that no poll or reconnect starts new work while the wait below
        // counts the running tasks down to zero.
        center->stop();
        // A refresh a test left running ends against this client before the client goes.
        EXPECT_TRUE(spinUntil([] { return detachedTasksRunning() == 0; }, 10s)) << "a refresh did not end";
        ApiClient::setInstance(nullptr);
    }

    // Replaces the fixture's center, so call it before start() or refresh(). The intervals are, in
    // order, poll, debounce and reconnect: {20ms, 10s, 10s} polls quickly and leaves the other two
    // out of a short test.
    std::shared_ptr<NotificationCenter> make(NotificationCenter::Intervals intervals)
    {
        center = NotificationCenter::create(intervals);
        return center;
    }

    testing_support::FakeHttpServer server;
    std::shared_ptr<testing_support::MemorySecureStorage> storage =
        std::make_shared<testing_support::MemorySecureStorage>();
    std::unique_ptr<ApiClient> client;
    // Never null, even in a test that does not call make(), because TearDown stops it without a
    // check.
    std::shared_ptr<NotificationCenter> center = NotificationCenter::create();
};

// Long enough that no timer of the center fires during a test unless it wants one.
const NotificationCenter::Intervals kQuiet{10s, 10s, 10s};

}  // namespace

TEST_F(Notifications, RefreshReadsEveryPageAndSingleFlights)
{
    make(kQuiet);
    struct Case {
        const char* name;
        QJsonObject pagination;
        int requests;
    };
    // The page count may come as pages or as totalPages. Without either, a first page holding a
    // single notice ends the load after one request.
    const Case cases[] = {
        {"pages", QJsonObject{{"pages", 3}}, 3},
        {"totalPages", QJsonObject{{"totalPages", 2}}, 2},
        {"no page count", QJsonObject{}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.on("GET", kList, [&c](const FakeRequest& request) {
            // The first query item is the page number, so page 2 answers with notice n2 and the
            // ids show which pages were read.
            const QString n = request.query.value(0).second;
            return FakeResponse::ok(page({notice("n" + n)}, c.pagination));
        });
        // Left running on purpose, so the next call meets a refresh under way. If both loaded, the
        // "pages" case would send 6 requests instead of 3.
        auto first = center->refresh();
        runSync(center->refresh());  // a refresh while one runs does nothing
        runSync(std::move(first));
        const auto sent = server.requestsTo(kList);
        // An assertion that ends the test, because first() below needs a request to be there.
        ASSERT_EQ(sent.size(), c.requests);
        EXPECT_EQ(sent.first().rawQuery, QByteArray("page=1&limit=100"));
        EXPECT_EQ(ids(*center).size(), c.requests);
        EXPECT_EQ(ids(*center).first(), QStringLiteral("n1"));
        EXPECT_FALSE(center->loading());
    }
}

TEST_F(Notifications, AFailedRefreshKeepsTheNoticesAndShowsItsError)
{
    make(kQuiet);
    server.on("GET", kList, FakeResponse::ok(page({notice("a"), notice("b", true)})));
    runSync(center->refresh());
    // Only a counts, as b arrives already read.
    EXPECT_EQ(center->unreadCount(), 1);

    server.on("GET", kList, FakeResponse::refuse(500, QStringLiteral("Server busy")));
    runSync(center->refresh());
    EXPECT_EQ(ids(*center), (QStringList{"a", "b"}));
    EXPECT_EQ(center->error(), QStringLiteral("Server busy"));
    EXPECT_FALSE(center->loading());

    server.on("GET", kList, FakeResponse::ok(page({notice("c")})));
    runSync(center->refresh());
    // A refresh that succeeds clears the earlier error and replaces the list instead of merging
    // into it: a and b are gone, c alone is left.
    EXPECT_FALSE(center->error().has_value());
    EXPECT_EQ(ids(*center), QStringList{"c"});
}

TEST_F(Notifications, StopDuringARefreshLeavesTheStoppedCenterUntouched)
{
    make(kQuiet);
    server.on("GET", kList, FakeResponse::ok(page({notice("a")})));
    const auto hold = std::make_shared<testing_support::FakeHold>();
    testing_support::holdAnswers(server, "GET", kList, hold);
    // The answer is held at the server, so stop() falls between the request and its answer.
    auto running = center->refresh();
    center->stop();
    hold->release();
    // Waits only after the release; before it, the held answer would keep this from ending. The
    // answer carries notice a, so an empty list below shows that it was dropped.
    runSync(std::move(running));
    EXPECT_TRUE(center->items().isEmpty());
    EXPECT_FALSE(center->loading());
}

TEST_F(Notifications, ThePollSkipsWhileARefreshRuns)
{
    make({20ms, 10s, 10s});
    server.on("GET", kList, FakeResponse::ok(page({notice("a")})));
    const auto first = std::make_shared<testing_support::FakeHold>();
    testing_support::holdAnswers(server, "GET", kList, first);
    // Found by its object name, so the timer must keep that name and stay a child of the center.
    auto* poll = center->findChild<QTimer*>(QStringLiteral("notificationPoll"));
    ASSERT_NE(poll, nullptr);
    // Counts the timer's own ticks, because a skipped poll leaves no other trace: three ticks with
    // one request show that the poll ran and held back.
    QSignalSpy ticks(poll, &QTimer::timeout);
    center->start();
    // Several poll ticks fall into the first refresh, held at the server.
    ASSERT_TRUE(spinUntil([&] { return ticks.count() >= 3; }));
    EXPECT_TRUE(center->loading());
    EXPECT_EQ(server.countOf("GET", kList), 1);
    // The hold is taken off before the release, so the next poll's request is answered at once.
    testing_support::holdAnswers(server, "GET", kList, nullptr);
    first->release();
    EXPECT_TRUE(spinUntil([&] { return server.countOf("GET", kList) >= 2; }));
}

TEST_F(Notifications, ABurstOfEventsCostsOneReloadAfterTheDebounce)
{
    server.on("GET", kList, FakeResponse::ok(page({notice("a")})));
    // The burst comes well after the first load, so no event falls into it.
    QList<FakeChunk> chunks{{": open\n\n", 0ms}, {"event: notification\ndata: {\"id\":1}\n\n", 300ms}};
    // With the one before and the unread event after, these four make six events.
    for (int i = 0; i < 4; ++i)
        chunks.append({"event: notification\ndata: {\"id\":1}\n\n", 30ms});  // far apart enough to reload
    // This event ends its lines with CRLF and has no data, and still has to count.
    chunks.append({"event: unread\r\n\r\n", 30ms});  // each time without a debounce
    server.on("GET", kStream, FakeResponse::stream(chunks, true));
    testing_support::ManualDebounceClock clock;
    make({10s, 150ms, 10s});
    center->start();
    // Each of the six events started the debounce over.
    ASSERT_TRUE(spinUntil([&] { return clock.waiting() == 6 && !center->loading(); }));
    EXPECT_EQ(server.countOf("GET", kList), 1);
    // The debounce is 150ms on the manual clock: at 149ms nothing may load, and one more
    // millisecond starts the reload.
    clock.advance(149ms);
    EXPECT_FALSE(center->loading()) << "not before the debounce after the last event";
    clock.advance(1ms);
    EXPECT_TRUE(center->loading());
    ASSERT_TRUE(spinUntil([&] { return server.countOf("GET", kList) == 2 && !center->loading(); }));
    clock.advance(1h);  // no earlier event's wait runs out late
    EXPECT_FALSE(center->loading());
    EXPECT_EQ(server.countOf("GET", kList), 2);
}

TEST_F(Notifications, OtherEventsAndBareDataReloadNothing)
{
    server.on("GET", kList, FakeResponse::ok(page({})));
    // The stream ends after its lines: once the center waits to reconnect, it has read them all.
    server.on("GET", kStream,
              FakeResponse::stream({{"event: ping\n\n"}, {"data: {\"type\":\"notification\"}\n\n"}, {": comment\n\n"}},
                                   false));
    testing_support::ManualDebounceClock clock;
    make({10s, 10ms, 10s});
    center->start();
    ASSERT_TRUE(spinUntil([&] { return center->reconnectPending() && !center->loading(); }));
    EXPECT_EQ(server.countOf("GET", kStream), 1);
    // An event taken for a notice would have added a debounce, making two waits.
    EXPECT_EQ(clock.waiting(), 1) << "only the reconnect waits";
    // Reaches the 10ms debounce but not the 10s reconnect, so a debounce started by mistake would
    // run out here and show as a load.
    clock.advance(10ms);  // past the debounce
    EXPECT_FALSE(center->loading());
    EXPECT_EQ(server.countOf("GET", kList), 1);
}

TEST_F(Notifications, TheStreamReconnectsAfterItEndsOrFailsAndNotAfterStop)
{
    server.on("GET", kList, FakeResponse::ok(page({})));
    server.on("GET", kStream, FakeResponse::stream({{": hello\n"}}, false));  // ends at once
    make({10s, 10s, 30ms});
    center->start();
    ASSERT_TRUE(spinUntil([&] { return server.countOf("GET", kStream) >= 2; }));

    server.on("GET", kStream, FakeResponse::refuse(503, QStringLiteral("Down")));
    // Counted after the answer was changed, so later requests get the 503. The second of them
    // shows that a refused stream is tried again, not only one that ended.
    const int before = server.countOf("GET", kStream);
    ASSERT_TRUE(spinUntil([&] { return server.countOf("GET", kStream) >= before + 2; }));
    EXPECT_FALSE(center->error().has_value());  // stream failures never show

    center->stop();
    const int stopped = server.countOf("GET", kStream);
    // Nothing waits that could reconnect, and no stream is open that could end and set one off.
    EXPECT_FALSE(center->reconnectPending());
    EXPECT_FALSE(center->streamHeard());
    EXPECT_EQ(server.countOf("GET", kStream), stopped);
}

TEST_F(Notifications, OperationsChangeTheListOnlyAfterTheServiceAccepted)
{
    make(kQuiet);
    // The id a comes twice on purpose: the list keeps both, and a change by id has to reach both.
    server.on("GET", kList, FakeResponse::ok(page({notice("a"), notice("a"), notice("b"), notice("c")})));
    runSync(center->refresh());

    server.on("PATCH", kList + "/a/read", FakeResponse::refuse(500, QStringLiteral("No")));
    EXPECT_EQ(apiFailureOf(center->markRead(QStringLiteral("a"))).message(), QStringLiteral("No"));
    // All four are still unread, so the refused change was not applied ahead of the answer.
    EXPECT_EQ(center->unreadCount(), 4);

    server.on("PATCH", kList + "/a/read", FakeResponse::ok());
    runSync(center->markRead(QStringLiteral("a")));
    // Four unread less the two with id a leaves b and c.
    EXPECT_EQ(center->unreadCount(), 2);  // both notices with that id

    server.on("DELETE", kList + "/a", FakeResponse::ok());
    runSync(center->delete_(QStringLiteral("a")));
    EXPECT_EQ(ids(*center), (QStringList{"b", "c"}));

    server.on("PATCH", kList + "/read-all", FakeResponse::ok());
    runSync(center->markAllRead());
    EXPECT_EQ(center->unreadCount(), 0);

    // The connection drops without an HTTP answer, which the failure reports as status 0. The list
    // must stay as it was, since nothing was accepted.
    server.on("DELETE", kList + "/clear-all", FakeResponse::drop());
    EXPECT_EQ(apiFailureOf(center->clearAll()).status(), 0);
    EXPECT_EQ(ids(*center).size(), 2);
    server.on("DELETE", kList + "/clear-all", FakeResponse::ok());
    runSync(center->clearAll());
    EXPECT_TRUE(center->items().isEmpty());
}

TEST_F(Notifications, TheProcessWideCountFollowsTheInstance)
{
    make(kQuiet);
    NotificationCenter::setInstance(center);
    server.on("GET", kList, FakeResponse::ok(page({notice("a"), notice("b", true), notice("c")})));
    runSync(center->refresh());
    // Notices a and c are unread and b is read, which gives 2.
    EXPECT_EQ(appUnreadNoticeCount(), 2);
    // The instance is process-wide, so it is cleared here to keep this test's center from reaching
    // later tests.
    NotificationCenter::setInstance(nullptr);
}
