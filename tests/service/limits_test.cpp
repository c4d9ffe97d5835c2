// The service program under careless or hostile clients: deep values, slow clients, endless
// streams and bodies, large bodies.
#include "harness.h"
#include "process.h"

#include <atomic>
#include <future>
#include <utility>

using namespace svctest;
using namespace std::chrono_literals;

TEST(ServiceLimits, DeeplyNestedValuesAreRefusedOnEveryPathAndTheServiceKeepsAnswering)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    Api api = signedIn(service.port(), "9811111111");
    auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    struct Case {
        std::string path;
        std::string body;
    };
    for (const auto& c : std::vector<Case>{
             {"/customers", R"({"name":"Ravi","notes":)" + nested(100000) + "}"},
             // Within the 16 KB a path without sign-in takes.
             {"/auth/send-otp", R"({"phone":"9811111111","x":)" + nested(8000) + "}"},
             {"/customers", R"({"name":"Ravi","x":{"a":)" + nested(64) + "}}"},
         }) {
        auto r = api.raw("POST", c.path, c.body, "application/json");
        EXPECT_EQ(r.status, 400) << c.path << " " << c.body.size();
        EXPECT_EQ(r.body.value("code", ""), "INVALID_JSON") << r.raw;
    }
    // A value within the bound is read, and judged by the record's own rules (no lists under other keys).
    auto judged = api.raw("POST", "/customers", R"({"name":"Ravi","x":)" + nested(60) + "}", "application/json");
    EXPECT_EQ(judged.status, 400) << judged.raw;
    EXPECT_EQ(judged.body.value("code", ""), "VALIDATION") << judged.raw;
    EXPECT_NE(judged.body.value("message", "").find("\"x\""), std::string::npos) << judged.raw;
    EXPECT_EQ(api.get("/customers").status, 200);
}

TEST(ServiceLimits, SlowClientsAndStreamsAtTheirCapsLeaveRoomForOrdinaryRequests)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode, "--stream-cap", "8", "--request-seconds", "2"}));
    const int port = service.port();
    std::vector<std::string> tokens;
    for (const char* phone : {"9811111111", "9822222222", "9833333333"}) {
        tokens.push_back(signedIn(port, phone).accessToken());
    }

    // Four streams per session, eight in all; past a cap a stream is refused before it starts.
    std::vector<RawConnection> streams;
    auto stream = [&](const std::string& token) {
        streams.emplace_back(port);
        return openStream(streams.back(), token);
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stream(tokens[0]), 200);
    }
    EXPECT_EQ(stream(tokens[0]), 429);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stream(tokens[1]), 200);
    }
    EXPECT_EQ(stream(tokens[2]), 429);

    // Two hundred clients send their headers a byte at a time and never finish.
    std::vector<RawConnection> slow;
    for (int i = 0; i < 200; ++i) {
        slow.emplace_back(port);
        slow.back().send("GET /api/app/legal/privacy_policy HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        while (trickling) {
            for (auto& c : slow) {
                c.send("X");
            }
            std::this_thread::sleep_for(200ms);  // the stimulus: a byte from each client now and then
        }
    });

    // Ordinary requests still answer, with and without a token.
    httplib::Client plain("127.0.0.1", port);
    plain.set_connection_timeout(10, 0);
    plain.set_read_timeout(10, 0);
    auto legal = plain.Get("/api/app/legal/privacy_policy");
    EXPECT_TRUE(legal && legal->status == 200);
    auto customers = plain.Get("/api/app/customers", {{"Authorization", "Bearer " + tokens[2]}});
    EXPECT_TRUE(customers && customers->status == 200);

    // A request that does not arrive whole within its time is cut off: the service closes each one
    // (a service that never did would leave this test to its run's limit).
    int closed = 0;
    for (auto& c : slow) {
        closed += c.closedByService() ? 1 : 0;
    }
    EXPECT_EQ(closed, 200);
    trickling = false;
    trickle.join();

    // A stream that ends gives its place back.
    streams[0].close();
    int status = 0;
    // Asked again until the service has seen the stream end (within ten seconds).
    for (int i = 0; i < 1000 && status != 200; ++i) {
        std::this_thread::sleep_for(10ms);
        RawConnection next(port);
        status = openStream(next, tokens[2]);
        if (status == 200) {
            streams.push_back(std::move(next));
        }
    }
    EXPECT_EQ(status, 200);
}

TEST(ServiceLimits, BodiesWithoutALengthOrPastTheCapAreRefusedUnread)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    const int port = service.port();
    const long before = service.residentKb();

    // A chunked body of 200 MB without a token: refused after its headers; the service reads none of it.
    {
        RawConnection c(port);
        c.send("POST /api/app/auth/send-otp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
               "Transfer-Encoding: chunked\r\n\r\n");
        const std::string chunk = "100000\r\n" + std::string(0x100000, ' ') + "\r\n";
        for (int i = 0; i < 200 && c.send(chunk); ++i) {}
        std::string answer = c.read("\r\n\r\n", 5s);
        EXPECT_EQ(statusOf(answer), 413) << answer;
    }
    EXPECT_LT(service.residentKb() - before, 50 * 1024);

    // The unread body is never read as a next request: the connection closes after the refusal.
    {
        RawConnection c(port);
        const std::string hidden = "GET /api/app/legal/privacy_policy HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        char size[16];
        std::snprintf(size, sizeof size, "%zx", hidden.size());
        c.send("POST /api/app/auth/send-otp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
               "Transfer-Encoding: chunked\r\n\r\n" +
               std::string(size) + "\r\n" + hidden + "\r\n0\r\n\r\n");
        std::string answer = c.read("", 3s);
        EXPECT_EQ(statusOf(answer), 413) << answer;
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << answer;
    }

    // A stated length past the cap is refused from the headers, without waiting for the body.
    {
        RawConnection c(port);
        c.send("POST /api/app/customers HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
               "Content-Length: 100000000\r\n\r\n{");
        std::string answer = c.read("\r\n\r\n", 3s);
        EXPECT_EQ(statusOf(answer), 413) << answer;
        EXPECT_TRUE(c.closedWithin(3s));
    }

    // JSON sent as another type (as a web page's form can) is refused; a charset is fine.
    Api api(port);
    const std::string body = R"({"phone":"9811111111","name":"Asha","businessName":"Asha Kirana"})";
    for (const char* type : {"text/plain", "", "application/x-www-form-urlencoded"}) {
        auto r = api.raw("POST", "/auth/register", body, type);
        EXPECT_EQ(r.status, 415) << "'" << type << "' " << r.raw;
        EXPECT_EQ(r.body.value("success", true), false);
    }
    EXPECT_FALSE(service.waitForText("One-time code for 9811111111", 200ms));
    EXPECT_EQ(api.raw("POST", "/auth/register", body, "application/json; charset=utf-8").status, 200);
}

TEST(ServiceLimits, ALargeBodyDoesNotHoldUpOtherRequests)
{
    svc::Options options;
    options.fixedOtp = kTestCode;
    RunningService service(options);
    const int port = service.port();
    Api signedInApi = signedIn(port, "9811111111");
    // One long text: a large body to read and parse, and little to free afterwards.
    const std::string body = R"({"name":"Ravi","phone":"9000000001","notes":")" + std::string(38000000, 'a') + "\"}";

    // The large body's parse is held where it runs, until the small request has its answer: were
    // the parse under the storage lock, the small request would wait for it.
    std::promise<void> parsing;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> held{false};
    svc::setBeforeBodyParseForTests([&](const std::string& path) {
        if (path != "/customers" || held.exchange(true))
            return;
        parsing.set_value();
        released.wait();
    });
    struct Release {
        std::promise<void>& release;
        bool done = false;
        void now()
        {
            if (!std::exchange(done, true))
                release.set_value();
        }
        ~Release()
        {
            now();
            svc::setBeforeBodyParseForTests();
        }
    } releasing{release};

    std::atomic<bool> largeAnswered{false};
    // Made before the connection: copying it takes a while on a busy machine, and the service closes
    // a connection that sends nothing within a second.
    const std::string request = "POST /api/app/customers HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                "application/json\r\nAuthorization: Bearer " +
        signedInApi.accessToken() + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    RawConnection large(port);
    ASSERT_TRUE(large.send(request));
    std::thread waiter([&] {
        EXPECT_EQ(statusOf(large.read("\r\n\r\n", 60s)), 400);
        largeAnswered = true;
    });
    EXPECT_EQ(parsing.get_future().wait_for(60s), std::future_status::ready)
        << "the large body never reached its parse";
    Api api(port);
    EXPECT_EQ(api.get("/legal/privacy_policy").status, 200);
    EXPECT_FALSE(largeAnswered) << "the large request was answered before its parse was let go";
    releasing.now();
    waiter.join();
}

TEST(ServiceLimits, AKeptConnectionsNextRequestIsAnsweredWhenItComesAtOnceLateInPiecesOrTogether)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode, "--request-seconds", "1"}));
    const std::string request = "GET /api/app/legal/privacy_policy HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string answerEnd = "\"success\":true}";
    auto answers = [&](const std::string& got) {
        int n = 0;
        for (std::size_t at = got.find("HTTP/1.1 200 OK"); at != std::string::npos;
             at = got.find("HTTP/1.1 200 OK", at + 1)) {
            ++n;
        }
        return n;
    };

    RawConnection c(service.port());
    ASSERT_TRUE(c.send(request));
    EXPECT_EQ(answers(c.read(answerEnd, 5s)), 1);
    // At once after the answer, while the worker may still wait for it.
    ASSERT_TRUE(c.send(request));
    EXPECT_EQ(answers(c.read(answerEnd, 5s)), 1);
    // Long after: the receiving thread takes it (the pause is the stimulus).
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(c.send(request));
    EXPECT_EQ(answers(c.read(answerEnd, 5s)), 1);
    // Begun at once, finished later.
    ASSERT_TRUE(c.send(request.substr(0, 20)));
    std::this_thread::sleep_for(100ms);  // the stimulus: the rest comes late
    ASSERT_TRUE(c.send(request.substr(20)));
    EXPECT_EQ(answers(c.read(answerEnd, 5s)), 1);
    // Two in one piece: both, in turn.
    ASSERT_TRUE(c.send(request + request));
    std::string both = c.read(answerEnd, 5s);
    if (answers(both) < 2) {
        both += c.read(answerEnd, 5s);
    }
    EXPECT_EQ(answers(both), 2);
    // Begun and never finished: cut off within the request time.
    ASSERT_TRUE(c.send(request.substr(0, 20)));
    EXPECT_TRUE(c.closedWithin(5s));

    // A client that goes away right after its answer leaves the service answering others.
    {
        RawConnection gone(service.port());
        ASSERT_TRUE(gone.send(request));
        EXPECT_EQ(answers(gone.read(answerEnd, 5s)), 1);
    }
    httplib::Client plain("127.0.0.1", service.port());
    plain.set_read_timeout(10, 0);
    auto legal = plain.Get("/api/app/legal/privacy_policy");
    EXPECT_TRUE(legal && legal->status == 200);
}
