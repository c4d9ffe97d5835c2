// A record whose stored text cannot be read (not JSON, JSON but not an object, a text where an
// amount is) is left out of every answer alike, whether the derived tables were kept or built again
// at start; read by its own id it answers RECORD_UNREADABLE, and the data file keeps it as it is.
#include "db.h"
#include "harness.h"
#include "list_routes.h"
#include "process.h"
#include "readable.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

using namespace svctest;

namespace {

using Ids = std::set<std::string>;

enum class Damage { NotJson, NotObject, TextAmount };

struct Damaged {
    std::string id;
    std::string kind;  // its storage kind
    Damage how;
};

std::string idOf(const json& rec)
{
    return rec.value("_id", "");
}

// The last cell of the last line of a CSV answer (a statement's closing balance).
std::string closingBalance(const std::string& csv)
{
    std::string text = csv;
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const std::string line = text.substr(text.rfind('\n') + 1);
    return line.substr(line.rfind(',') + 1);
}

class Unreadable : public ::testing::Test {
protected:
    static constexpr int kLimit = 2;

    ServiceProcess service;
    std::string token;
    // Every record made, by kind, and those damaged in the data file afterwards.
    std::map<std::string, Ids> made;
    std::vector<Damaged> damaged;
    json ravi, meena, gopal, asha, lata;
    json readableEntry, billOfDamagedParty;

    Api api() { return Api(service.port(), token); }

    json make(const std::string& path, const std::string& key, const json& body, std::optional<Damage> damage = {})
    {
        Api client = api();
        json rec = created(client, path, key, body);
        const std::string kind = path.substr(1);
        made[kind].insert(idOf(rec));
        if (damage) {
            damaged.push_back({idOf(rec), kind, *damage});
        }
        // A completed payment makes an entry of its own.
        if (key == "payment" && rec.contains("transaction") && rec["transaction"].is_string()) {
            made["transactions"].insert(rec["transaction"].get<std::string>());
        }
        return rec;
    }

    json customer(const std::string& name, const std::string& phone, double opening, std::optional<Damage> damage = {})
    {
        return make("/customers", "customer", {{"name", name}, {"phone", phone}, {"openingBalance", opening}}, damage);
    }
    json entry(const json& party, const char* type, double amount, std::optional<Damage> damage = {})
    {
        return make("/transactions", "transaction",
                    {{"party", partyRef(party)},
                     {"type", type},
                     {"totalAmount", amount},
                     {"remark", "zeta entry"},
                     {"transactionDate", "2026-03-05T10:00:00.000"}},
                    damage);
    }
    json payment(const json& party, const char* status, double amount, std::optional<Damage> damage = {})
    {
        return make("/payments", "payment",
                    {{"party", partyRef(party)},
                     {"amount", amount},
                     {"type", "received"},
                     {"status", status},
                     {"notes", "zeta payment"},
                     {"paidAt", "2026-03-06T10:00:00.000"}},
                    damage);
    }
    json bill(const json& party, double total, double paid, std::optional<Damage> damage = {})
    {
        return make("/bills", "bill",
                    {{"customer", idOf(party)},
                     {"partyName", party["name"]},
                     {"totalAmount", total},
                     {"paidAmount", paid},
                     {"status", paid > 0 ? "partial" : "sent"}},
                    damage);
    }

    // Customers, entries, payments and bills, the damaged ones between the others, so that with
    // pages of two they fall on different pages.
    void makeShop()
    {
        ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
        token = signedIn(service.port(), "9811111111").accessToken();
        ravi = customer("Ravi Zeta", "9000000001", 50);
        asha = customer("Asha Zeta", "9000000002", 0, Damage::NotJson);
        meena = customer("Meena Zeta", "9000000003", 0);
        customer("Kiran Zeta", "9000000004", 0, Damage::NotObject);
        gopal = customer("Gopal Zeta", "9000000005", 0);
        lata = customer("Lata Zeta", "9000000006", 10, Damage::TextAmount);

        readableEntry = entry(ravi, "debit", 300);
        entry(ravi, "debit", 200, Damage::NotJson);
        entry(meena, "debit", 120);
        entry(ravi, "debit", 75, Damage::NotObject);
        entry(gopal, "credit", 30);
        entry(meena, "debit", 45, Damage::TextAmount);
        entry(lata, "debit", 40);  // of a party that cannot be read
        entry(asha, "credit", 15);

        payment(meena, "completed", 20);
        payment(ravi, "pending", 11, Damage::NotJson);
        payment(gopal, "pending", 5);
        payment(gopal, "pending", 12, Damage::NotObject);
        // Its own entry stays readable, and counts.
        payment(ravi, "completed", 13, Damage::TextAmount);
        payment(ravi, "pending", 7);

        bill(ravi, 1000, 100);
        bill(meena, 400, 0, Damage::NotJson);
        billOfDamagedParty = bill(lata, 500, 0);
        bill(gopal, 300, 0, Damage::NotObject);
        bill(ravi, 600, 0, Damage::TextAmount);
        bill(meena, 250, 0);
        ASSERT_EQ(service.stop(), 0);
    }

    void damage()
    {
        svc::Db db(service.dataPath());
        for (const Damaged& d : damaged) {
            switch (d.how) {
            case Damage::NotJson:
                db.run("UPDATE records SET body = substr(body, 1, length(body) / 2) WHERE id = ?", {d.id});
                break;
            case Damage::NotObject:
                db.run("UPDATE records SET body = ? WHERE id = ?",
                       {std::string(d.kind == "customers" ? "5" : "[1, 2]"), d.id});
                break;
            case Damage::TextAmount: {
                const char* amount = d.kind == "customers" ? "$.openingBalance"
                    : d.kind == "payments"                 ? "$.amount"
                                                           : "$.totalAmount";
                db.run("UPDATE records SET body = json_set(body, ?, 'abc') WHERE id = ?", {std::string(amount), d.id});
                break;
            }
            }
        }
    }

    std::string storedRecords()
    {
        svc::Db db(service.dataPath());
        std::string all;
        for (const auto& r : db.query("SELECT seq, id, kind, body FROM records ORDER BY seq")) {
            for (const auto& v : r) {
                all += svc::Db::text(v) + '\x1f';
            }
            all += '\n';
        }
        return all;
    }

    Ids readable(const std::string& kind)
    {
        Ids ids = made[kind];
        for (const Damaged& d : damaged) {
            ids.erase(d.id);
        }
        return ids;
    }

    // Every page of a list with pages of two: each a JSON answer of at most two records, cut as the
    // stored records are; answers the records in page order and appends the answers to `seen`.
    std::vector<json> allPages(const std::string& path, const std::string& key, std::string& seen)
    {
        Api client = api();
        std::vector<json> records;
        const Reply first = client.get(path + "?page=1&limit=" + std::to_string(kLimit));
        EXPECT_TRUE(first.body.is_object()) << path << " " << first.raw.substr(0, 300);
        if (!first.body.is_object()) {
            return records;
        }
        const std::int64_t total = first.body["pagination"]["total"];
        const std::int64_t pages = first.body["pagination"]["totalPages"];
        EXPECT_EQ(pages, (total + kLimit - 1) / kLimit) << path;
        for (std::int64_t page = 1; page <= pages; ++page) {
            const Reply r = client.get(path + "?page=" + std::to_string(page) + "&limit=" + std::to_string(kLimit));
            EXPECT_EQ(r.status, 200) << path << " page " << page;
            EXPECT_TRUE(r.body.is_object()) << path << " page " << page << ": " << r.raw.substr(0, 300);
            if (!r.body.is_object()) {
                continue;
            }
            EXPECT_EQ(r.body["pagination"]["total"], total) << path;
            const json& items = r.data()[key];
            EXPECT_LE(items.size(), static_cast<std::size_t>(kLimit));
            for (const json& item : items) {
                EXPECT_TRUE(item.is_object()) << path << ": " << item.dump();
                records.push_back(item);
            }
            seen += items.dump() + '\n';
        }
        return records;
    }

    // Everything a start answers for the shop, checked against the readable records; the answers
    // as text, to compare with the other starts.
    std::string checkStart(const std::string& name)
    {
        SCOPED_TRACE(name);
        std::string seen;
        Api client = api();

        // Each damaged record said once on the console, with its id and kind.
        for (const Damaged& d : damaged) {
            std::size_t said = 0;
            for (const std::string& line : service.err()) {
                if (line.find(d.id) != std::string::npos) {
                    ++said;
                    EXPECT_NE(line.find("record " + d.id + " cannot be read (" + d.kind + ")"), std::string::npos)
                        << line;
                }
            }
            EXPECT_EQ(said, 1u) << d.kind << " " << d.id;
        }

        // Every list: valid JSON, the readable records once each, the damaged ones on no page.
        for (const auto& [path, key] : kListRoutes) {
            const Reply r = client.get(path + "?page=1&limit=100");
            EXPECT_EQ(r.status, 200) << path;
            EXPECT_TRUE(r.body.is_object()) << path << " " << r.raw.substr(0, 300);
        }
        std::map<std::string, std::vector<json>> lists;
        for (const char* kind : {"customers", "transactions", "payments", "bills"}) {
            lists[kind] = allPages(std::string("/") + kind, kind, seen);
            Ids listed;
            for (const json& rec : lists[kind]) {
                EXPECT_TRUE(listed.insert(idOf(rec)).second) << kind << " twice: " << idOf(rec);
            }
            EXPECT_EQ(listed, readable(kind)) << kind;
            EXPECT_EQ(client.get(std::string("/") + kind + "?page=1&limit=2").body["pagination"]["total"],
                      made[kind].size())
                << kind << ": the pages are cut as the stored records are";
        }

        // The search finds the readable records of each kind, and only them.
        const Reply search = client.get("/search?q=zeta&limit=50");
        EXPECT_EQ(search.status, 200);
        EXPECT_TRUE(search.body.is_object()) << search.raw.substr(0, 300);
        if (search.body.is_object()) {
            for (const char* kind : {"customers", "transactions", "payments", "bills"}) {
                Ids found;
                for (const json& hit : search.data()["results"][kind]) {
                    found.insert(idOf(hit));
                }
                EXPECT_EQ(found, readable(kind)) << "search " << kind;
            }
            seen += search.raw + '\n';
        }

        // Balances as the listed entries make them: opening, debits up, credits down.
        std::map<std::string, double> balance;
        for (const json& c : lists["customers"]) {
            balance[idOf(c)] = c["openingBalance"].get<double>();
        }
        for (const json& e : lists["transactions"]) {
            auto party = balance.find(e["party"]["partyId"].get<std::string>());
            if (party != balance.end()) {
                party->second += (e["type"] == "debit" ? 1 : -1) * e["totalAmount"].get<double>();
            }
        }
        // Ravi 50 + 300 - 13 (the damaged payment's own entry), Meena 120 - 20, Gopal -30.
        EXPECT_EQ(balance, (std::map<std::string, double>{{idOf(ravi), 337}, {idOf(meena), 100}, {idOf(gopal), -30}}));
        double owed = 0;
        for (const auto& [id, amount] : balance) {
            owed += std::max(amount, 0.0);
            const Reply statement = client.get("/customers/" + id + "/statement");
            EXPECT_EQ(statement.status, 200) << statement.raw.substr(0, 300);
            std::ostringstream expected;
            expected << amount;
            EXPECT_EQ(closingBalance(statement.raw), expected.str()) << statement.raw;
            seen += statement.raw + '\n';
        }
        const Reply dashboard = client.get("/dashboard");
        EXPECT_EQ(dashboard.data()["summary"]["youWillGet"]["amount"], owed) << dashboard.raw;
        const Reply outstanding = client.get("/insights/outstanding");
        EXPECT_EQ(outstanding.data()["totalReceivable"], owed) << outstanding.raw;
        const Reply exported = client.get("/insights/outstanding/export");
        EXPECT_EQ(exported.status, 200);
        EXPECT_NE(exported.raw.find("\"Ravi Zeta\",\"Customer\",\"9000000001\",337"), std::string::npos)
            << exported.raw;
        EXPECT_EQ(exported.raw.find("Lata"), std::string::npos) << exported.raw;
        // Money from customers: Gopal's 30 and the payments' own entries, 20 and 13; the lines of
        // parties that cannot be read have no kind and count nowhere.
        const Reply profit = client.get("/insights/profit-loss");
        EXPECT_EQ(profit.data()["income"], 63) << profit.raw;
        seen += dashboard.raw + outstanding.raw + exported.raw + profit.raw + '\n';

        // Read by its own id, a damaged record answers the JSON error; the others answer.
        for (const Damaged& d : damaged) {
            const std::string path = "/" + d.kind + "/" + d.id + (d.kind == "customers" ? "/statement" : "/pdf");
            const Reply r = client.get(path);
            EXPECT_EQ(r.status, 500) << path;
            EXPECT_TRUE(r.body.is_object()) << path << " " << r.raw.substr(0, 300);
            if (r.body.is_object()) {
                EXPECT_EQ(r.body["code"], "RECORD_UNREADABLE") << path;
                EXPECT_EQ(r.body["message"], "This record cannot be read; it is kept for repair.");
                EXPECT_EQ(r.body["success"], false);
            }
        }
        for (const std::string& path : std::vector<std::string>{"/transactions/" + idOf(readableEntry) + "/pdf",
                                                                "/bills/" + idOf(billOfDamagedParty) + "/pdf"}) {
            const Reply r = client.get(path);
            EXPECT_EQ(r.status, 200) << path << " " << r.raw.substr(0, 300);
            EXPECT_EQ(r.raw.rfind("%PDF-", 0), 0u) << path;
        }
        return seen;
    }
};

}  // namespace

TEST_F(Unreadable, ADamagedRecordIsLeftOutOfEveryAnswerAlikeWithTheDerivedTablesKeptOrBuiltAgain)
{
    makeShop();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(damaged.size(), 12u);
    damage();
    const std::string stored = storedRecords();

    // The kept tables count the damaged records: they are built again at this start.
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    const std::string rebuiltForDamage = checkStart("kept tables that counted them");
    // A change, a delete or a save naming a damaged record reads it by its id and is refused alike.
    for (const Damaged& d : damaged) {
        const Reply r = api().del("/" + d.kind + "/" + d.id);
        EXPECT_EQ(r.status, 500) << d.kind;
        EXPECT_EQ(r.body.value("code", ""), "RECORD_UNREADABLE") << r.raw;
    }
    ASSERT_EQ(service.stop(), 0);

    // The tables kept from that start left them out already: no rebuild, the same answers.
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    EXPECT_EQ(checkStart("kept tables"), rebuiltForDamage);
    ASSERT_EQ(service.stop(), 0);

    // As an older data file: the tables are built again.
    {
        svc::Db db(service.dataPath());
        db.exec("DELETE FROM meta WHERE key = 'derived_version'");
    }
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    EXPECT_EQ(checkStart("tables built again"), rebuiltForDamage);
    ASSERT_EQ(service.stop(), 0);

    // Nothing was deleted or rewritten.
    EXPECT_EQ(storedRecords(), stored);

    // Repaired, a record counts again from the next start: the kept tables that left it out are
    // built again.
    const auto text = std::find_if(damaged.begin(), damaged.end(), [](const Damaged& d) {
        return d.kind == "transactions" && d.how == Damage::TextAmount;
    });
    ASSERT_NE(text, damaged.end());
    {
        svc::Db db(service.dataPath());
        db.run("UPDATE records SET body = json_set(body, '$.totalAmount', 45) WHERE id = ?", {text->id});
    }
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    EXPECT_FALSE(service.waitForText(text->id, std::chrono::milliseconds(0)));
    Api client = api();
    std::string seen;
    Ids listed;
    for (const json& e : allPages("/transactions", "transactions", seen)) {
        listed.insert(idOf(e));
    }
    EXPECT_EQ(listed.count(text->id), 1u);
    const Reply statement = client.get("/customers/" + idOf(meena) + "/statement");
    EXPECT_EQ(closingBalance(statement.raw), "145") << statement.raw;
    EXPECT_EQ(client.get("/dashboard").data()["summary"]["youWillGet"]["amount"], 482);
}

// One check for every reader: the walk that lists pages and the parse that reads records agree on
// every text, a key given twice counting as its last value.
TEST(UnreadableRule, TheWalkAndTheParseAgree)
{
    struct Case {
        std::string kind;
        std::string text;
        bool readable;
    };
    for (const Case& c : std::vector<Case>{
             {"transactions", R"({"totalAmount": 5})", true},
             {"transactions", R"({"totalAmount": null, "x": [1, {"totalAmount": "a"}]})", true},
             {"transactions", R"({"totalAmount": "5"})", false},
             {"transactions", R"({"totalAmount": {"a": 1}})", false},
             {"transactions", R"({"totalAmount": [1]})", false},
             {"transactions", R"({"totalAmount": true})", false},
             {"transactions", R"({"totalAmount": "a", "totalAmount": 3})", true},
             {"transactions", R"({"totalAmount": 3, "totalAmount": "a"})", false},
             {"transactions", R"({"amount": "a"})", true},
             {"payments", R"({"amount": "a"})", false},
             {"customers", R"({"openingBalance": "0"})", false},
             {"suppliers", R"({"openingBalance": 1.5})", true},
             {"bills", R"({"totalAmount": 1, "paidAmount": 0, "dueAmount": "1"})", false},
             {"estimates", R"({"paidAmount": "x"})", false},
             {"products", R"({"sellingPrice": "x"})", true},
             {"products", R"(5)", false},
             {"products", R"("text")", false},
             {"products", R"([{"a": 1}])", false},
             {"products", R"(null)", false},
             {"products", R"({"a": 1)", false},
             {"products", R"({"a": 1} x)", false},
             {"products", "", false},
             {"products", "{\"a\": \"\xff\"}", false},
             {"products", R"({"a": "\ud800"})", false},
             {"notifications", R"({})", true},
             {"transactions", R"({"totalAmount": 1e5})", true},
             {"transactions", R"({"totalAmount": 1e400})", false},
             {"transactions", "{\"totalAmount\": " + std::string(400, '9') + "}", false},
             {"transactions", "{\"totalAmount\": " + std::string(300, '9') + "}", true},
             {"transactions", R"({"total\u0041mount": "x"})", false},
             {"transactions", R"({"total\u0041mount": 1})", true},
             {"transactions", R"({"a": "\ud83d\ude00 \u00e9 \n"})", true},
             {"transactions", "{\"a\": \"\xe0\xa4\xb0\xe0\xa4\xb5\xe0\xa4\xbf \xf0\x9f\x98\x80\"}", true},
             {"transactions", "\xef\xbb\xbf{\"totalAmount\": 1}", true},
             {"transactions", "{\"a\": \"\xc0\x80\"}", false},
             {"transactions", "{\"a\": \"\xed\xa0\x80\"}", false},
             {"transactions", "{\"a\": \"\xf4\x90\x80\x80\"}", false},
             {"transactions", "{\"a\": \"tab\there\"}", false},
             {"transactions", R"({"a": 01})", false},
             {"transactions", R"({"a": -})", false},
             {"transactions", R"({"a": 1.})", false},
             {"transactions", R"({"a": tru})", false},
             {"transactions", R"({"a": 1,})", false},
             {"transactions", std::string(600, '[') + std::string(600, ']'), false},
             {"transactions", "{\"a\": " + std::string(600, '[') + std::string(600, ']') + "}", true},
         }) {
        SCOPED_TRACE(c.kind + " " + c.text.substr(0, 80));
        EXPECT_EQ(svc::readableText(c.kind, c.text), c.readable);
        EXPECT_EQ(svc::readRecord(c.kind, c.text).has_value(), c.readable);
    }
    // Texts the service writes, damaged at random: the two agree on each.
    const std::vector<std::string> seeds = {
        R"({"_id":"a1","party":{"partyId":"p1","name":"Ravi"},"totalAmount":300.5,"type":"debit","lineItems":[{"n":1,"q":-0.25}],"ok":true,"none":null})",
        "{\"name\":\"\xe0\xa4\xb0\xe0\xa4\xb5\xe0\xa4\xbf "
        "\\u00e9\\ud83d\\ude00\",\"openingBalance\":0,\"tags\":[\"a\\n\",false]}",
        R"({"totalAmount":1000,"paidAmount":100,"dueAmount":null,"payments":[{"amount":100}]})"};
    const std::string pieces = "\"\\{}[],:eE-+.0159tfnu \x01\x7f\x80\xbf\xc2\xe0\xed\xf0\xf4\xff"
                               "dD8aA";
    std::mt19937 random(96);
    for (int i = 0; i < 30000; ++i) {
        std::string text = seeds[random() % seeds.size()];
        for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) {
            const std::size_t at = random() % (text.size() + 1);
            const char piece = pieces[random() % pieces.size()];
            switch (random() % 3) {
            case 0: text.insert(at, 1, piece); break;
            case 1: text.erase(at, 1); break;
            default: text.replace(at, 1, 1, piece); break;
            }
        }
        for (const char* kind : {"transactions", "customers", "bills", "payments", "products"}) {
            ASSERT_EQ(svc::readableText(kind, text), svc::readRecord(kind, text).has_value()) << kind << " " << text;
        }
    }
}
