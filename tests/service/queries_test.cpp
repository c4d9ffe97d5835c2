// Bulk import, search, the defaulter searches, the bill-paid notice and the reminder note.
#include "harness.h"

using namespace svctest;

namespace {

// Gives each test its own service and a client signed in as one shop. service is declared before
// api because members are initialised in that order and the sign-in needs the service.
class Queries : public ::testing::Test {
protected:
    RunningService service;
    Api api = signedIn(service, "9811111111");

    // Creates a record as the fixture's shop; tests take its "_id" from the answer to link further
    // records to it.
    json create(const std::string& path, const std::string& key, const json& body)
    {
        return created(api, path, key, body);
    }
    // Names (or numbers) of one search group's hits, in answer order.
    std::vector<std::string> hits(const std::string& q, const std::string& group, const std::string& key = "name",
                                  int limit = 25)
    {
        // The query is percent-encoded, so that "a&b", "c+" and "x=y" arrive whole as the value of
        // "q" and are not split or read as a space.
        httplib::Params params = {{"q", q}, {"limit", std::to_string(limit)}};
        auto r = api.get("/search?" + httplib::detail::params_to_query_str(params));
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void. After a failed request the list stays empty and the caller's comparison fails as
        // well.
        EXPECT_EQ(r.status, 200) << q << " " << r.raw;
        std::vector<std::string> out;
        if (r.ok()) {
            for (const auto& hit : r.data()["results"][group]) {
                // A transaction has no title of its own here, so "party" reads the name nested in
                // the hit; any other key is read from the hit itself. A value that is not a string
                // is compared by its JSON text.
                const json& v = key == "party" ? hit["party"]["name"] : hit[key];
                out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
            }
        }
        return out;
    }
};

using Names = std::vector<std::string>;

}  // namespace

// Stands outside the fixture because the service needs its own options. One list mixes good and
// bad rows, and the answer must keep one result per row, in the order sent.
TEST(QueriesBulk, OneImportAnswersEveryOutcomeAtItsIndex)
{
    svc::Options options;
    // Low enough to be reached inside the list: one customer exists beforehand, so two of the rows
    // can still be created.
    options.partyLimit = 3;
    RunningService service(options);
    Api api = signedIn(service, "9811111111");
    Api other = signedIn(service, "9822222222");
    // Takes the first of the three places, and its phone makes row 4 a duplicate.
    ASSERT_EQ(api.post("/customers", {{"name", "Existing"}, {"phone", "9000000001"}}).status, 201);
    // Another shop's phones are no duplicates here.
    ASSERT_EQ(other.post("/customers", {{"name", "Elsewhere"}, {"phone", "9000000002"}}).status, 201);

    // Row 0 takes the second place. Rows 1 to 3 fail on a blank name, a nine-digit phone and a
    // negative balance. Row 4 repeats a stored phone and row 5 repeats row 0. Row 6 takes the
    // third place, which shows that the refused rows used none, and row 7 finds the shop full.
    json items = json::array({
        {{"name", "Ready"},
         {"phone", "9000000002"},
         {"openingBalance", 150},
         {"openingBalanceType", "credit"},
         {"notes", "n"}},
        {{"name", "  "}, {"phone", "9000000003"}},
        {{"name", "Nine"}, {"phone", "900000004"}},
        {{"name", "Negative"}, {"phone", "9000000005"}, {"openingBalance", -50}},
        {{"name", "Again"}, {"phone", "9000000001"}},
        {{"name", "Repeat"}, {"phone", "9000000002"}},
        {{"name", "Second"}, {"phone", "9000000006"}},
        {{"name", "Over"}, {"phone", "9000000007"}},
    });
    auto r = api.post("/customers/bulk", {{"items", items}});
    ASSERT_EQ(r.status, 200) << r.raw;
    const std::vector<std::string> expected = {"created",   "invalid",   "invalid", "invalid",
                                               "duplicate", "duplicate", "created", "limit"};
    json results = r.data()["results"];
    ASSERT_EQ(results.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(results[i]["index"], i);
        EXPECT_EQ(results[i]["status"], expected[i]) << i << " " << results[i].dump();
        // A row carries either the id of what it created or the reason it was refused, not both.
        EXPECT_EQ(results[i].contains("_id"), expected[i] == "created") << i;
        EXPECT_EQ(results[i].contains("reason"), expected[i] != "created") << i;
    }
    // The two kinds of duplicate share a status and differ in their reason: row 4 clashes with a
    // stored customer, row 5 with an earlier row of the same request.
    EXPECT_EQ(results[4]["reason"], "Already in customers");
    EXPECT_EQ(results[5]["reason"], "Repeated in this list");
    // The counts add up to the eight rows sent. The whole object is compared, so an extra or
    // missing count fails too.
    EXPECT_EQ(r.data()["summary"], json({{"created", 2}, {"duplicate", 2}, {"invalid", 3}, {"limit", 1}}));
    json customers = api.get("/customers").data()["customers"];
    // Existing, Ready and Second. Index 1 is Ready, the row that sent a balance and notes.
    ASSERT_EQ(customers.size(), 3u);
    EXPECT_EQ(customers[1]["openingBalance"], 150);
    EXPECT_EQ(customers[1]["notes"], "n");
    // Single creates refuse past the bound too; imports create no notices.
    EXPECT_EQ(api.post("/customers", {{"name", "Fourth"}, {"phone", "9000000008"}}).status, 409);
    EXPECT_TRUE(api.get("/notifications").data()["notifications"].empty());

    json tooMany = json::array();
    // 501 well-formed rows with distinct phones, 8000000000 to 8000000500, so that their number is
    // what gets the request refused. The LL suffix keeps the sum in 64 bits.
    for (int i = 0; i < 501; ++i) {
        tooMany.push_back({{"name", "S" + std::to_string(i)}, {"phone", std::to_string(8000000000LL + i)}});
    }
    // Too many rows, none, a string in place of the list, and no "items" at all. These refuse the
    // request as a whole, unlike a bad row, which is only marked in the results.
    for (const json& body :
         {json{{"items", tooMany}}, json{{"items", json::array()}}, json{{"items", "x"}}, json::object()}) {
        EXPECT_EQ(api.post("/suppliers/bulk", body).status, 400);
    }
    // The 501 rows were not imported in part: the refused request left no supplier behind.
    EXPECT_TRUE(api.get("/suppliers").data()["suppliers"].empty());
}

// Covers how customers are matched and ordered, the fixed order of the groups, and the bounds on
// "q" and "limit".
TEST_F(Queries, SearchRanksTitlesThenWordsAndTakesQueryTextLiterally)
{
    for (const auto& [name, phone] : std::vector<std::pair<std::string, std::string>>{{"Ramesh Patil", "9822014321"},
                                                                                      {"Ram Traders", "9000000002"},
                                                                                      {"Ramakant", "9000000003"},
                                                                                      {"Suresh Ramani", "9000000004"},
                                                                                      {"राजेश कुमार", "9000000005"},
                                                                                      {"A&B Stores", "9000000006"},
                                                                                      {"C+ Mart", "9000000007"},
                                                                                      {"x=y Corner", "9000000008"},
                                                                                      {"Ramesh Patil", "9000000009"}}) {
        // Created one at a time, so the two customers named Ramesh Patil have a known order: the
        // one with phone 9000000009 is the newer.
        create("/customers", "customer", {{"name", name}, {"phone", phone}});
    }
    json ramesh = api.get("/customers?limit=100").data()["customers"][8];
    // Gives the bills group a number to find, both in full and by its last part.
    create("/bills", "bill", {{"customer", ramesh["_id"]}, {"number", "MN-2026-042"}, {"lineItems", json::array()}});

    struct Case {
        std::string q;
        Names names;
    };
    // Case and runs of blanks are ignored. Words match from their start, so "pat" finds Patil but
    // "esh" does not find Ramesh; "4321" matches the end of a phone. "%a" and "r_" would find
    // names if they were used as SQL LIKE patterns, and must find none.
    for (const auto& c :
         std::vector<Case>{// Exact and prefix titles alphabetically, equal names newest first, then second words.
                           {"ram", {"Ram Traders", "Ramakant", "Ramesh Patil", "Ramesh Patil", "Suresh Ramani"}},
                           {"  RAMESH   patil ", {"Ramesh Patil", "Ramesh Patil"}},
                           {"pat", {"Ramesh Patil", "Ramesh Patil"}},
                           {"esh", {}},
                           {"4321", {"Ramesh Patil"}},
                           {"राजेश", {"राजेश कुमार"}},
                           {"a&b", {"A&B Stores"}},
                           {"c+", {"C+ Mart"}},
                           {"x=y", {"x=y Corner"}},
                           {"%a", {}},
                           {"r_", {}}}) {
        EXPECT_EQ(hits(c.q, "customers"), c.names) << c.q;
    }
    Names newestFirst = {"Ramesh Patil", "Ramesh Patil"};
    auto r = api.get("/search?q=ramesh");
    // Both hits have the same name, so the phone tells which one came first.
    EXPECT_EQ(r.data()["results"]["customers"][0]["phone"], "9000000009");
    EXPECT_EQ(hits("MN-2026-042", "bills", "billNumber"), Names{"MN-2026-042"});
    // The digits after the last hyphen are enough to find the bill.
    EXPECT_EQ(hits("042", "bills", "billNumber"), Names{"MN-2026-042"});
    // "limit" applies per group.
    EXPECT_EQ(hits("ram", "customers", "name", 2), (Names{"Ram Traders", "Ramakant"}));

    // Groups come in their fixed order in the raw text, not sorted.
    auto raw = nlohmann::ordered_json::parse(api.get("/search?q=ram").raw);
    std::vector<std::string> order;
    for (const auto& [group, list] : raw["data"]["results"].items()) {
        order.push_back(group);
    }
    // nlohmann::json sorts its keys and would put bills first, hence the ordered parse. Groups
    // without hits are listed too: this shop has no suppliers, yet the key is there.
    EXPECT_EQ(order,
              (Names{"customers", "suppliers", "transactions", "bills", "estimates", "products", "reminders",
                     "defaulters", "payments"}));
    // One character is too short, while two are enough, as "c+" shows above. A limit of 0, of 51
    // or one that is not a number is refused rather than adjusted.
    for (const char* bad :
         {"/search?q=a", "/search", "/search?q=ra&limit=0", "/search?q=ra&limit=51", "/search?q=ra&limit=x"}) {
        EXPECT_EQ(api.get(bad).status, 400) << bad;
    }
}

// Three records are made under the old name and the party is then renamed. The searches afterwards
// show which name each record is found by and which one it carries.
TEST_F(Queries, ARenamedPartysRecordsAreFoundByTheNewNameAndCarryIt)
{
    json party = create("/customers", "customer", {{"name", "Old Name"}, {"phone", "9000000001"}});
    // Holds words in two places, the remark and a line item, so each can be searched separately
    // below.
    create("/transactions", "transaction",
           {{"party", partyRef(party)},
            {"type", "debit"},
            {"totalAmount", 10},
            {"remark", "Sugar and tea"},
            {"lineItems", json::array({{{"name", "Jaggery"}}})}});
    // The old name is sent inside the bill itself, so finding it by "new" shows that the search
    // goes by the customer's current name.
    create("/bills", "bill",
           {{"customer", party["_id"]},
            {"number", "MN-2026-001"},
            {"partyName", "Old Name"},
            {"lineItems", json::array({{{"name", "Ghee"}, {"quantity", 1}, {"rate", 5}}})}});
    create("/reminders", "reminder", {{"party", partyRef(party)}, {"title", "Pay up"}, {"amount", 10}});
    // Renamed only after the records exist; they are not touched again before the searches.
    ASSERT_EQ(api.put("/customers/" + party["_id"].get<std::string>(), {{"name", "New Name"}}).status, 200);

    EXPECT_EQ(hits("new", "transactions", "party"), Names{"New Name"});
    EXPECT_EQ(hits("new", "bills", "billNumber"), Names{"MN-2026-001"});
    EXPECT_EQ(hits("new", "reminders", "title"), Names{"Pay up"});
    // The old name must stop matching, or the transaction would be found under both.
    EXPECT_TRUE(hits("old", "transactions", "party").empty());
    // "jagg" comes from the line item and "tea" from the last word of the remark. Both hits
    // already show the new name.
    EXPECT_EQ(hits("jagg", "transactions", "party"), Names{"New Name"});
    EXPECT_EQ(hits("tea", "transactions", "party"), Names{"New Name"});
    EXPECT_EQ(hits("ghee", "bills", "billNumber"), Names{"MN-2026-001"});
    json bill = api.get("/search?q=ghee").data()["results"]["bills"][0];
    // Compared as a whole object: the customer in a bill hit has exactly these three fields.
    EXPECT_EQ(bill["customer"], json({{"_id", party["_id"]}, {"name", "New Name"}, {"phone", "9000000001"}}));

    // Nothing of another shop, and no balance on any hit.
    Api other = signedIn(service, "9822222222");
    // The second shop has no records of its own, so a hit in any group would have come from the
    // first shop.
    auto theirs = other.get("/search?q=new");
    for (const auto& [group, list] : theirs.data()["results"].items()) {
        EXPECT_TRUE(list.empty()) << group;
    }
    const Reply found = api.get("/search?q=new");
    for (const auto& hit : found.data()["results"]["customers"]) {
        EXPECT_FALSE(hit.contains("balance"));
    }
    // A deleted party's bill keeps no party reference.
    ASSERT_EQ(api.del("/customers/" + party["_id"].get<std::string>()).status, 200);
    // Still found by its line item after the customer is deleted; the "customer" key is left out
    // rather than set to null.
    json orphan = api.get("/search?q=ghee").data()["results"]["bills"][0];
    EXPECT_FALSE(orphan.contains("customer"));
}

// Two shops report customers, and one of them then checks a phone or an Aadhaar number. Its own
// reports come back in full, the other shop's with a few fields only.
TEST(QueriesRegistry, TheCheckFindsOtherShopsActiveReportsOnlyInTheirSafeForm)
{
    RunningService service;
    Api mine = signedIn(service, "9811111111");
    Api theirs = signedIn(service, "9822222222");
    // An empty Aadhaar number is left out of the request, so the customer is created without one.
    auto customer = [](Api& api, const std::string& name, const std::string& phone, const std::string& aadhaar) {
        json body = {{"name", name}, {"phone", phone}};
        if (!aadhaar.empty()) {
            body["aadhaar"] = aadhaar;
        }
        return api.post("/customers", body).data()["customer"];
    };
    // Only the customer and the status vary; the equal amounts and dates leave the status as what
    // decides whether a report is found.
    auto report = [](Api& api, const json& c, const std::string& status) {
        return api
            .post("/defaulters",
                  {{"customer", c["_id"]},
                   {"dueAmount", 6400},
                   {"daysOverdue", 95},
                   {"severity", "critical"},
                   {"status", status},
                   {"notes", "Left the area"},
                   {"declaredAt", "2026-03-01T10:00:00.000"}})
            .data()["defaulter"];
    };
    // The only customer here with both a phone and an Aadhaar number, so either query can lead to
    // this report.
    json vikram = customer(theirs, "Vikram Singh", "9000011111", "123412341234");
    json active = report(theirs, vikram, "active");
    json neha = customer(theirs, "Neha Verma", "9000022222", "");
    report(theirs, neha, "legal");
    json sunil = customer(theirs, "Sunil", "9000033333", "");
    report(theirs, sunil, "settled");
    // The same phone with 91 in front. The check for 9000011111 must find it in this form too.
    json own = customer(mine, "Vikram S", "919000011111", "");
    json ownReport = report(mine, own, "active");

    for (const std::string& query : {std::string("phone=9000011111"), std::string("aadhaar=123412341234")}) {
        auto r = mine.get("/defaulters/check?" + query);
        ASSERT_EQ(r.status, 200) << r.raw;
        json reports = r.data()["reports"];
        // The phone finds this shop's report and the other shop's. The Aadhaar number finds the
        // other shop's alone, since the customer here was created without one.
        std::size_t expected = query.rfind("phone", 0) == 0 ? 2 : 1;
        ASSERT_EQ(reports.size(), expected) << reports.dump();
        if (expected == 2) {
            EXPECT_EQ(reports[0]["_id"], ownReport["_id"]);
            EXPECT_EQ(reports[0]["customer"], json({{"_id", own["_id"]}, {"name", "Vikram S"}}));
            EXPECT_EQ(reports[0]["notes"], "Left the area");
        }
        // The other shop's report comes last: index 1 of two for the phone, index 0 for the
        // Aadhaar number.
        json safe = reports[expected - 1];
        std::set<std::string> keys;
        for (const auto& [key, value] : safe.items()) {
            keys.insert(key);
        }
        // The whole key set is compared, so a field added to this form, such as the notes or the
        // phone, fails the test.
        EXPECT_EQ(keys,
                  (std::set<std::string>{"_id", "customerName", "dueAmount", "daysOverdue", "severity", "status"}));
        EXPECT_EQ(safe["customerName"], "Vikram Singh");
        EXPECT_EQ(safe["_id"], active["_id"]);
    }
    // A report with status "legal" is still answered, while a settled one is not.
    EXPECT_EQ(mine.get("/defaulters/check?phone=9000022222").data()["reports"].size(), 1u);
    EXPECT_TRUE(mine.get("/defaulters/check?phone=9000033333").data()["reports"].empty());
    // The found id is not this shop's to change.
    std::string path = "/defaulters/" + active["_id"].get<std::string>();
    // The same 404 as for an id that does not exist, so the answer does not confirm the report.
    EXPECT_EQ(mine.put(path, {{"status", "settled"}}).status, 404);
    EXPECT_EQ(mine.del(path).status, 404);
    // Of the three reports only Vikram's was made active, so this is the one that the refused
    // update and delete were aimed at.
    EXPECT_EQ(theirs.get("/defaulters").data()["defaulters"][2]["status"], "active");
    // No query at all, nine digits, eleven digits, both queries at once, and a letter among the
    // digits.
    for (const char* bad :
         {"/defaulters/check", "/defaulters/check?phone=900001111", "/defaulters/check?aadhaar=12341234123",
          "/defaulters/check?phone=9000011111&aadhaar=123412341234", "/defaulters/check?phone=90000x1111"}) {
        EXPECT_EQ(mine.get(bad).status, 400) << bad;
    }
    // Neither the phone nor the Aadhaar number reaches the console.
    for (const auto& line : service.consoleLines()) {
        EXPECT_EQ(line.find("9000011111"), std::string::npos) << line;
        EXPECT_EQ(line.find("123412341234"), std::string::npos) << line;
    }
}

// Searches the shop's own reports by customer name, through the list route and not the general
// search.
TEST_F(Queries, TheNameSearchMatchesInsideCurrentNamesOfOwnReportsNewestFirst)
{
    // Creates a customer with one report and returns the customer, so that a test can rename it
    // later. The dates given below rise from January to March, which fixes the expected order.
    auto report = [&](const std::string& name, const std::string& phone, const std::string& status,
                      const std::string& at) {
        json c = create("/customers", "customer", {{"name", name}, {"phone", phone}});
        create(
            "/defaulters", "defaulter",
            {{"customer", c["_id"]}, {"dueAmount", 100}, {"daysOverdue", 10}, {"status", status}, {"declaredAt", at}});
        return c;
    };
    json a = report("Ramesh Patil", "9000000001", "active", "2026-01-05T10:00:00.000");
    report("SURESH kumar", "9000000002", "settled", "2026-02-05T10:00:00.000");
    report("Mahesh", "9000000003", "legal", "2026-03-05T10:00:00.000");
    Api other = signedIn(service, "9822222222");
    // "Dinesh" also contains "esh", so it would show up in the first search if another shop's
    // reports were included.
    json theirs = created(other, "/customers", "customer", {{"name", "Dinesh"}, {"phone", "9000000004"}});
    created(other, "/defaulters", "defaulter", {{"customer", theirs["_id"]}, {"dueAmount", 1}, {"daysOverdue", 1}});

    auto names = [&](const std::string& query) {
        Names out;
        auto r = api.get("/defaulters?search=" + query + "&limit=100");
        EXPECT_EQ(r.status, 200) << r.raw;
        for (const auto& d : r.data()["defaulters"]) {
            out.push_back(d["customerName"]);
            // Each report gives the name twice, at the top and inside the customer, and the two
            // must agree after a rename as well.
            EXPECT_EQ(d["customer"]["name"], d["customerName"]);
            EXPECT_TRUE(d["customer"]["phone"].is_string());
        }
        return out;
    };
    // Unlike the general search, this one matches in the middle of a word and finds all three.
    // Case is ignored both in the query and in the stored name.
    EXPECT_EQ(names("ESH"), (Names{"Mahesh", "SURESH kumar", "Ramesh Patil"}));
    EXPECT_EQ(names("kum"), Names{"SURESH kumar"});
    EXPECT_TRUE(names("dinesh").empty());
    // The report itself is not updated; it is found by the new name because its customer has it.
    ASSERT_EQ(api.put("/customers/" + a["_id"].get<std::string>(), {{"name", "Rakesh Patil"}}).status, 200);
    EXPECT_EQ(names("rakesh"), Names{"Rakesh Patil"});
    // All three names still contain "esh" after the rename, so the limit is what cuts the list to
    // one.
    EXPECT_EQ(api.get("/defaulters?search=esh&limit=1").data()["defaulters"].size(), 1u);
    // Only blanks, 101 characters, and a limit one above the 100 used earlier in this test.
    for (const std::string& bad :
         {std::string("/defaulters?search=%20%20"), "/defaulters?search=" + std::string(101, 'a'),
          std::string("/defaulters?search=a&limit=101")}) {
        EXPECT_EQ(api.get(bad).status, 400) << bad;
    }
    // Without "search" the list pages as before.
    EXPECT_EQ(api.get("/defaulters").data()["defaulters"].size(), 3u);
}

TEST_F(Queries, ABillTurnedPaidLeavesOneNoticeLinkingOnlyTheBill)
{
    json customer = create("/customers", "customer", {{"name", "Ravi Kumar"}, {"phone", "9000000001"}});
    // Kept in a variable because the updates send the whole bill again with only the status
    // changed.
    json body = {{"customer", customer["_id"]},
                 {"number", "MN-2026-009"},
                 {"status", "sent"},
                 {"totalAmount", 500},
                 {"lineItems", json::array()}};
    json bill = create("/bills", "bill", body);
    std::string path = "/bills/" + bill["_id"].get<std::string>();
    body["status"] = "paid";
    // Marked paid, it says it received its total: from its version, as a payment is.
    ASSERT_EQ(api.withHeader("If-Match", bill["updatedAt"].get<std::string>()).put(path, body).status, 200);
    // Sent without If-Match and still accepted, since the bill does not turn paid here.
    ASSERT_EQ(api.put(path, body).status, 200);  // already paid: no second notice
    json notices = api.get("/notifications").data()["notifications"];
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]["type"], "payment_received");
    EXPECT_EQ(notices[0]["title"], "Bill paid");
    EXPECT_EQ(notices[0]["body"], "MN-2026-009 from Ravi Kumar is paid in full.");
    // Compared as a whole, so a customer id beside the bill's would fail.
    EXPECT_EQ(notices[0]["data"], json({{"billId", bill["_id"]}}));
}

TEST_F(Queries, RemindersKeepTheirNoteUntilAnUpdateSendsIt)
{
    json party = create("/customers", "customer", {{"name", "Ravi"}, {"phone", "9000000001"}});
    json reminder =
        create("/reminders", "reminder", {{"party", partyRef(party)}, {"title", "Pay"}, {"note", "Call first"}});
    EXPECT_EQ(reminder["note"], "Call first");
    std::string path = "/reminders/" + reminder["_id"].get<std::string>();
    // The update leaves "note" out, which keeps the stored text instead of clearing it.
    EXPECT_EQ(api.put(path, {{"title", "Pay soon"}}).data()["reminder"]["note"], "Call first");
    EXPECT_EQ(api.put(path, {{"note", "Visit"}}).data()["reminder"]["note"], "Visit");
    // 1000 characters are accepted and 1001 refused; a number is refused, not turned into text.
    EXPECT_EQ(api.put(path, {{"note", std::string(1000, 'x')}}).status, 200);
    EXPECT_EQ(api.put(path, {{"note", std::string(1001, 'x')}}).status, 400);
    EXPECT_EQ(api.put(path, {{"note", 5}}).status, 400);
    // The two refused updates changed nothing: the note is still the last accepted one.
    EXPECT_EQ(api.get("/reminders").data()["reminders"][0]["note"], std::string(1000, 'x'));
}
