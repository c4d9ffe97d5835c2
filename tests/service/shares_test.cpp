// Each shop's share of the service: its place at the storage lock, its render slots, its event
// streams, and the connection cap, which closes an idle connection rather than refuse a new one.
// Each test holds requests where the share must stop them and decides by what was held or let by.
#include "harness.h"
#include "held_service.h"
#include "process.h"

#include <future>

using namespace svctest;
using namespace std::chrono_literals;

namespace {

const std::string kHeld = "Held Render Party";

// Another session of the account of `phone` (the program started with --test-otp, unpaced).
Api signedInAgain(int port, const std::string& phone)
{
    Api api(port);
    EXPECT_EQ(api.post("/auth/send-otp", {{"phone", phone}, {"purpose", "login"}}).status, 200);
    Reply verify = api.post("/auth/verify-otp",
                            {{"phone", phone},
                             {"otp", kTestCode},
                             {"purpose", "login"},
                             {"platform", "desktop"},
                             {"deviceName", "Mintora panel"}});
    EXPECT_EQ(verify.status, 200) << verify.raw;
    return Api(port, verify.body["data"].value("accessToken", ""));
}

// The shop's next request waits at its gate for room (counted by noteSteps) rather than being
// answered; once `makeRoom` lets unread answers go, it is answered.
void expectNextWaitsForRoom(Seen& seen, const Api& api, const std::string& shop, const std::function<void()>& makeRoom)
{
    auto next = std::async(std::launch::async, [&] {
        const int status = Api(api).get("/profile").status;
        seen.add("answered");
        return status;
    });
    seen.waitUntil([&](auto& counts) { return counts["waits at the gate " + shop] + counts["answered"] > 0; });
    EXPECT_EQ(seen.count("waits at the gate " + shop), 1) << "answered without waiting for room";
    makeRoom();
    EXPECT_EQ(next.get(), 200);
}

}  // namespace

// While another request holds the storage lock, six requests of one shop arrive: two of them wait
// at the lock, the other four in the shop's own queue, so another shop's request finds two ahead.
TEST(Shares, OneShopsRequestsWaitAtTheStorageLockAtMostTwoAtATime)
{
    Seen seen;
    RunningService service;
    Api holder = signedIn(service, "9811111111");
    Api busy = signedIn(service, "9822222222");
    Api other = signedIn(service, "9833333333");
    const std::string holderShop = shopOf(service, holder);
    const std::string busyShop = shopOf(service, busy);
    const std::string otherShop = shopOf(service, other);
    ASSERT_FALSE(holderShop.empty());
    ASSERT_FALSE(busyShop.empty());

    HooksCleared cleared{service, seen};
    service.service().shopGate().setBeforeWaitForTests([&](const std::string& shop) { seen.add("queued " + shop); });
    svc::setStorageLockHooksForTests([&](const std::string& shop) { seen.add("at the lock " + shop); },
                                     [&](const std::string& shop) {
                                         if (shop == holderShop && seen.count("held") == 0) {
                                             seen.holdHere();
                                         }
                                     });

    auto holding = std::async(std::launch::async, [&] { return holder.get("/profile").status; });
    seen.waitUntil([](auto& counts) { return counts["held"] == 1; });
    std::vector<std::future<int>> sent;
    for (int i = 0; i < 6; ++i) {
        sent.push_back(std::async(std::launch::async, [&] { return Api(busy).get("/profile").status; }));
    }
    const auto arrived = [](auto& counts, const std::string& shop) {
        return counts["at the lock " + shop] + counts["queued " + shop];
    };
    seen.waitUntil([&](auto& counts) { return arrived(counts, busyShop) == 6; });
    // The README's two places.
    EXPECT_EQ(seen.count("at the lock " + busyShop), 2);
    EXPECT_EQ(seen.count("queued " + busyShop), 4);
    auto another = std::async(std::launch::async, [&] { return other.get("/profile").status; });
    seen.waitUntil([&](auto& counts) { return arrived(counts, otherShop) == 1; });
    EXPECT_EQ(seen.count("at the lock " + otherShop), 1);

    seen.release();
    EXPECT_EQ(holding.get(), 200);
    EXPECT_EQ(another.get(), 200);
    for (auto& s : sent) {
        EXPECT_EQ(s.get(), 200);
    }
}

// A shop's requests take at most 8 workers. With one of them held under the storage lock, twelve
// more hold seven more workers (one waiting at the lock, six in the shop's queue before it); the
// other five wait for a place as connections, holding none.
TEST(Shares, OneShopsRequestsTakeAtMostEightWorkers)
{
    Seen seen;
    RunningService service;
    Api api = signedIn(service, "9811111111");
    HooksCleared cleared{service, seen};
    service.service().shopGate().setBeforeWaitForTests([&](const std::string&) { seen.add("on a worker"); });
    svc::setStorageLockHooksForTests([&](const std::string&) { seen.add("on a worker"); },
                                     [&](const std::string&) {
                                         if (seen.count("held") == 0) {
                                             seen.holdHere();
                                         }
                                     });
    svc::setServerHookForTests([&](svc::ServerStep step, const std::string&, std::size_t) {
        if (step == svc::ServerStep::WaitsForPlace) {
            seen.add("waits for a worker");
        }
    });

    std::vector<std::future<int>> sent;
    sent.push_back(std::async(std::launch::async, [&] { return Api(api).get("/profile").status; }));
    seen.waitUntil([](auto& counts) { return counts["held"] == 1; });
    for (int i = 0; i < 12; ++i) {
        sent.push_back(std::async(std::launch::async, [&] { return Api(api).get("/profile").status; }));
    }
    seen.waitUntil([](auto& counts) { return counts["on a worker"] + counts["waits for a worker"] == 13; });
    EXPECT_EQ(seen.count("on a worker"), 8);
    EXPECT_EQ(seen.count("waits for a worker"), 5);

    seen.release();
    for (auto& s : sent) {
        EXPECT_EQ(s.get(), 200);
    }
}

// A shop whose answers not yet read hold its 32 MB waits with its next request, before the storage
// lock, until its reader takes them.
TEST(Shares, AShopsUnreadAnswersHoldAtMost32MB)
{
    Seen seen;
    RunningService service(unreadAnswersKept());
    Api api = signedIn(service, "9811111111");
    const std::string shop = shopOf(service, api);
    storeLongCustomer(service, shop, 44 * kMegabyte);
    HooksCleared cleared{service, seen};
    noteSteps(service, seen);

    RawConnection reader(service.port());
    ASSERT_GE(leaveUnread(seen, reader, api, shop) - socketTakesAtMost(), 32 * kMegabyte);
    expectNextWaitsForRoom(seen, api, shop, [&] { reader.close(); });
}

// All shops' answers not yet read hold at most 256 MB: past it a shop that holds some of them waits
// with its next request, however little it holds, until others' readers take theirs.
TEST(Shares, AllShopsUnreadAnswersHoldAtMost256MB)
{
    Seen seen;
    RunningService service(unreadAnswersKept());
    std::vector<std::pair<Api, std::string>> large;
    for (int i = 0; i < 4; ++i) {
        Api api = signedIn(service, "98111111" + std::to_string(10 + i));
        const std::string shop = shopOf(service, api);
        storeLongCustomer(service, shop, 72 * kMegabyte);
        large.emplace_back(api, shop);
    }
    Api small = signedIn(service, "9822222222");
    const std::string smallShop = shopOf(service, small);
    storeLongCustomer(service, smallShop, 16 * kMegabyte);
    HooksCleared cleared{service, seen};
    noteSteps(service, seen);

    // Each of these shops held none before its answer, so each answer was let by whatever the others held.
    std::vector<RawConnection> readers;
    std::int64_t all = 0;
    for (auto& [api, shop] : large) {
        readers.emplace_back(service.port());
        all += leaveUnread(seen, readers.back(), api, shop);
    }
    RawConnection smallReader(service.port());
    const std::int64_t held = leaveUnread(seen, smallReader, small, smallShop);
    ASSERT_GT(held - socketTakesAtMost(), 0);
    ASSERT_LT(held, 32 * kMegabyte);
    ASSERT_GE(all + held - 5 * socketTakesAtMost(), 256 * kMegabyte);

    expectNextWaitsForRoom(seen, small, smallShop, [&] { readers.clear(); });
}

// One shop's renders held in their slots take at most six of the eight: another shop's render
// starts at once, and the shop's own further renders wait.
TEST(Shares, OneShopsHeldRendersLeaveTwoRenderSlotsForOtherShops)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode, "--hold-render", kHeld}));
    Api shopA = signedIn(service.port(), "9811111111");
    Api shopB = signedIn(service.port(), "9822222222");
    auto entryPdf = [](Api& api, const std::string& name, const std::string& phone) {
        json customer = makeCustomer(api, name, phone);
        json entry = created(api, "/transactions", "transaction",
                             {{"party", partyRef(customer)}, {"type", "debit"}, {"totalAmount", 250}});
        return "/transactions/" + entry["_id"].get<std::string>() + "/pdf";
    };
    const std::string held = entryPdf(shopA, kHeld, "9000000001");
    const std::string other = entryPdf(shopB, "Ravi", "9000000002");

    std::vector<RawConnection> waiting;
    for (int i = 0; i < 8; ++i) {
        waiting.emplace_back(service.port());
        ASSERT_TRUE(waiting.back().send(getRequest(held, shopA.accessToken())));
    }
    ASSERT_TRUE(service.waitForTimes("render is held", 6, 30s));
    Reply pdf = shopB.get(other);
    EXPECT_EQ(pdf.status, 200) << pdf.raw.substr(0, 200);
    std::size_t heldRenders = 0;
    for (const std::string& line : service.out()) {
        heldRenders += line.find("render is held") != std::string::npos ? 1 : 0;
    }
    for (const std::string& line : service.err()) {
        heldRenders += line.find("render is held") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(heldRenders, 6u);
}

// Event streams: four a session, eight a shop; a shop at its eight leaves the other places to others.
TEST(Shares, OneShopTakesAtMostEightEventStreamPlaces)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode, "--otp-interval", "0", "--otp-per-hour", "100"}));
    const int port = service.port();
    std::vector<Api> sessions = {signedIn(port, "9811111111")};
    sessions.push_back(signedInAgain(port, "9811111111"));
    sessions.push_back(signedInAgain(port, "9811111111"));
    Api otherShop = signedIn(port, "9822222222");

    std::vector<RawConnection> streams;
    auto open = [&](const Api& api) {
        streams.emplace_back(port);
        return openStream(streams.back(), api.accessToken());
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(open(sessions[0]), 200);
        EXPECT_EQ(open(sessions[1]), 200);
    }
    // The third session has none open, but its shop holds eight.
    EXPECT_EQ(open(sessions[2]), 429);
    EXPECT_EQ(open(otherShop), 200);
}

// At the connection cap a new client is let in and the longest-idle connection closed for it; a
// connection whose request is still arriving is not idle, however long ago it came, and stays.
TEST(Shares, AtTheConnectionCapTheLongestIdleConnectionMakesRoom)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--max-connections", "5", "--idle-seconds", "600", "--request-seconds", "600"}));
    const std::string legal = "GET /api/app/legal/privacy_policy HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // The whole answer (its envelope ends with "success"), so the next one starts at its status line.
    const std::string end = "\"success\":true}";
    // The first to come, and its request still arriving (its body half sent).
    const std::string body = R"({"phone":"9811111111","purpose":"login"})";
    RawConnection arriving(service.port());
    ASSERT_TRUE(arriving.send("POST /api/app/auth/send-otp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: application/json\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 10)));
    // Each answer below is read after the service received what the arriving one sent before it.
    std::vector<RawConnection> idle;
    for (int i = 0; i < 4; ++i) {
        idle.emplace_back(service.port());
        ASSERT_TRUE(idle.back().send(legal));
        ASSERT_EQ(statusOf(idle.back().read(end, 30s)), 200) << i;
    }
    // The four are kept alive, idle; the first has been idle longest.
    RawConnection fresh(service.port());
    ASSERT_TRUE(fresh.send(legal));
    EXPECT_EQ(statusOf(fresh.read(end, 30s)), 200);
    EXPECT_TRUE(idle.front().closedWithin(30s));
    // The arriving request is answered once the rest of it comes.
    ASSERT_TRUE(arriving.send(body.substr(10)));
    EXPECT_EQ(statusOf(arriving.read("NO_ACCOUNT", 30s)), 404);
    // The others are still served on their connections.
    for (std::size_t i = 1; i < idle.size(); ++i) {
        ASSERT_TRUE(idle[i].send(legal));
        EXPECT_EQ(statusOf(idle[i].read(end, 30s)), 200) << i;
    }
}

// A connection that never sends its first request gives its place up, without waiting for the
// kept-alive connections' idle time.
TEST(Shares, AConnectionWithoutItsFirstRequestGivesItsPlaceUp)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--idle-seconds", "600"}));
    RawConnection silent(service.port());
    EXPECT_TRUE(silent.closedWithin(60s));
}

// What the program asks at its busiest, six at a time with a page of 1,000 records among them,
// is never refused by any share of the service.
TEST(Shares, TheProgramAtItsBusiestIsNeverRefused)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    Api api = signedIn(service.port(), "9811111111");
    for (int half = 0; half < 2; ++half) {
        json items = json::array();
        for (int i = half * 500; i < half * 500 + 500; ++i) {
            items.push_back({{"name", "Customer " + std::to_string(i)},
                             {"phone", std::to_string(9100000000LL + i)},
                             {"notes", std::string(900, 'n')}});
        }
        Reply imported = api.post("/customers/bulk", {{"items", items}});
        ASSERT_EQ(imported.status, 200) << imported.raw.substr(0, 300);
    }
    const std::vector<std::string> asks = {
        "/customers?page=1&limit=1000",
        "/suppliers?page=1&limit=100",
        "/transactions?page=1&limit=100",
        "/bills?page=1&limit=100",
        "/estimates?page=1&limit=100",
        "/products?page=1&limit=100",
        "/payments?page=1&limit=100",
        "/reminders?page=1&limit=100",
        "/defaulters?page=1&limit=100",
        "/notifications?page=1&limit=100",
        "/profile",
        "/products/categories",
        "/dashboard",
        "/customers?page=1&limit=1000",
        "/customers?page=1&limit=1000",
        "/customers?page=1&limit=1000",
        "/customers?page=1&limit=1000",
        "/customers?page=1&limit=1000",
        "/customers?page=1&limit=1000",
        "/customers?page=1&limit=1000",
    };
    std::atomic<std::size_t> next{0};
    std::vector<std::future<std::vector<int>>> clients;
    for (int c = 0; c < 6; ++c) {
        clients.push_back(std::async(std::launch::async, [&] {
            Api client(api);
            std::vector<int> statuses;
            for (std::size_t i = next++; i < asks.size(); i = next++) {
                statuses.push_back(client.get(asks[i]).status);
            }
            return statuses;
        }));
    }
    std::size_t answered = 0;
    for (auto& c : clients) {
        for (int status : c.get()) {
            EXPECT_EQ(status, 200);
            ++answered;
        }
    }
    EXPECT_EQ(answered, asks.size());
}
