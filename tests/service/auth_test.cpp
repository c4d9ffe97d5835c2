/*
 * Exercises sign-in over HTTP: one-time codes and their limits, token pairs and their renewal,
 * sessions, and the guard on paths that need a token. A typical test registers a phone, takes the
 * code from the console or fixes it through an option, verifies it, and then uses the returned
 * tokens. Options set lifetimes, intervals and limits per test, and `ShiftedClock` passes the time
 * that these need. Two tests run the service as a separate process and hand it the same kind of
 * settings on its command line. One test calls the class that remembers sign-ins directly.
 */
#include "harness.h"
#include "process.h"
#include "util.h"

using namespace svctest;
using namespace std::chrono_literals;

namespace {

// Platform and device name are stored with the session made by this sign-in; the session list test
// expects exactly these values, so change both places together.
json verifyBody(const std::string& phone, const std::string& otp, const std::string& purpose = "login")
{
    return {
        {"phone", phone}, {"otp", otp}, {"purpose", purpose}, {"platform", "desktop"}, {"deviceName", "Mintora panel"}};
}

// Moves the in-process service's clock for one test and puts it back at the end: an expiry or a
// pace is reached at once, and a lifetime can be long enough that no slow step races it.
class ShiftedClock {
public:
    ShiftedClock() = default;
    // A copy's destructor would set the shift back to 0 while the original still counted on it.
    ShiftedClock(const ShiftedClock&) = delete;
    ShiftedClock& operator=(const ShiftedClock&) = delete;
    // Runs also when a failed ASSERT leaves the test early, so the shift does not leak into the
    // next test.
    ~ShiftedClock() { svc::setClockShiftForTests(0); }
    void forward(std::chrono::seconds by)
    {
        // Shifts add up, and the service is given the total: two calls with 31 seconds set it to
        // 62.
        shift_ += by.count();
        svc::setClockShiftForTests(shift_);
    }

private:
    std::int64_t shift_ = 0;
};

}  // namespace

TEST(ServiceAuth, RegisterPrintsARandomCodeThatSignsInOnce)
{
    svc::Options options;
    // Without a pause between codes, the login code requested at the end is not refused for
    // following too soon after the registration.
    options.otpIntervalSeconds = 0;
    RunningService service(options);
    Api api(service.port());
    auto reg = api.post("/auth/register",
                        {{"phone", "9811111111"},
                         {"name", "Asha Patil"},
                         {"businessName", "Asha Kirana"},
                         {"platform", "desktop"},
                         {"deviceName", "Mintora panel"}});
    ASSERT_EQ(reg.status, 200) << reg.raw;
    EXPECT_TRUE(reg.body.at("success").get<bool>());
    std::string code = service.lastCode("9811111111");
    ASSERT_TRUE(std::regex_match(code, std::regex("[0-9]{6}"))) << code;

    // A wrong code is refused; the right one answers both tokens; it cannot be used twice.
    std::string wrong = code == "000000" ? "111111" : "000000";
    // `wrong` was picked to differ from the random code: it is `000000` unless that happens to be
    // the code, and `111111` then. A fixed guess would be right once in a million runs.
    auto bad = api.post("/auth/verify-otp", verifyBody("9811111111", wrong, "verify_phone"));
    EXPECT_EQ(bad.status, 400);
    EXPECT_FALSE(bad.body.at("success").get<bool>());
    EXPECT_FALSE(bad.body.at("message").get<std::string>().empty());

    // The wrong try has not spent the code, since the right one still works here.
    auto ok = api.post("/auth/verify-otp", verifyBody("9811111111", code, "verify_phone"));
    ASSERT_EQ(ok.status, 200) << ok.raw;
    EXPECT_TRUE(ok.data()["accessToken"].is_string());
    EXPECT_TRUE(ok.data()["refreshToken"].is_string());
    EXPECT_EQ(api.post("/auth/verify-otp", verifyBody("9811111111", code)).status, 400);

    // A client with the new access token, which reads back the names given at registration.
    Api me(service.port(), ok.data()["accessToken"]);
    auto profile = me.get("/profile");
    ASSERT_EQ(profile.status, 200);
    EXPECT_EQ(profile.data()["user"]["phone"], "9811111111");
    EXPECT_EQ(profile.data()["user"]["name"], "Asha Patil");
    EXPECT_EQ(profile.data()["business"]["name"], "Asha Kirana");

    // Registering the same number again is refused; sending a login code works.
    auto again = api.post("/auth/register", {{"phone", "9811111111"}, {"name", "X"}, {"businessName", "Y"}});
    // The refusal depends on the phone having been verified: in the pacing test below, a phone
    // that registers twice without signing in gets 200 both times.
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(api.post("/auth/send-otp", {{"phone", "9811111111"}, {"purpose", "login"}}).status, 200);
    // A phone that never registered gets no code.
    EXPECT_EQ(api.post("/auth/send-otp", {{"phone", "9822222222"}, {"purpose", "login"}}).status, 404);
}

TEST(ServiceAuth, TooManyWrongCodesSpendTheCode)
{
    RunningService service;
    Api api(service.port());
    api.post("/auth/register", {{"phone", "9811111111"}, {"name", "A"}, {"businessName", "B"}});
    std::string code = service.lastCode("9811111111");
    std::string wrong = code == "000000" ? "111111" : "000000";
    int lastStatus = 0;
    for (int i = 0; i < 5; ++i) {
        // Only the last status is kept, because the fifth wrong try is the one that has to answer
        // 429.
        lastStatus = api.post("/auth/verify-otp", verifyBody("9811111111", wrong)).status;
    }
    EXPECT_EQ(lastStatus, 429);
    // The right code comes too late: the fifth wrong try has used it up, so it is refused like an
    // unknown one.
    EXPECT_EQ(api.post("/auth/verify-otp", verifyBody("9811111111", code)).status, 400);
}

TEST(ServiceAuth, BadSignInInputIsRefused)
{
    RunningService service;
    Api api(service.port());
    struct Case {
        const char* path;
        json body;
    };
    // In order: a phone that is too short, an empty name, a phone sent as a number, a phone made
    // of letters, and a code with letters in it.
    for (const auto& c : std::vector<Case>{
             {"/auth/register", {{"phone", "98111"}, {"name", "A"}, {"businessName", "B"}}},
             {"/auth/register", {{"phone", "9811111111"}, {"name", ""}, {"businessName", "B"}}},
             {"/auth/register", {{"phone", 9811111111LL}, {"name", "A"}, {"businessName", "B"}}},
             {"/auth/send-otp", {{"phone", "abcdefghij"}}},
             {"/auth/verify-otp", {{"phone", "9811111111"}, {"otp", "12ab56"}}},
         }) {
        auto r = api.post(c.path, c.body);
        EXPECT_GE(r.status, 400) << c.path << " " << c.body.dump();
        // Staying below 500 matters most for the phone sent as a number: a wrong JSON type has to
        // become a refusal, not an internal error.
        EXPECT_LT(r.status, 500);
        EXPECT_FALSE(r.body.at("success").get<bool>());
    }
    // Codes are printed on the console, so an empty console shows that no bad request led to one.
    EXPECT_TRUE(service.consoleLines().empty());
}

TEST(ServiceAuth, FixedCodeAndBlockedPhoneSwitches)
{
    svc::Options options;
    options.fixedOtp = "246810";
    options.blockedPhones = {"9833333333"};
    RunningService service(options);
    Api api(service.port());
    api.post("/auth/register", {{"phone", "9833333333"}, {"name", "A"}, {"businessName", "B"}});
    // Registration of a blocked phone still issues a code; the block takes effect at verification,
    // with 403.
    EXPECT_EQ(service.lastCode("9833333333"), "246810");
    auto blocked = api.post("/auth/verify-otp", verifyBody("9833333333", "246810"));
    EXPECT_EQ(blocked.status, 403);
    EXPECT_FALSE(blocked.body.at("success").get<bool>());

    api.post("/auth/register", {{"phone", "9844444444"}, {"name", "A"}, {"businessName", "B"}});
    // The same code signs in another phone, so the 403 above was due to the phone and not to the
    // code.
    EXPECT_EQ(api.post("/auth/verify-otp", verifyBody("9844444444", "246810")).status, 200);
}

TEST(ServiceAuth, RefreshRotatesAndLogoutRevokes)
{
    svc::Options options;
    // With 0 there is no second chance for a replaced refresh token, which the 401 below relies
    // on.
    options.refreshGraceSeconds = 0;
    RunningService service(options);
    json tokens = signUp(service, "9811111111");
    Api api(service.port());
    auto first = api.post("/auth/refresh-token", {{"refreshToken", tokens["refreshToken"]}});
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_NE(first.data()["accessToken"], tokens["accessToken"]);
    EXPECT_NE(first.data()["refreshToken"], tokens["refreshToken"]);

    // Without a grace period the old pair is dead at once; the new access token works.
    EXPECT_EQ(api.post("/auth/refresh-token", {{"refreshToken", tokens["refreshToken"]}}).status, 401);
    // `call` is given the old access token for this one request. A renewal replaces both halves of
    // the pair, so the old access token stops working too.
    EXPECT_EQ(api.call("GET", "/profile", nullptr, tokens["accessToken"]).status, 401);
    api.setToken(first.data()["accessToken"]);
    EXPECT_EQ(api.get("/profile").status, 200);

    EXPECT_EQ(api.post("/auth/logout").status, 200);
    EXPECT_EQ(api.get("/profile").status, 401);
    // Logging out with the access token also ends the refresh token of that session.
    EXPECT_EQ(api.post("/auth/refresh-token", {{"refreshToken", first.data()["refreshToken"]}}).status, 401);
    // Nonsense gets the same 401 as a revoked token.
    EXPECT_EQ(api.post("/auth/refresh-token", {{"refreshToken", "not-a-token"}}).status, 401);

    // Tokens are kept only as hashes.
    std::string disk = service.storedBytes();
    // Covers revoked and replaced tokens alike: none may appear in the stored bytes in its
    // original form.
    for (const json& t : {tokens["accessToken"], tokens["refreshToken"], first.data()["refreshToken"]}) {
        EXPECT_EQ(disk.find(t.get<std::string>()), std::string::npos);
    }
}

TEST(ServiceAuth, ShortAccessLifetimeExpiresTheTokenButNotTheSession)
{
    svc::Options options;
    // One minute is ample for the steps before the shift, so the first profile read does not race
    // the expiry.
    options.accessTtlSeconds = 60;
    RunningService service(options);
    ShiftedClock clock;
    json tokens = signUp(service, "9811111111");
    Api api(service.port(), tokens["accessToken"]);
    EXPECT_EQ(api.get("/profile").status, 200);
    clock.forward(61s);  // past the access token's lifetime
    EXPECT_EQ(api.get("/profile").status, 401);
    // The refresh token is not bound to the 60 seconds and still renews after 61.
    auto refreshed = api.post("/auth/refresh-token", {{"refreshToken", tokens["refreshToken"]}});
    ASSERT_EQ(refreshed.status, 200);
    api.setToken(refreshed.data()["accessToken"]);
    EXPECT_EQ(api.get("/profile").status, 200);
}

TEST(ServiceAuth, SessionsListTheCallerAsCurrentAndDeletionRevokes)
{
    svc::Options options;
    // The second sign-in asks for its code right after the first, which a pause between codes
    // would refuse.
    options.otpIntervalSeconds = 0;
    RunningService service(options);
    json first = signUp(service, "9811111111");
    Api api(service.port());
    api.post("/auth/send-otp", {{"phone", "9811111111"}, {"purpose", "login"}});
    auto second = api.post("/auth/verify-otp", verifyBody("9811111111", service.lastCode("9811111111")));
    ASSERT_EQ(second.status, 200);

    // Two clients for the same phone with different sessions: the second sign-in adds a session
    // and does not replace the first.
    Api one(service.port(), first["accessToken"]);
    Api two(service.port(), second.data()["accessToken"]);
    auto list = one.get("/auth/sessions");
    ASSERT_EQ(list.status, 200);
    ASSERT_TRUE(list.data().is_array());
    ASSERT_EQ(list.data().size(), 2u);
    std::string otherId;
    int current = 0;
    // Counts the entries marked current, which must be exactly one, and keeps the id of the other
    // for the deletion below.
    for (const auto& s : list.data()) {
        EXPECT_EQ(s["deviceName"], "Mintora panel");
        EXPECT_EQ(s["platform"], "desktop");
        EXPECT_TRUE(s["lastUsedAt"].is_string());
        if (s["current"] == true) {
            ++current;
        } else {
            otherId = s["id"];
        }
    }
    EXPECT_EQ(current, 1);
    EXPECT_EQ(one.del("/auth/sessions/" + otherId).status, 200);
    // Ending the session from the other client voids its access token and, on the next line, its
    // refresh token.
    EXPECT_EQ(two.get("/profile").status, 401);
    EXPECT_EQ(api.post("/auth/refresh-token", {{"refreshToken", second.data()["refreshToken"]}}).status, 401);
    EXPECT_EQ(one.del("/auth/sessions/" + otherId).status, 404);
    // The caller's own session is untouched by deleting the other one.
    EXPECT_EQ(one.get("/profile").status, 200);
}

TEST(ServiceAuth, MissingOrForgedTokensAnswer401OnEveryGuardedPath)
{
    RunningService service;
    Api owner = signedIn(service, "9811111111");
    // Reads, writes, a deletion and the event stream are all here; a newly guarded path is covered
    // only once it has an entry in this list.
    const std::vector<std::pair<std::string, std::string>> guarded = {
        {"GET", "/profile"},
        {"GET", "/customers"},
        {"POST", "/customers"},
        {"GET", "/transactions"},
        {"GET", "/bills"},
        {"GET", "/products/categories"},
        {"GET", "/payments"},
        {"GET", "/reminders"},
        {"GET", "/defaulters"},
        {"GET", "/notifications"},
        {"GET", "/support"},
        {"GET", "/faq"},
        {"GET", "/auth/sessions"},
        {"POST", "/auth/logout"},
        {"GET", "/notifications/stream"},
        {"DELETE", "/notifications/clear-all"},
        {"PUT", "/profile/business"},
    };
    // No token, a short word and a 64-character string, so the refusal does not hinge on one
    // particular shape.
    for (const std::string& token : std::vector<std::string>{"", "forged-token", std::string(64, 'a')}) {
        Api api(service.port(), token);
        for (const auto& [method, path] : guarded) {
            // Methods other than GET send an empty object. The token has to be checked ahead of
            // the content, or these requests could be answered with a complaint about missing
            // fields instead of 401.
            json empty = json::object();
            auto r = api.call(method, path, method == "GET" ? nullptr : &empty);
            EXPECT_EQ(r.status, 401) << method << " " << path << " token '" << token << "'";
            // The default is true, so an answer without a `success` key fails the check as well.
            EXPECT_EQ(r.body.value("success", true), false) << path;
        }
    }
    // The sign-in pages read the legal documents without a token.
    Api anonymous(service.port());
    for (const char* doc : {"/legal/privacy_policy", "/legal/terms_of_service"}) {
        auto r = anonymous.get(doc);
        ASSERT_EQ(r.status, 200) << doc;
        EXPECT_FALSE(r.data()["document"]["sections"].empty());
        EXPECT_TRUE(r.data()["document"]["sections"][0]["body"]["en"].is_string());
    }
    // An unknown document is 404 even without a token, so the open paths do not fall back to
    // asking for a sign-in.
    EXPECT_EQ(anonymous.get("/legal/cookie_policy").status, 404);
    // Nothing was created by the refused requests.
    EXPECT_TRUE(owner.get("/customers").data()["customers"].empty());
}

TEST(ServiceAuth, CodeRequestsArePacedAndCountedPerPhoneOnEveryPathThatSendsOne)
{
    // The usual 30 seconds between codes, passed by moving the clock, not by waiting.
    svc::Options options;
    // With a fixed code no test step depends on reading the console; the limits below are 30
    // seconds between codes and three codes an hour.
    options.fixedOtp = kTestCode;
    options.otpIntervalSeconds = 30;
    options.otpPerHour = 3;
    RunningService service(options);
    ShiftedClock clock;
    Api api(service.port());
    const json login = {{"phone", "9811111111"}, {"purpose", "login"}};
    ASSERT_EQ(api.post("/auth/register", {{"phone", "9811111111"}, {"name", "A"}, {"businessName", "B"}}).status, 200);
    // At once after registering: too soon, with a message the sign-in page shows.
    auto soon = api.post("/auth/send-otp", login);
    EXPECT_EQ(soon.status, 429);
    // Both limits answer 429, so `code` is what tells them apart: `OTP_TOO_SOON` here, `OTP_LIMIT`
    // for the hourly one below.
    EXPECT_EQ(soon.body.value("code", ""), "OTP_TOO_SOON");
    EXPECT_FALSE(soon.body.value("message", "").empty());
    // Another phone is not held up.
    EXPECT_EQ(api.post("/auth/register", {{"phone", "9822222222"}, {"name", "A"}, {"businessName", "B"}}).status, 200);
    clock.forward(31s);
    // The registration sent the first code at second 0, this is the second at about 31, and the
    // repeated registration sends the third at about 62.
    EXPECT_EQ(api.post("/auth/send-otp", login).status, 200);
    clock.forward(31s);
    // Registering a phone that has not signed in yet sends a new code, so this path has to count
    // towards the same limits as `send-otp`.
    EXPECT_EQ(api.post("/auth/register", {{"phone", "9811111111"}, {"name", "A"}, {"businessName", "B"}}).status, 200);
    // At about 93 seconds the pause since the last code is long enough, which leaves the hourly
    // limit as the only ground for refusal.
    clock.forward(31s);
    // The fourth code within the hour.
    auto hourly = api.post("/auth/send-otp", login);
    EXPECT_EQ(hourly.status, 429);
    EXPECT_EQ(hourly.body.value("code", ""), "OTP_LIMIT");
    int codes = 0;
    for (const auto& line : service.consoleLines()) {
        // `rfind` from position 0 tests whether the line starts with this text. Lines for the
        // other phone do not match, and the two refused requests must not have added any.
        codes += line.rfind("One-time code for 9811111111: ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(codes, 3);
}

TEST(ServiceAuth, WrongCodesAreCountedPerPhoneAcrossNewCodes)
{
    // Runs as its own process, so the limits reach the service through its command line.
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode, "--otp-interval", "0", "--otp-wrong-per-hour", "7"}));
    Api api(service.port());
    auto verify = [&](const std::string& code) { return api.post("/auth/verify-otp", verifyBody("9811111111", code)); };
    ASSERT_EQ(api.post("/auth/register", {{"phone", "9811111111"}, {"name", "A"}, {"businessName", "B"}}).status, 200);
    // Five wrong codes spend the first code; a new code does not start the count again.
    for (int i = 0; i < 5; ++i) {
        verify("000000");
    }
    ASSERT_EQ(api.post("/auth/send-otp", {{"phone", "9811111111"}, {"purpose", "login"}}).status, 200);
    // Wrong tries six and seven. The new code has tries of its own left, hence 400 and not 429,
    // but the count for the phone now stands at seven.
    EXPECT_EQ(verify("000000").status, 400);
    EXPECT_EQ(verify("000000").status, 400);
    // Seven wrong codes within the hour: even the right one is refused now.
    ASSERT_EQ(api.post("/auth/send-otp", {{"phone", "9811111111"}, {"purpose", "login"}}).status, 200);
    // A code could still be requested just now; it is the verification that is closed, and it is
    // closed to the right code as well.
    auto locked = verify(kTestCode);
    EXPECT_EQ(locked.status, 429) << locked.raw;
    EXPECT_EQ(locked.body.value("code", ""), "OTP_LOCKED");
    EXPECT_FALSE(locked.body.value("message", "").empty());
}

TEST(ServiceAuth, TheJustReplacedRefreshTokenIsTakenOnceMoreWithinTheGracePeriod)
{
    svc::Options options;
    // The code is known beforehand, so `signUp` can be given a function that simply returns it.
    options.fixedOtp = kTestCode;
    options.refreshGraceSeconds = 30;
    RunningService service(options);
    ShiftedClock clock;
    json first = signUp(service.port(), "9811111111", [] { return kTestCode; });
    Api api(service.port());
    auto renew = [&](const json& token) { return api.post("/auth/refresh-token", {{"refreshToken", token}}); };

    // The answer of this renewal is lost on the way.
    auto lost = renew(first["refreshToken"]);
    ASSERT_EQ(lost.status, 200);
    // The client sends its token again: a new pair, and the lost pair no longer works.
    auto again = renew(first["refreshToken"]);
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_NE(again.data()["refreshToken"], lost.data()["refreshToken"]);
    // Only the latest pair counts: the repeat has voided the pair from the lost answer, both its
    // refresh token and, on the next line, its access token.
    EXPECT_EQ(renew(lost.data()["refreshToken"]).status, 401);
    EXPECT_EQ(api.call("GET", "/profile", nullptr, lost.data()["accessToken"]).status, 401);
    EXPECT_EQ(api.call("GET", "/profile", nullptr, again.data()["accessToken"]).status, 200);
    // Once only.
    EXPECT_EQ(renew(first["refreshToken"]).status, 401);

    // After the grace period the replaced token is refused; the current one still renews.
    auto next = renew(again.data()["refreshToken"]);
    ASSERT_EQ(next.status, 200);
    // One second more than the grace period of 30, counted from the renewal just above.
    clock.forward(31s);
    EXPECT_EQ(renew(again.data()["refreshToken"]).status, 401);
    // Also shows that presenting the outdated token, as the line before did, does not end the
    // session for the holder of the current one.
    EXPECT_EQ(renew(next.data()["refreshToken"]).status, 200);
}

// A sign-in whose answer was lost is sent again with the same phone, code and key: the session it
// made is answered once more with a new pair (the lost pair void). Any other repeat meets a spent
// code, and nothing of the key or the tokens is written down.
TEST(ServiceAuth, AVerifySentAgainUnderItsKeyAnswersTheSessionItMade)
{
    svc::Options options;
    // Fixed so that the repeat can send the very same body as the first request.
    options.fixedOtp = "246810";
    RunningService service(options);
    Api api(service.port());
    api.post("/auth/register", {{"phone", "9811111111"}, {"name", "A"}, {"businessName", "B"}});
    const std::string key = "sign-in-0123456789abcdef";
    // `api` itself goes on without the header, which the repeat without a key below depends on.
    Api keyed = api.withHeader("Idempotency-Key", key);
    const json body = verifyBody("9811111111", "246810");

    auto lost = keyed.post("/auth/verify-otp", body);
    ASSERT_EQ(lost.status, 200) << lost.raw;
    // The two refused repeats, one without a key and one with a different key, stand between the
    // first request and its proper repeat, so they also show that a refusal does not use that
    // repeat up.
    EXPECT_EQ(api.post("/auth/verify-otp", body).status, 400);
    EXPECT_EQ(api.withHeader("Idempotency-Key", "another-0123456789abcdef").post("/auth/verify-otp", body).status, 400);

    auto again = keyed.post("/auth/verify-otp", body);
    ASSERT_EQ(again.status, 200) << again.raw;
    // Same session, different tokens: the repeat renews what the first request made instead of
    // opening a second session, and the list of one further down confirms it.
    EXPECT_EQ(again.data()["sessionId"], lost.data()["sessionId"]);
    EXPECT_NE(again.data()["refreshToken"], lost.data()["refreshToken"]);
    EXPECT_EQ(again.data()["user"]["phone"], "9811111111");
    EXPECT_EQ(api.call("GET", "/profile", nullptr, lost.data()["accessToken"]).status, 401);
    EXPECT_EQ(api.post("/auth/refresh-token", {{"refreshToken", lost.data()["refreshToken"]}}).status, 401);
    Api me(service.port(), again.data()["accessToken"]);
    EXPECT_EQ(me.get("/auth/sessions").data().size(), 1u);

    const std::string disk = service.storedBytes();
    for (const json& text :
         {json(key), lost.data()["refreshToken"], again.data()["refreshToken"], again.data()["accessToken"]}) {
        EXPECT_EQ(disk.find(text.get<std::string>()), std::string::npos);
    }
    // A session signed out since is not answered again.
    EXPECT_EQ(me.post("/auth/logout").status, 200);
    // Phone, code and key still match and the clock has not been moved, so it is the ended session
    // that makes the service refuse.
    EXPECT_EQ(keyed.post("/auth/verify-otp", body).status, 400);
}

// The window and what must match, by the clock the caller gives.
TEST(ServiceAuth, ASignInRepeatMatchesItsPhoneCodeAndKeyForTwoMinutes)
{
    // Used without a service: the last argument is the current time in seconds, so the limits can
    // be checked to the second.
    svc::SignInRepeats repeats;
    repeats.remember("9811111111", "key-0123456789abcdef", "246810", "s1", 1000);
    // Remembered at 1000, the entry is found at 1119 and gone at 1120: it lasts for 120 seconds,
    // the end not included.
    EXPECT_EQ(repeats.sessionOf("9811111111", "key-0123456789abcdef", "246810", 1119),
              std::optional<std::string>("s1"));
    EXPECT_EQ(repeats.sessionOf("9811111111", "key-0123456789abcdef", "246810", 1120), std::nullopt);
    // Three lookups well inside the window, with one thing changed in each: the key, then the
    // code, then the phone.
    EXPECT_EQ(repeats.sessionOf("9811111111", "key-0123456789abcdeX", "246810", 1001), std::nullopt);
    EXPECT_EQ(repeats.sessionOf("9811111111", "key-0123456789abcdef", "246811", 1001), std::nullopt);
    EXPECT_EQ(repeats.sessionOf("9822222222", "key-0123456789abcdef", "246810", 1001), std::nullopt);
    // The phone's later sign-in takes its place.
    repeats.remember("9811111111", "key-fedcba9876543210", "135790", "s2", 1010);
    // The first entry is only 11 seconds old here, so it has been replaced and has not expired:
    // one sign-in is kept per phone.
    EXPECT_EQ(repeats.sessionOf("9811111111", "key-0123456789abcdef", "246810", 1011), std::nullopt);
    EXPECT_EQ(repeats.sessionOf("9811111111", "key-fedcba9876543210", "135790", 1011),
              std::optional<std::string>("s2"));
}

TEST(ServiceAuth, AnEventStreamEndsWithItsSession)
{
    ServiceProcess service;
    // The interval is 0 because `signIn` below requests a fresh code several times in a row.
    ASSERT_TRUE(service.start({"--test-otp", kTestCode, "--otp-interval", "0"}));
    const int port = service.port();
    signUp(port, "9811111111", [] { return kTestCode; });
    auto signIn = [&] {
        Api api(port);
        api.post("/auth/send-otp", {{"phone", "9811111111"}, {"purpose", "login"}});
        return api.post("/auth/verify-otp", verifyBody("9811111111", kTestCode)).data();
    };
    json other = signIn();
    // A further session of the same shop that stays signed in through both rounds. It ends the
    // other session in the second case and makes the payments that would cause a notice.
    Api counter(port, other["accessToken"]);
    json customer = makeCustomer(counter, "Ravi");

    // `how` labels a failure; `end` closes the session whose tokens it is given.
    struct Case {
        const char* how;
        std::function<void(const json& tokens)> end;
    };
    for (const auto& c : std::vector<Case>{
             {"signed out", [&](const json& t) { Api(port, t["accessToken"]).post("/auth/logout"); }},
             {"ended from another device",
              [&](const json& t) { counter.del("/auth/sessions/" + t["sessionId"].get<std::string>()); }},
         }) {
        // Every round needs a new session, since the previous round ended its own.
        json tokens = signIn();
        RawConnection stream(port);
        // Waiting for the 200 makes sure that the stream is open before its session is ended.
        ASSERT_EQ(openStream(stream, tokens["accessToken"]), 200) << c.how;
        c.end(tokens);
        // A notice of the shop after the end is not delivered; the stream has ended.
        counter.post("/payments", {{"party", partyRef(customer)}, {"amount", 75}, {"type", "received"}});
        std::string received = stream.read(kLastChunk, std::chrono::seconds(5));
        // The closing chunk has to arrive: a stream that merely went quiet would also lack the
        // notice, but it would still be open.
        EXPECT_NE(received.find(kLastChunk), std::string::npos) << c.how << ": " << received;
        EXPECT_EQ(received.find("event: notification"), std::string::npos) << c.how << ": " << received;
    }
}
