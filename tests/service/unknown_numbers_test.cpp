// Asks for a code for numbers without an account: kept for a while and bounded, paced per number,
// and never a reason to refuse another number's sign-in.
#include "harness.h"
#include "unknown_numbers.h"

using namespace svctest;

TEST(UnknownNumbers, AsksArePrunedByAgeAndBoundedOldestFirst)
{
    // Per number: two asks within the hour window; an ask an hour old goes.
    svc::UnknownNumbers asks(3600);
    asks.ask("9000000001", 1000);
    asks.ask("9000000001", 1030);
    asks.ask("9000000002", 2000);
    EXPECT_EQ(asks.asksSince("9000000001", 0, 2000), 2);
    EXPECT_EQ(asks.lastAsk("9000000001", 2000).value_or(-1), 1030);
    EXPECT_EQ(asks.rows(), 3u);
    EXPECT_EQ(asks.asksSince("9000000001", 0, 4600), 2);  // an hour old: still counted
    EXPECT_EQ(asks.asksSince("9000000001", 0, 4601), 1);
    EXPECT_EQ(asks.asksSince("9000000001", 0, 4631), 0);
    EXPECT_FALSE(asks.lastAsk("9000000001", 4631).has_value());
    EXPECT_EQ(asks.rows(), 1u);
    EXPECT_EQ(asks.asksSince("9000000002", 0, 5601), 0);
    EXPECT_EQ(asks.rows(), 0u);

    // At the bound every ask is kept; one past it, the oldest goes.
    svc::UnknownNumbers many(3600);
    for (std::size_t i = 0; i < svc::UnknownNumbers::kMaxRows; ++i) {
        many.ask("9" + std::to_string(100000000 + i), 100);
    }
    EXPECT_EQ(many.rows(), svc::UnknownNumbers::kMaxRows);
    EXPECT_TRUE(many.lastAsk("9100000000", 100).has_value());
    many.ask("8000000000", 101);
    EXPECT_EQ(many.rows(), svc::UnknownNumbers::kMaxRows);
    EXPECT_FALSE(many.lastAsk("9100000000", 101).has_value());
    EXPECT_TRUE(many.lastAsk("9100000001", 101).has_value());
    EXPECT_EQ(many.lastAsk("8000000000", 101).value_or(-1), 101);
}

TEST(UnknownNumbers, AKnownNumberSignsInAfterAThousandUnknownAsksAndNothingIsStored)
{
    svc::Options options;
    options.fixedOtp = kTestCode;
    options.otpIntervalSeconds = 0;  // the registration's code was just sent
    RunningService service(options);
    Api registered = signedIn(service, "9811111111");
    Api api(service.port());
    auto ask = [&](const std::string& phone) {
        return api.post("/auth/send-otp", {{"phone", phone}, {"purpose", "login"}});
    };
    int noAccount = 0;
    for (int i = 0; i < 1000; ++i) {
        auto answer = ask(std::to_string(9000000000LL + i));
        noAccount += answer.status == 404 && answer.body.value("code", "") == "NO_ACCOUNT" ? 1 : 0;
    }
    EXPECT_EQ(noAccount, 1000);
    // One number is still paced as a known one is: five asks an hour.
    for (int i = 1; i < options.otpPerHour; ++i) {
        EXPECT_EQ(ask("9000000000").status, 404) << i;
    }
    EXPECT_EQ(ask("9000000000").status, 429);

    auto known = ask("9811111111");
    ASSERT_EQ(known.status, 200) << known.body.dump();
    auto verified =
        api.post("/auth/verify-otp", {{"phone", "9811111111"}, {"otp", kTestCode}, {"platform", "desktop"}});
    EXPECT_EQ(verified.status, 200) << verified.body.dump();
    EXPECT_FALSE(verified.body["data"].value("accessToken", "").empty());
    auto& db = service.service().store().db();
    std::lock_guard lock(db.mutex());
    EXPECT_EQ(svc::Db::integer(db.query("SELECT COUNT(*) FROM otp_events WHERE phone LIKE '90000%'")[0][0]), 0);
}
