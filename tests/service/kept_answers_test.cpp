// Answers kept under idempotency keys, in the data file of the service program: across a stop, a
// kill, another shop's traffic and an answer too large to keep whole.
#include "harness.h"
#include "process.h"

#include <sqlite3.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

using namespace svctest;

namespace {

std::string keyOf(const std::string& name)
{
    return "kept-answer-key-" + name + std::string(16, '0');
}

std::size_t countOf(Api& api, const std::string& list)
{
    Reply r = api.get("/" + list + "?page=1&limit=1000");
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.ok() ? r.data()[list].size() : 0;
}

// A customer body of about `kb` kilobytes, each text within its limit.
json largeCustomer(const std::string& name, int kb)
{
    json body = {{"name", name}};
    for (int k = 0; k < kb; ++k) {
        body["extra" + std::to_string(k)] = std::string(1000, 'x');
    }
    return body;
}

// The same client on the restarted program.
Api again(ServiceProcess& program, const Api& api, const std::string& key)
{
    return Api(program.port(), api.accessToken()).withHeader("Idempotency-Key", key);
}

}  // namespace

TEST(KeptAnswers, AChangeCommittedBeforeTheServiceStoppedIsAnsweredOnceAfterItsRestart)
{
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "stopped" : "killed");
        ServiceProcess program;
        ASSERT_TRUE(program.start({"--test-otp", kTestCode}));
        Api api = signedIn(program.port(), "9811111111");
        const json body = {{"name", "Meena"}, {"phone", "9000000012"}};
        Reply first = api.withHeader("Idempotency-Key", keyOf("a")).post("/customers", body);
        ASSERT_EQ(first.status, 201) << first.raw;

        program.stop(signal);
        ASSERT_TRUE(program.start({"--test-otp", kTestCode}));
        Reply repeat = again(program, api, keyOf("a")).post("/customers", body);
        EXPECT_EQ(repeat.status, 201);
        EXPECT_EQ(repeat.raw, first.raw);
        Api after(program.port(), api.accessToken());
        EXPECT_EQ(countOf(after, "customers"), 1u);
        // Another change under the key is still refused after the restart.
        EXPECT_EQ(again(program, api, keyOf("a")).post("/customers", {{"name", "Meena S"}}).status, 422);
    }
}

// Keyed payments sent one after another while the program is killed: those it committed are
// answered with their first answer, the one cut off mid-way left nothing, and each is stored once.
TEST(KeptAnswers, KeyedPaymentsCutOffByAKillAreEachStoredOnceWhenSentAgain)
{
    ServiceProcess program;
    ASSERT_TRUE(program.start({"--test-otp", kTestCode}));
    Api api = signedIn(program.port(), "9811111111");
    const json customer = makeCustomer(api, "Ravi Kumar", "9000000011");
    constexpr int kPayments = 20;
    auto bodyOf = [&](int i) {
        return json{{"party", partyRef(customer)}, {"amount", 10 + i}, {"type", "received"}, {"status", "completed"}};
    };

    std::mutex mutex;
    std::condition_variable answered;
    std::vector<Reply> firsts;
    std::thread sender([&] {
        for (int i = 0; i < kPayments; ++i) {
            Reply r = api.withHeader("Idempotency-Key", keyOf(std::to_string(i))).post("/payments", bodyOf(i));
            std::lock_guard lock(mutex);
            firsts.push_back(r);
            answered.notify_all();
        }
    });
    {
        std::unique_lock lock(mutex);
        answered.wait(lock, [&] { return firsts.size() >= kPayments / 2; });
    }
    program.stop(SIGKILL);
    sender.join();

    ASSERT_TRUE(program.start({"--test-otp", kTestCode}));
    int answeredBefore = 0;
    for (int i = 0; i < kPayments; ++i) {
        SCOPED_TRACE(i);
        Reply repeat = again(program, api, keyOf(std::to_string(i))).post("/payments", bodyOf(i));
        ASSERT_EQ(repeat.status, 201) << repeat.raw;
        if (firsts[i].status != 0) {
            ++answeredBefore;
            EXPECT_EQ(repeat.raw, firsts[i].raw);
        }
    }
    EXPECT_GE(answeredBefore, kPayments / 2);
    Api after(program.port(), api.accessToken());
    EXPECT_EQ(countOf(after, "payments"), static_cast<std::size_t>(kPayments));
    EXPECT_EQ(countOf(after, "transactions"), static_cast<std::size_t>(kPayments));  // each payment's own entry
}

TEST(KeptAnswers, AShopFillingItsBudgetDropsOnlyItsOwnOldestAnswers)
{
    ServiceProcess program;
    ASSERT_TRUE(program.start({"--test-otp", kTestCode, "--key-budget", "16384"}));
    Api shopA = signedIn(program.port(), "9811111111");
    Api shopB = signedIn(program.port(), "9822222222");
    const json meena = {{"name", "Meena"}, {"phone", "9000000012"}};
    Reply firstA = shopA.withHeader("Idempotency-Key", keyOf("a")).post("/customers", meena);
    ASSERT_EQ(firstA.status, 201) << firstA.raw;
    Reply firstB = shopB.withHeader("Idempotency-Key", keyOf("b")).post("/customers", meena);
    ASSERT_EQ(firstB.status, 201) << firstB.raw;

    // Shop B's updates of a large record: four answers of about 6 KB each outgrow 16 KB.
    const json large = created(shopB, "/customers", "customer", largeCustomer("Stock Holder", 6));
    for (int i = 0; i < 4; ++i) {
        json change = largeCustomer("Stock Holder " + std::to_string(i), 6);
        Reply r = shopB.withHeader("Idempotency-Key", keyOf("update" + std::to_string(i)))
                      .put("/customers/" + large["_id"].get<std::string>(), change);
        ASSERT_EQ(r.status, 200) << r.raw;
    }

    Reply repeatA = shopA.withHeader("Idempotency-Key", keyOf("a")).post("/customers", meena);
    EXPECT_EQ(repeatA.raw, firstA.raw);
    EXPECT_EQ(countOf(shopA, "customers"), 1u);
    // Shop B's own oldest answer made room: its key is free again.
    Reply repeatB = shopB.withHeader("Idempotency-Key", keyOf("b")).post("/customers", meena);
    EXPECT_EQ(repeatB.status, 201);
    EXPECT_NE(repeatB.raw, firstB.raw);
    EXPECT_EQ(countOf(shopB, "customers"), 3u);
}

TEST(KeptAnswers, ARepeatOfAnAnswerLargerThanTheBudgetGetsTheStoredRecord)
{
    ServiceProcess program;
    ASSERT_TRUE(program.start({"--test-otp", kTestCode, "--key-budget", "16384"}));
    Api api = signedIn(program.port(), "9811111111");
    Api keyed = api.withHeader("Idempotency-Key", keyOf("large"));
    const json body = largeCustomer("Stock Holder", 20);
    Reply first = keyed.post("/customers", body);
    ASSERT_EQ(first.status, 201) << first.raw;
    const json saved = first.data()["customer"];

    Reply repeat = keyed.post("/customers", body);
    EXPECT_EQ(repeat.status, 201);
    EXPECT_EQ(repeat.body["message"], first.body["message"]);
    EXPECT_EQ(repeat.data()["customer"], saved);
    EXPECT_EQ(countOf(api, "customers"), 1u);

    // Changed since, the repeat tells the record as it is stored now, after a restart too.
    Reply renamed = api.put("/customers/" + saved["_id"].get<std::string>(), {{"name", "Stock Holder Two"}});
    ASSERT_EQ(renamed.status, 200) << renamed.raw;
    program.stop(SIGTERM);
    ASSERT_TRUE(program.start({"--test-otp", kTestCode, "--key-budget", "16384"}));
    Reply later = again(program, api, keyOf("large")).post("/customers", body);
    EXPECT_EQ(later.status, 201);
    EXPECT_EQ(later.data()["customer"], renamed.data()["customer"]);
    Api after(program.port(), api.accessToken());
    EXPECT_EQ(countOf(after, "customers"), 1u);
}

TEST(KeptAnswers, ADataFileWithoutTheKeptAnswersOpensWithItsRecordsAndKeepsKeysFromThen)
{
    ServiceProcess program;
    ASSERT_TRUE(program.start({"--test-otp", kTestCode}));
    Api api = signedIn(program.port(), "9811111111");
    makeCustomer(api, "Ravi Kumar", "9000000011");
    program.stop(SIGTERM);
    {
        // What a data file of the version before looks like.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(program.dataPath().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DROP TABLE kept_answers", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    ASSERT_TRUE(program.start({"--test-otp", kTestCode}));
    Api after(program.port(), api.accessToken());
    EXPECT_EQ(countOf(after, "customers"), 1u);
    const json body = {{"name", "Meena"}, {"phone", "9000000012"}};
    Reply first = again(program, api, keyOf("m")).post("/customers", body);
    ASSERT_EQ(first.status, 201) << first.raw;
    program.stop(SIGKILL);
    ASSERT_TRUE(program.start({"--test-otp", kTestCode}));
    EXPECT_EQ(again(program, api, keyOf("m")).post("/customers", body).raw, first.raw);
    Api restarted(program.port(), api.accessToken());
    EXPECT_EQ(countOf(restarted, "customers"), 2u);
}
