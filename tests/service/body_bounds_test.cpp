// What a request body may cost before any route reads it: 16 KB without sign-in, refused from the
// headers; and a JSON body holds at most its path's count of values, refused before it is built.
#include "harness.h"
#include "process.h"

using namespace svctest;
using namespace std::chrono_literals;

namespace {

// A request whose headers state `length` bytes of body; only the headers are sent.
std::string headersOnly(const std::string& path, std::size_t length, const std::string& token = {})
{
    return "POST /api/app" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
        (token.empty() ? std::string() : "Authorization: Bearer " + token + "\r\n") +
        "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// `json` padded with blanks to exactly `size` bytes.
std::string padded(const std::string& json, std::size_t size)
{
    return json + std::string(size - json.size(), ' ');
}

// A body of `values` values to `path`: the record's own keys, then a list of zeros under "x".
std::string withValues(const std::string& record, std::size_t values, std::size_t recordValues)
{
    std::string list = "[";
    for (std::size_t i = 0; i + recordValues + 2 <= values; ++i) {
        list += i ? ",0" : "0";
    }
    return record.substr(0, record.size() - 1) + R"(,"x":)" + list + "]}";
}

}  // namespace

TEST(BodyBounds, WithoutSignInABodyPast16KbIsRefusedFromItsHeadersUnread)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    const int port = service.port();
    Api signed_ = signedIn(port, "9811111111");

    struct Case {
        std::string what;
        std::string path;
        std::string token;
    };
    // A token does not widen a path that needs none; a path that needs one is no wider without it.
    for (const auto& c : std::vector<Case>{{"sign-in path", "/auth/send-otp", ""},
                                           {"sign-in path with a token", "/auth/verify-otp", signed_.accessToken()},
                                           {"record path without a token", "/customers", ""}}) {
        RawConnection over(port);
        ASSERT_TRUE(over.send(headersOnly(c.path, 16 * 1024 + 1, c.token)));
        // The body never comes: the answer can only be made from the headers.
        const std::string answer = over.read("\r\n\r\n", 3s);
        EXPECT_EQ(statusOf(answer), 413) << c.what << ": " << answer;
        EXPECT_TRUE(over.closedWithin(3s)) << c.what;
    }

    // At the limit the body is read and the route answers.
    Api api(port);
    const std::string atLimit = padded(R"({"phone":"9800000001","purpose":"login"})", 16 * 1024);
    auto unknown = api.raw("POST", "/auth/send-otp", atLimit, "application/json");
    EXPECT_EQ(unknown.status, 404) << unknown.raw;
    EXPECT_EQ(unknown.body.value("code", ""), "NO_ACCOUNT");

    // A signed-in path takes more.
    auto saved = signed_.raw("POST", "/customers", padded(R"({"name":"Ravi","phone":"9000000001"})", 64 * 1024),
                             "application/json");
    EXPECT_EQ(saved.status, 201) << saved.raw;
}

TEST(BodyBounds, ATokenThatNamesNoSessionIsRefused401FromItsHeadersUnread)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    const int port = service.port();
    Api signed_ = signedIn(port, "9811111111");
    const std::string madeUp = std::string(64, 'a');
    // Whatever the body's stated length, up to the signed-in bound: the body never comes.
    for (std::size_t length : {std::size_t{100}, std::size_t{16 * 1024 + 1}, std::size_t{40 * 1024 * 1024}}) {
        RawConnection over(port);
        ASSERT_TRUE(over.send(headersOnly("/customers", length, madeUp)));
        const std::string answer = over.read("\r\n\r\n", 3s);
        EXPECT_EQ(statusOf(answer), 401) << length << ": " << answer;
        EXPECT_TRUE(over.closedWithin(3s)) << length;
    }
    // A signed-out session's token is no better.
    Api other = signedIn(port, "9822222222");
    ASSERT_EQ(other.post("/auth/logout").status, 200);
    RawConnection out(port);
    ASSERT_TRUE(out.send(headersOnly("/customers", 1024 * 1024, other.accessToken())));
    EXPECT_EQ(statusOf(out.read("\r\n\r\n", 3s)), 401);
    // A real session's token on the same path is read and served.
    EXPECT_EQ(signed_.get("/customers").status, 200);
}

TEST(BodyBounds, AChangeWithoutAStatedLengthIsAnswered411AtOnce)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    const int port = service.port();
    Api api = signedIn(port, "9811111111");
    for (const std::string method : {"POST", "PUT", "PATCH"}) {
        RawConnection raw(port);
        ASSERT_TRUE(raw.send(method + " /api/app/customers HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                             api.accessToken() + "\r\nContent-Type: application/json\r\n\r\n{}"));
        // Answered without waiting for the request time: the body could never be told apart.
        const std::string answer = raw.read("\r\n\r\n", 3s);
        EXPECT_EQ(statusOf(answer), 411) << method << ": " << answer;
        EXPECT_TRUE(raw.closedWithin(3s)) << method;
    }
    // An empty change that states its length is answered as before.
    auto readAll = api.patch("/notifications/read-all");
    EXPECT_EQ(readAll.status, 200) << readAll.raw;
}

TEST(BodyBounds, AJsonBodyPastItsPathsCountOfValuesIsRefusedBeforeItIsBuilt)
{
    RunningService service;
    Api api = signedIn(service, "9811111111");
    json customer = makeCustomer(api, "Ravi");

    struct Case {
        std::string path;
        std::string record;  // a valid record of the path
        std::size_t recordValues;
        std::size_t limit;
    };
    const std::string party = customer["_id"];
    const std::vector<Case> cases = {
        {"/customers", R"({"name":"Asha","phone":"9000000002"})", 3, 4096},
        {"/auth/send-otp", R"({"phone":"9000000003","purpose":"login"})", 3, 4096},
        {"/customers/bulk", R"({"items":[]})", 2, 128000},
        // A bill: 25,000 lines of 31 values, 1,000 payments of 16, and 1,024 for the rest.
        {"/bills", R"({"customer":")" + party + R"("})", 2, 25000 * 31 + 1000 * 16 + 1024},
    };
    for (const auto& c : cases) {
        auto atLimit = api.raw("POST", c.path, withValues(c.record, c.limit, c.recordValues), "application/json");
        EXPECT_NE(atLimit.status, 413) << c.path << " " << atLimit.raw.substr(0, 300);
        auto over = api.raw("POST", c.path, withValues(c.record, c.limit + 1, c.recordValues), "application/json");
        EXPECT_EQ(over.status, 413) << c.path << " " << over.raw.substr(0, 300);
        EXPECT_EQ(over.body.value("success", true), false);
    }
    // Nothing past the bound was stored.
    EXPECT_EQ(api.get("/bills").data()["pagination"]["total"], 0);
}
