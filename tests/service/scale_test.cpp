// What the largest legal data asks of the service: a bill of the most lines with long names, a
// shop's sums past 64 bits, the derived tables rebuilt over many entries.
#include "harness.h"

#include <sstream>

using namespace svctest;

namespace {

class Scale : public ::testing::Test {
protected:
    RunningService service;
    Api api = signedIn(service, "9811111111");

    std::string shop() { return service.service().store().userByPhone("9811111111")->shop; }
    svc::Derived& derived() { return service.service().store().derived(); }

    // `count` copies of the stored record `id`, written straight into the data file (as a service
    // without today's checks could have stored them), each given an id of its own and its number
    // (1..count) in the fields of `numbered` ("$.name" = "Customer 7", say). The derived tables
    // know of them after a rebuild.
    void copies(const std::string& id, int count, const std::string& prefix,
                const std::vector<std::pair<std::string, std::string>>& numbered = {})
    {
        auto& store = service.service().store();
        {
            std::lock_guard lock(store.db().mutex());
            std::ostringstream sql;
            sql << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " << count
                << "), one AS MATERIALIZED (SELECT shop, kind, body FROM records WHERE id = ?) "
                   "INSERT INTO records (id, shop, kind, body) SELECT printf('"
                << prefix << "%018d', i), shop, kind, json_set(body, '$._id', printf('" << prefix << "%018d', i)";
            for (const auto& [path, text] : numbered) {
                sql << ", '" << path << "', '" << text << "' || i";
            }
            sql << ") FROM one, n";
            store.db().run(sql.str(), {id});
        }
    }
    // In one transaction, as at start.
    void rebuild()
    {
        auto& db = service.service().store().db();
        std::lock_guard lock(db.mutex());
        const std::string id = shop();
        db.exec("BEGIN IMMEDIATE");
        derived().rebuild(id);
        db.exec("COMMIT");
    }
};

}  // namespace

TEST_F(Scale, ABillOfTheMostLinesWithNamesAtTheTextLimitIsSavedAndFound)
{
    json customer = makeCustomer(api, "Ravi", "9000000001");
    json items = json::array();
    for (int i = 0; i < 25000; ++i) {
        // 100 characters, each name its own words and digits: tens of search rows a line.
        std::string name =
            "Item " + std::to_string(100000 + i) + " basmati rice long grain aged premium export quality";
        name += std::string(100 - name.size() - 4, 'x') + " end";
        ASSERT_EQ(name.size(), 100u);
        items.push_back({{"name", name}, {"quantity", 1}, {"rate", 2}, {"gstRate", 0}, {"amount", 2}});
    }
    auto saved = api.post("/bills",
                          {{"customer", customer["_id"]},
                           {"status", "sent"},
                           {"lineItems", items},
                           {"subtotal", 50000},
                           {"totalAmount", 50000}});
    ASSERT_EQ(saved.status, 201) << saved.raw.substr(0, 300);
    const std::string id = saved.data()["bill"]["_id"];
    auto listed = api.get("/bills");
    ASSERT_EQ(listed.status, 200);
    EXPECT_EQ(listed.data()["bills"][0]["lineItems"].size(), 25000u);
    // The last line's own words were indexed like the first's.
    for (const char* q : {"124999", "100000"}) {
        auto found = api.get(std::string("/search?q=") + q).data()["results"]["bills"];
        ASSERT_EQ(found.size(), 1u) << q;
        EXPECT_EQ(found[0]["_id"], id);
    }
    // Saved again whole, the index is rewritten, not doubled.
    std::string before = derived().snapshot(shop());
    const json bill = saved.data()["bill"];
    auto again = api.withHeader("If-Match", bill["updatedAt"]).put("/bills/" + id, bill);
    ASSERT_EQ(again.status, 200) << again.raw.substr(0, 300);
    EXPECT_EQ(derived().snapshot(shop()), before);
}

TEST_F(Scale, AShopsSumsPastThe64BitRangeAreAnsweredExactly)
{
    // 93,000 customers owing 10^12 each: 9.3 x 10^18 paise, past the largest 64-bit number.
    json first = created(api, "/customers", "customer",
                         {{"name", "Customer 0"}, {"phone", "9000000001"}, {"openingBalance", 1e12}});
    copies(first["_id"], 92999, "c", {{"$.name", "Customer "}});
    // And 93,000 payments of 10^12 received from five other customers: the income too.
    std::vector<json> payers;
    for (int i = 1; i <= 5; ++i) {
        payers.push_back(created(api, "/customers", "customer",
                                 {{"name", "Payer " + std::to_string(i)}, {"phone", "900000010" + std::to_string(i)}}));
    }
    for (int i = 0; i < 5; ++i) {
        json got = created(api, "/transactions", "transaction",
                           {{"party", partyRef(payers[i])},
                            {"type", "credit"},
                            {"totalAmount", 1e12},
                            {"transactionDate", "2026-03-05T10:00:00.000"}});
        copies(got["_id"], 18599, "t" + std::to_string(i));
    }
    rebuild();
    EXPECT_EQ(api.get("/dashboard").data()["summary"]["youWillGet"]["amount"], 9.3e16);
    EXPECT_EQ(api.get("/insights/outstanding").data()["totalReceivable"], 9.3e16);
    auto pl = api.get("/insights/profit-loss?from=2026-03-01T00:00:00&to=2026-03-31T23:59:59");
    ASSERT_EQ(pl.status, 200) << pl.raw.substr(0, 300);
    EXPECT_EQ(pl.data()["income"], 9.3e16);
    EXPECT_EQ(pl.data()["net"], 9.3e16);
}

TEST_F(Scale, AChangeThatWouldTakeABalancePastItsRangeIsRefused)
{
    // 23,058 entries of 10^12 and an opening of 430,092,136,939.51: the largest balance, to the paisa
    // (2,305,843,009,213,693,951 paise).
    json ravi = created(api, "/customers", "customer",
                        {{"name", "Ravi"}, {"phone", "9000000001"}, {"openingBalance", 430092136939.51}});
    json gave = created(api, "/transactions", "transaction",
                        {{"party", partyRef(ravi)}, {"type", "debit"}, {"totalAmount", 1e12}});
    copies(gave["_id"], 23057, "e");
    rebuild();
    ASSERT_EQ(derived().party(shop(), ravi["_id"])->balance.paise(), svc::kBalanceLimitPaise);

    auto entry = [&](const char* type) {
        return api.post("/transactions", {{"party", partyRef(ravi)}, {"type", type}, {"totalAmount", 0.01}});
    };
    auto past = entry("debit");
    EXPECT_EQ(past.status, 400) << past.raw.substr(0, 300);
    EXPECT_EQ(past.body.value("code", ""), "TOTAL_TOO_LARGE");
    // An opening raised past it is refused the same way; a change that lowers the balance is taken,
    // and the paisa then fits again.
    auto opening = api.put("/customers/" + ravi["_id"].get<std::string>(), {{"openingBalance", 430092136939.52}});
    EXPECT_EQ(opening.body.value("code", ""), "TOTAL_TOO_LARGE") << opening.raw.substr(0, 300);
    EXPECT_EQ(entry("credit").status, 201);
    EXPECT_EQ(entry("debit").status, 201);
    EXPECT_EQ(derived().party(shop(), ravi["_id"])->balance.paise(), svc::kBalanceLimitPaise);
    EXPECT_EQ(api.get("/dashboard").data()["summary"]["youWillGet"]["amount"], 23058430092136939.51);
}

TEST_F(Scale, ARebuildOverManyEntriesGivesTheBalancesKeptBefore)
{
    // Parties of both kinds with openings of both types, entries moved between them, payments
    // counted through their entries and one whose entry is gone.
    json a =
        created(api, "/customers", "customer", {{"name", "Anil"}, {"phone", "9000000001"}, {"openingBalance", 70}});
    json b =
        created(api, "/customers", "customer",
                {{"name", "Bina"}, {"phone", "9000000002"}, {"openingBalance", 20}, {"openingBalanceType", "debit"}});
    json s =
        created(api, "/suppliers", "supplier", {{"name", "Metro"}, {"phone", "9000000003"}, {"openingBalance", 5}});
    auto entry = [&](const json& party, const char* kind, const char* type, double amount) {
        return created(api, "/transactions", "transaction",
                       {{"party", partyRef(party, kind)}, {"type", type}, {"totalAmount", amount}});
    };
    json e1 = entry(a, "customer", "debit", 12.34);
    json e2 = entry(b, "customer", "credit", 0.5);
    json e3 = entry(s, "supplier", "debit", 99.99);
    ASSERT_EQ(api.put("/transactions/" + e2["_id"].get<std::string>(), {{"party", partyRef(a)}}).status, 200);
    created(api, "/payments", "payment",
            {{"party", partyRef(b)}, {"amount", 7.25}, {"type", "received"}, {"status", "completed"}});
    json gone = created(api, "/payments", "payment",
                        {{"party", partyRef(a)}, {"amount", 3}, {"type", "received"}, {"status", "completed"}});
    {
        auto& store = service.service().store();
        std::lock_guard lock(store.db().mutex());
        ASSERT_TRUE(store.deleteRecord(shop(), "transactions", gone["transaction"].get<std::string>()));
    }
    // Thousands of each entry.
    copies(e1["_id"], 4000, "a");
    copies(e2["_id"], 3000, "b");
    copies(e3["_id"], 2000, "s");
    rebuild();
    // Anil 70 + 4001 x 12.34 - 3001 x 0.5 - 3; Bina -20 - 7.25; Metro 5 + 2001 x 99.99.
    EXPECT_EQ(derived().party(shop(), a["_id"])->balance.paise(), 7000 + 4001 * 1234 - 3001 * 50 - 300);
    EXPECT_EQ(derived().party(shop(), b["_id"])->balance.paise(), -2725);
    EXPECT_EQ(derived().party(shop(), s["_id"])->balance.paise(), 500 + 2001 * 9999);

    // Each change kept in step with the tables equals a rebuild of them, and so does a start from
    // a data file whose tables are of an older version.
    created(api, "/transactions", "transaction", {{"party", partyRef(b)}, {"type", "debit"}, {"totalAmount", 1}});
    const std::string kept = derived().snapshot(shop());
    rebuild();
    EXPECT_EQ(derived().snapshot(shop()), kept);
    const std::string file = service.service().options().dataPath;
    {
        svc::Db db(file);
        db.exec("UPDATE meta SET value = '0' WHERE key = 'derived_version'");
    }
    svc::Storage reopened(file);
    EXPECT_EQ(reopened.derived().snapshot(shop()), kept);
}
