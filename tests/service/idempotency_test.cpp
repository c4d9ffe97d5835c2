// Changes sent again under their idempotency key: answered once, never carried out twice.
#include "harness.h"

#include <future>

using namespace svctest;

namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";

class Idempotency : public ::testing::Test {
protected:
    RunningService service;
    Api api = signedIn(service, "9811111111");
    json customer = makeCustomer(api, "Ravi Kumar", "9000000011");

    std::size_t count(const std::string& path, const std::string& key)
    {
        auto r = api.get(path + "?page=1&limit=100");
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.ok() ? r.data()[key].size() : 0;
    }
    json entryBody(double amount)
    {
        return {{"party", partyRef(customer)},
                {"type", "debit"},
                {"totalAmount", amount},
                {"amount", amount},
                {"category", "simple"},
                {"remark", "Rice"},
                {"transactionDate", "2026-12-01T10:30:00.000"}};
    }
};

}  // namespace

// Each change the client sends with a key, sent twice as after a lost answer: the second gets the
// first's answer and the change exists once.
TEST_F(Idempotency, AChangeSentAgainWithItsKeyIsCarriedOutOnce)
{
    json product = created(api, "/products", "product", {{"name", "Rice"}, {"price", 50}, {"stock", 10}});
    json entry = created(api, "/transactions", "transaction", entryBody(100));
    json bill = created(api, "/bills", "bill",
                        {{"customer", customer["_id"]}, {"status", "sent"}, {"totalAmount", 500}, {"paidAmount", 0}});
    struct Case {
        std::string name;
        std::function<Reply(Api&)> send;
        std::function<void()> doneOnce;
    };
    const std::vector<Case> cases{
        {"a new customer",
         [](Api& a) {
             return a.post("/customers", {{"name", "Meena"}, {"phone", "9000000012"}});
         },
         [&] { EXPECT_EQ(count("/customers", "customers"), 2u); }},
        {"a new entry", [&](Api& a) { return a.post("/transactions", entryBody(250)); },
         [&] { EXPECT_EQ(count("/transactions", "transactions"), 2u); }},
        {"a manual payment",
         [&](Api& a) {
             return a.post("/payments", {{"party", partyRef(customer)}, {"amount", 40}, {"type", "received"}});
         },
         [&] {
             EXPECT_EQ(count("/payments", "payments"), 1u);
             EXPECT_EQ(count("/transactions", "transactions"), 3u);  // the payment's own entry
         }},
        {"a stock movement",
         [&](Api& a) {
             return a.patch("/products/" + product["_id"].get<std::string>() + "/stock",
                            {{"quantity", 3}, {"operation", "add"}, {"reason", "purchase"}});
         },
         [&] {
             auto r = api.get("/products?page=1&limit=100");
             EXPECT_EQ(r.data()["products"][0]["stock"], 13);
             EXPECT_EQ(count("/products/stock-report", "movements"), 1u);
         }},
        {"a part payment of a bill",
         [&](Api& a) {
             return a.withHeader("If-Match", bill["updatedAt"].get<std::string>())
                 .put("/bills/" + bill["_id"].get<std::string>(),
                      {{"paidAmount", 200},
                       {"status", "partial"},
                       {"payments", json::array({{{"amount", 200}, {"method", "Cash"}}})}});
         },
         [&] {
             auto r = api.get("/bills?page=1&limit=100");
             EXPECT_EQ(r.data()["bills"][0]["payments"].size(), 1u);
         }},
        {"an attachment",
         [&](Api& a) {
             return a.multipart("PUT", "/transactions/" + entry["_id"].get<std::string>(),
                                {{"attachment", pngBytes(), "slip.png", "image/png"}});
         },
         [&] {
             auto r = api.get("/transactions?page=1&limit=100");
             for (const auto& e : r.data()["transactions"]) {
                 if (e["_id"] == entry["_id"]) {
                     EXPECT_EQ(e["attachments"].size(), 1u);
                 }
             }
         }},
    };
    int n = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Api keyed = api.withHeader("Idempotency-Key", kKey + std::to_string(n++));
        Reply first = test.send(keyed);
        ASSERT_TRUE(first.ok()) << first.raw;
        Reply again = test.send(keyed);
        EXPECT_EQ(again.status, first.status);
        EXPECT_EQ(again.raw, first.raw);
        test.doneOnce();
    }
}

TEST_F(Idempotency, AKeyReusedWithAnotherChangeIsRefusedAndChangesNothing)
{
    Api keyed = api.withHeader("Idempotency-Key", kKey);
    ASSERT_EQ(keyed.post("/customers", {{"name", "Meena"}, {"phone", "9000000012"}}).status, 201);

    // The same values in another order are the same change.
    auto reordered = keyed.raw("POST", "/customers", R"({"phone":"9000000012","name":"Meena"})", "application/json");
    EXPECT_EQ(reordered.status, 201);
    for (const auto& [name, reply] : std::vector<std::pair<std::string, Reply>>{
             {"another body", keyed.post("/customers", {{"name", "Meena S"}, {"phone", "9000000012"}})},
             {"another path", keyed.post("/suppliers", {{"name", "Meena"}, {"phone", "9000000012"}})},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(reply.status, 422);
        EXPECT_EQ(reply.body["code"], "IDEMPOTENCY_KEY_REUSED");
    }
    EXPECT_EQ(count("/customers", "customers"), 2u);
    EXPECT_EQ(count("/suppliers", "suppliers"), 0u);

    EXPECT_EQ(api.withHeader("Idempotency-Key", "short").post("/customers", {{"name", "X"}}).status, 400);
}

TEST_F(Idempotency, OnlyADoneChangeIsKeptAndEachSessionHasItsOwnKeys)
{
    Api keyed = api.withHeader("Idempotency-Key", kKey);
    // A refusal changed nothing: the key is free for the corrected change.
    EXPECT_EQ(keyed.post("/customers", {{"phone", "9000000012"}}).status, 400);
    EXPECT_EQ(keyed.post("/customers", {{"name", "Meena"}, {"phone", "9000000012"}}).status, 201);

    // Another device of the same shop that happens to send the same key makes its own change.
    Api other = signedIn(service, "9811111112");
    EXPECT_EQ(other.withHeader("Idempotency-Key", kKey).post("/customers", {{"name", "Meena"}}).status, 201);
    EXPECT_EQ(count("/customers", "customers"), 2u);
}

TEST(IdempotencySlow, ARepeatSentWhileTheFirstStillRunsIsDoneOnce)
{
    svc::Options options;
    options.slowPaths = {"/customers"};
    options.slowSeconds = 1;
    RunningService service(options);
    Api api = signedIn(service, "9811111111");
    Api keyed = api.withHeader("Idempotency-Key", kKey);
    const json body = {{"name", "Meena"}, {"phone", "9000000012"}};
    auto first = std::async(std::launch::async, [&] { return keyed.post("/customers", body); });
    auto second = std::async(std::launch::async, [&] { return keyed.post("/customers", body); });
    Reply a = first.get();
    Reply b = second.get();
    ASSERT_EQ(a.status, 201) << a.raw;
    EXPECT_EQ(b.raw, a.raw);
    auto list = api.get("/customers?page=1&limit=100");
    EXPECT_EQ(list.data()["customers"].size(), 1u);
}

TEST(IdempotencyKeysStore, KeysAreKeptForADayAndTheOldestOfAShopGoFirstPastItsBudget)
{
    using namespace std::chrono_literals;
    RunningService service;
    auto now = std::chrono::system_clock::now();
    // Each answer below with what is kept beside it: a 64-character hash of the key, scope, shop,
    // fingerprint.
    const std::size_t each = 100 + 64 + 2 + 5 + 1;
    svc::IdempotencyKeys keys(service.service().store().db(), 2 * each + 10);
    keys.setClock([&] { return now; });
    keys.keep("shopA", "s1", "a", "f", {201, "", "first"});
    now += 23h;
    EXPECT_EQ(keys.find("s1", "a", "f").match, svc::IdempotencyKeys::Match::Same);
    EXPECT_EQ(keys.find("s1", "a", "f").answer.body, "first");
    EXPECT_EQ(keys.find("s2", "a", "f").match, svc::IdempotencyKeys::Match::None);
    EXPECT_EQ(keys.find("s1", "a", "g").match, svc::IdempotencyKeys::Match::Different);
    now += 1h;
    EXPECT_EQ(keys.find("s1", "a", "f").match, svc::IdempotencyKeys::Match::None);

    keys.keep("shopB", "s9", "z", "f", {201, "", std::string(100, 'z')});
    keys.keep("shopA", "s1", "b", "f", {201, "", std::string(100, 'x')});
    keys.keep("shopA", "s1", "c", "f", {201, "", std::string(100, 'y')});
    EXPECT_EQ(keys.shopBytes("shopA"), 2 * each);
    keys.keep("shopA", "s1", "d", "f", {201, "", std::string(100, 'w')});  // past the budget: "b" goes
    EXPECT_EQ(keys.find("s1", "b", "f").match, svc::IdempotencyKeys::Match::None);
    EXPECT_EQ(keys.find("s1", "c", "f").match, svc::IdempotencyKeys::Match::Same);
    EXPECT_EQ(keys.find("s1", "d", "f").match, svc::IdempotencyKeys::Match::Same);
    EXPECT_EQ(keys.find("s9", "z", "f").match, svc::IdempotencyKeys::Match::Same);  // another shop's stays
    EXPECT_EQ(keys.shopBytes("shopA"), 2 * each);

    // Read back from the data file as a restart does.
    svc::IdempotencyKeys reopened(service.service().store().db(), 2 * each + 10);
    reopened.setClock([&] { return now; });
    EXPECT_EQ(reopened.shopBytes("shopA"), 2 * each);
    EXPECT_EQ(reopened.find("s1", "d", "f").answer.body, std::string(100, 'w'));
}

TEST(SlowSwitch, APatternNamesAPathOrAMethodsPathWithAnyOneSegmentForAStar)
{
    struct Case {
        const char* pattern;
        const char* method;
        const char* path;
        bool slow;
    };
    for (const Case& c : std::vector<Case>{
             {"/customers", "GET", "/customers", true},
             {"/customers", "POST", "/customers", true},
             {"POST /customers", "GET", "/customers", false},
             {"POST /customers", "POST", "/customers", true},
             {"PUT /bills/*", "PUT", "/bills/abc123", true},
             {"PUT /bills/*", "PUT", "/bills", false},
             {"PUT /bills/*", "PUT", "/bills/abc/pdf", false},
             {"PATCH /products/*/stock", "PATCH", "/products/p1/stock", true},
             {"PATCH /products/*/stock", "PATCH", "/products/p1/barcode", false},
             {"/customers", "GET", "/customers2", false},
         }) {
        EXPECT_EQ(svc::slowPathMatches(c.pattern, c.method, c.path), c.slow) << c.pattern << " " << c.path;
    }
}
