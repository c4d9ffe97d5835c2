// Asks for a code for numbers without an account: kept for a while and bounded, and paced as a whole
// without telling which numbers have accounts.
#include "harness.h"
#include "unknown_numbers.h"

using namespace svctest;

TEST(UnknownNumbers, AsksArePrunedByAgeAndBoundedOldestFirst)
{
    // Per number: two asks within the hour window; an ask an hour old goes.
    svc::UnknownNumbers asks(0, 3600);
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
    svc::UnknownNumbers many(0, 3600);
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

TEST(UnknownNumbers, TheWholePaceCountsTheLastMinutesAnswers)
{
    svc::UnknownNumbers asks(3, 3600);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(asks.wholeSpent(100 + i)) << i;
        asks.ask("900000000" + std::to_string(i), 100 + i);
    }
    EXPECT_TRUE(asks.wholeSpent(102));
    EXPECT_TRUE(asks.wholeSpent(159));
    EXPECT_FALSE(asks.wholeSpent(160));  // the first answer is a minute old
    svc::UnknownNumbers unpaced(0, 3600);
    for (int i = 0; i < 100; ++i) {
        unpaced.ask("9000000000", 100);
    }
    EXPECT_FALSE(unpaced.wholeSpent(100));
}

TEST(UnknownNumbers, PastTheWholePaceEveryNumberIsAnsweredAlikeAndNothingIsStored)
{
    svc::Options options;
    options.unknownPerMinute = 2;
    options.fixedOtp = kTestCode;
    RunningService service(options);
    Api registered = signedIn(service, "9811111111");
    Api api(service.port());
    auto ask = [&](const std::string& phone) { return api.post("/auth/send-otp", {{"phone", phone}, {"purpose", "login"}}); };
    for (const char* phone : {"9000000001", "9000000002"}) {
        auto answer = ask(phone);
        EXPECT_EQ(answer.status, 404) << phone;
        EXPECT_EQ(answer.body.value("code", ""), "NO_ACCOUNT");
    }
    auto unknown = ask("9000000003");
    auto known = ask("9811111111");
    EXPECT_EQ(unknown.status, 429);
    EXPECT_EQ(unknown.body.value("code", ""), "SIGN_IN_BUSY");
    EXPECT_EQ(known.status, unknown.status);
    EXPECT_EQ(known.body, unknown.body);
    auto& db = service.service().store().db();
    std::lock_guard lock(db.mutex());
    EXPECT_EQ(svc::Db::integer(db.query("SELECT COUNT(*) FROM otp_events WHERE phone LIKE '900000000%'")[0][0]), 0);
}
