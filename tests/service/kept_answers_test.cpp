// Answers kept under idempotency keys, in the data file of the service program: across a stop, a
// kill, another shop's traffic and an answer too large to keep whole.
#include "harness.h"
#include "process.h"

#include <sqlite3.h>

#include <condition_variable>
#include <map>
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

// A cache of answers never keeps a shop from its data: rows that cannot be read are dropped (said
// once on the console) and their keys taken as new; the rest are answered as before.
TEST(KeptAnswers, DamagedRowsAreDroppedAndTheirKeysAnsweredAsNew)
{
    ServiceProcess program;
    ASSERT_TRUE(program.start({"--test-otp", kTestCode}));
    Api api = signedIn(program.port(), "9811111111");
    const std::vector<std::string> names = {"huge", "huger", "text", "status", "notjson", "whole"};
    std::map<std::string, Reply> first;
    for (const std::string& name : names) {
        first.emplace(name, api.withHeader("Idempotency-Key", keyOf(name)).post("/customers", {{"name", name}}));
        ASSERT_EQ(first.at(name).status, 201) << first.at(name).raw;
    }
    program.stop(SIGTERM);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(program.dataPath().c_str(), &db), SQLITE_OK);
        auto damage = [&](const std::string& name, const std::string& set) {
            sqlite3_stmt* statement = nullptr;
            const std::string sql = "UPDATE kept_answers SET " + set + " WHERE CAST(body AS TEXT) LIKE ?";
            ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
            const std::string like = "%\"name\":\"" + name + "\"%";
            sqlite3_bind_text(statement, 1, like.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
            EXPECT_EQ(sqlite3_changes(db), 1) << name;
            sqlite3_finalize(statement);
        };
        // Two sizes whose sum overflows 64 bits, a status that is text, one no HTTP status is, and
        // an answer that is not JSON.
        damage("huge", "size = 9000000000000000000");
        damage("huger", "size = 9000000000000000000");
        damage("text", "status = 'two hundred and one'");
        damage("status", "status = 0");
        damage("notjson", "body = CAST('{\"success\": tr' AS BLOB)");
        sqlite3_close(db);
    }

    ASSERT_TRUE(program.start({"--test-otp", kTestCode}));
    EXPECT_TRUE(program.waitForText("could not be read"));
    std::size_t said = 0;
    for (const std::string& line : program.err()) {
        said += line.find("could not be read") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(said, 1u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Reply repeat = again(program, api, keyOf(name)).post("/customers", {{"name", name}});
        EXPECT_EQ(repeat.status, 201) << repeat.raw;
        if (name == "whole") {
            EXPECT_EQ(repeat.raw, first.at(name).raw);
        } else {
            EXPECT_NE(repeat.data()["customer"]["_id"], first.at(name).data()["customer"]["_id"]);
        }
    }
    Api after(program.port(), api.accessToken());
    EXPECT_EQ(countOf(after, "customers"), names.size() * 2 - 1);
}

// The repeat of a keyed change whose record was deleted since tells that it is gone, whether its
// answer was kept whole or by its records' ids; it never answers success with nothing.
TEST(KeptAnswers, ARepeatWhoseRecordWasDeletedSinceIsAnsweredNotFound)
{
    ServiceProcess program;
    ASSERT_TRUE(program.start({"--test-otp", kTestCode, "--key-budget", "16384"}));
    Api api = signedIn(program.port(), "9811111111");
    const json customer = makeCustomer(api, "Ravi Kumar", "9000000011");
    struct Case {
        std::string path;
        std::string key;
        json body;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"/bills",
         "bill",
         {{"customer", customer["_id"]}, {"totalAmount", 100}, {"status", "sent"}},
         "Bill not found."},
        {"/transactions",
         "transaction",
         {{"party", partyRef(customer)}, {"type", "debit"}, {"totalAmount", 10}},
         "Entry not found."},
        {"/customers", "customer", largeCustomer("Stock Holder", 20), "Customer not found."},  // kept by its id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Api keyed = api.withHeader("Idempotency-Key", keyOf(c.key));
        Reply first = keyed.post(c.path, c.body);
        ASSERT_EQ(first.status, 201) << first.raw;
        ASSERT_EQ(api.del(c.path + "/" + first.data()[c.key]["_id"].get<std::string>()).status, 200);
        Reply repeat = keyed.post(c.path, c.body);
        EXPECT_EQ(repeat.status, 404) << repeat.raw;
        EXPECT_EQ(repeat.body["code"], "NOT_FOUND");
        EXPECT_EQ(repeat.body["message"], c.text);
        EXPECT_EQ(repeat.body["success"], false);
    }
    EXPECT_EQ(countOf(api, "bills"), 0u);
}

// An answer kept by its records' ids whose id is not a text (a damaged row) is dropped when it is
// found and its key taken as new: never a success whose record is null.
TEST(KeptAnswers, AnAnswerKeptByIdsWhoseIdIsNotATextIsDroppedAndItsKeyTakenAsNew)
{
    ServiceProcess program;
    ASSERT_TRUE(program.start({"--test-otp", kTestCode, "--key-budget", "16384"}));
    Api api = signedIn(program.port(), "9811111111");
    const json body = largeCustomer("Stock Holder", 20);
    Reply first = api.withHeader("Idempotency-Key", keyOf("ids")).post("/customers", body);
    ASSERT_EQ(first.status, 201) << first.raw;
    program.stop(SIGTERM);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(program.dataPath().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "UPDATE kept_answers SET body = CAST(json_set(CAST(body AS TEXT), '$.refs.customer', 5) "
                               "AS BLOB) WHERE by_records = 1",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
    }
    ASSERT_TRUE(program.start({"--test-otp", kTestCode, "--key-budget", "16384"}));
    Reply repeat = again(program, api, keyOf("ids")).post("/customers", body);
    ASSERT_EQ(repeat.status, 201) << repeat.raw.substr(0, 300);
    ASSERT_TRUE(repeat.data()["customer"].is_object()) << repeat.raw.substr(0, 300);
    EXPECT_NE(repeat.data()["customer"]["_id"], first.data()["customer"]["_id"]);
    EXPECT_TRUE(program.waitForText("could not be read"));
    Api after(program.port(), api.accessToken());
    EXPECT_EQ(countOf(after, "customers"), 2u);
}
