/*
 * Drives a running service over HTTP and checks how it stores, merges, links, numbers and deletes
 * a shop's records, and which input it refuses. The fixture starts a service and signs in one shop
 * for each test, so counts and list positions start from nothing. A test usually creates a party
 * first, because ledger entries, payments, reminders and bills refer to it by id, then acts on the
 * ids the service handed back. Results are mostly read again through the list routes, so that a
 * correct answer with a wrong stored record would still fail.
 */
#include "harness.h"
#include "list_routes.h"

#include <set>

using namespace svctest;

namespace {

// `service` is declared before `api` because members are initialized in that order and signing in
// needs a running service. Both are new for every test.
class Records : public ::testing::Test {
protected:
    RunningService service;
    Api api = signedIn(service, "9811111111");

    // Posts and hands back the stored record from under `key`. A status other than 201 is recorded
    // as a failure without ending the test; an unsuccessful answer then gives an empty object, so
    // a missing "_id" shows up later as null.
    json create(const std::string& path, const std::string& key, const json& body)
    {
        auto r = api.post(path, body);
        EXPECT_EQ(r.status, 201) << path << " " << r.raw;
        return r.ok() ? r.data()[key] : json::object();
    }
    // Reads a single page of 100, so the result is the true number only while a test keeps to 100
    // records of a kind or fewer. All tests here store far fewer.
    std::size_t count(const std::string& path, const std::string& key)
    {
        auto r = api.get(path + "?page=1&limit=100");
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.data()[key].size();
    }
    // A simple entry without lines or files, its three amounts equal so that they cannot
    // contradict each other. Callers vary only the party, the type and the amount.
    json entryBody(const json& party, const std::string& type, double amount)
    {
        return {{"party", partyRef(party)},
                {"type", type},
                {"totalAmount", amount},
                {"amount", amount},
                {"subtotal", amount},
                {"category", "simple"},
                {"transactionDate", "2026-12-01T10:30:00.000"},
                {"remark", "Rice"},
                {"lineItems", json::array()},
                {"attachments", json::array()}};
    }
};

}  // namespace

TEST_F(Records, EveryListAnswersThePageCountInDataAndOnTheEnvelope)
{
    for (int i = 0; i < 3; ++i) {
        makeCustomer(api, "Customer " + std::to_string(i), "900000000" + std::to_string(i));
    }
    // Three customers at two a page make two pages: 2 records on the first and 1 on the second.
    auto first = api.get("/customers?page=1&limit=2");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.data()["customers"].size(), 2u);
    // The pagination is given twice, inside data and beside it, and both must agree. The page
    // count also goes by two names, pages and totalPages.
    for (const json* p : std::vector<const json*>{&first.data()["pagination"], &first.body["pagination"]}) {
        EXPECT_EQ((*p)["pages"], 2);
        EXPECT_EQ((*p)["totalPages"], 2);
        EXPECT_EQ((*p)["total"], 3);
    }
    auto second = api.get("/customers?page=2&limit=2");
    EXPECT_EQ(second.data()["customers"].size(), 1u);
    EXPECT_EQ(second.data()["pagination"]["page"], 2);
    // A page past the end is a valid question with an empty answer, while page 0 and a page that
    // is no number are refused with 400.
    auto beyond = api.get("/customers?page=3&limit=2");
    EXPECT_TRUE(beyond.data()["customers"].empty());
    EXPECT_EQ(api.get("/customers?page=0").status, 400);
    EXPECT_EQ(api.get("/customers?page=abc").status, 400);

    // Runs over the shared table of list routes. This test stored customers only, yet one page is
    // expected everywhere: an empty list counts as one page, not none.
    for (const auto& [path, key] : kListRoutes) {
        auto r = api.get(path + "?page=1&limit=100");
        ASSERT_EQ(r.status, 200) << path;
        EXPECT_EQ(r.body.at("success"), true) << path;
        EXPECT_TRUE(r.body.contains("message") && r.body.contains("code")) << path;
        EXPECT_TRUE(r.data()[key].is_array()) << path;
        EXPECT_EQ(r.data()["pagination"]["pages"], 1) << path;
        EXPECT_EQ(r.data()["pagination"]["totalPages"], 1) << path;
        EXPECT_EQ(r.body["pagination"]["pages"], 1) << path;
    }
}

TEST_F(Records, AnswersGoOutUncompressedWhateverTheClientAccepts)
{
    // Qt clients accept brotli and gzip; on loopback compressing a long list only costs time.
    for (int i = 0; i < 3; ++i) {
        makeCustomer(api, "Customer " + std::to_string(i), "900000000" + std::to_string(i));
    }
    // A bare HTTP client is used here so that the test sets Accept-Encoding itself and can look at
    // the answer's headers.
    httplib::Client client("127.0.0.1", service.port());
    auto answer =
        client.Get("/api/app/customers?page=1&limit=100",
                   {{"Authorization", "Bearer " + api.accessToken()}, {"Accept-Encoding", "gzip, deflate, br"}});
    // The result is false when no answer arrived at all, and reading through it would then be
    // invalid, hence the fatal check.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_FALSE(answer->has_header("Content-Encoding")) << answer->get_header_value("Content-Encoding");
    // With exceptions switched off a parse error gives a discarded value, which the next line
    // turns into an ordinary test failure.
    json body = json::parse(answer->body, nullptr, false);
    ASSERT_FALSE(body.is_discarded());
    EXPECT_EQ(body["data"]["customers"].size(), 3u);
}

TEST_F(Records, SavedRecordsCarryServiceIdsAndTimes)
{
    json customer = makeCustomer(api, "Ravi Kumar");
    ASSERT_TRUE(customer["_id"].is_string());
    // regex_match needs the whole string to fit, so the id is exactly 24 lowercase hex digits. The
    // made-up ids in other tests have this shape, so they are refused for being unknown and not
    // for their form.
    EXPECT_TRUE(std::regex_match(customer["_id"].get<std::string>(), std::regex("[0-9a-f]{24}")));
    EXPECT_EQ(customer["openingBalanceType"], "credit");
    EXPECT_TRUE(customer["createdAt"].get<std::string>().ends_with("Z"));
    // The record as answered carries no balance key.
    EXPECT_FALSE(customer.contains("balance"));

    auto supplier = create("/suppliers", "supplier", {{"name", "Metro Wholesale"}, {"phone", "9000000009"}});
    // The body named no openingBalanceType, so "debit" is what the service fills in for a
    // supplier.
    EXPECT_EQ(supplier["openingBalanceType"], "debit");

    // A time the client sends comes back exactly as sent.
    json entry = create("/transactions", "transaction", entryBody(customer, "debit", 120.5));
    // The time has no zone marker, and it must come back without a "Z" or a shift; the service's
    // own createdAt above does end in "Z". The list below is checked too, as it reads the stored
    // copy.
    EXPECT_EQ(entry["transactionDate"], "2026-12-01T10:30:00.000");
    EXPECT_EQ(entry["party"]["partyId"], customer["_id"]);
    auto listed = api.get("/transactions").data()["transactions"][0];
    EXPECT_EQ(listed["transactionDate"], "2026-12-01T10:30:00.000");
    EXPECT_EQ(listed["totalAmount"], 120.5);
}

TEST_F(Records, LiteralPathsWinOverIds)
{
    // The sku contains a slash on purpose: sent unescaped in a path it would split into two
    // segments. The barcode gives the same product a second lookup code.
    json product = create("/products", "product",
                          {{"name", "Toor Dal 1kg"},
                           {"category", "Groceries"},
                           {"price", 140},
                           {"stock", 5},
                           {"sku", "DAL/1KG"},
                           {"barcode", "8901234567890"}});
    // "categories" stands where a product id could stand, so this answers 200 only if the literal
    // route is tried before the one with an id. The same goes for stock-report below.
    auto categories = api.get("/products/categories");
    ASSERT_EQ(categories.status, 200);
    bool groceries = false;
    for (const auto& c : categories.data()["categories"]) {
        // The && stops at the first mismatch, so nameHi and nameMr are read on the Groceries entry
        // only. The || before it keeps a match once one is found.
        groceries = groceries || (c["name"] == "Groceries" && c["nameHi"].is_string() && c["nameMr"].is_string());
    }
    EXPECT_TRUE(groceries);
    EXPECT_EQ(api.get("/products/stock-report").status, 200);

    // The lookup code is one segment: "%2F" is part of the code, not a separator.
    auto bySku = api.get("/products/lookup/DAL%2F1KG");
    ASSERT_EQ(bySku.status, 200) << bySku.raw;
    EXPECT_EQ(bySku.data()["product"]["_id"], product["_id"]);
    // The same route finds the product by barcode as well as by sku.
    EXPECT_EQ(api.get("/products/lookup/8901234567890").data()["product"]["_id"], product["_id"]);
    auto unknown = api.get("/products/lookup/NOPE%20CODE");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_FALSE(unknown.body["message"].get<std::string>().empty());

    // read-all and clear-all are not notification ids.
    json customer = makeCustomer(api, "Ravi");
    api.post("/payments",
             {{"party", partyRef(customer)},
              {"amount", 50},
              {"type", "received"},
              {"paymentMode", "cash"},
              {"status", "completed"}});
    auto notices = api.get("/notifications").data()["notifications"];
    // Exactly one notice is expected: the completed payment left it, and making the customer and
    // the product left none.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]["isRead"], false);
    EXPECT_EQ(api.patch("/notifications/read-all").status, 200);
    // Checked through the list, because a 200 alone would not show that the notice was marked.
    EXPECT_EQ(api.get("/notifications").data()["notifications"][0]["isRead"], true);
    EXPECT_EQ(api.del("/notifications/clear-all").status, 200);
    EXPECT_TRUE(api.get("/notifications").data()["notifications"].empty());
}

TEST_F(Records, BillNumbersAreStoredUnderTheirKindKey)
{
    json customer = makeCustomer(api, "Ravi");
    // The client sends the number as "number" for bills and estimates alike; the service stores it
    // as billNumber or estimateNumber according to the kind, and "number" itself is not kept on
    // the bill.
    json body = {{"customer", customer["_id"]},
                 {"billType", "invoice"},
                 {"status", "sent"},
                 {"number", "INV-2026-007"},
                 {"lineItems", json::array({{{"name", "Rice"}, {"quantity", 2}, {"rate", 50}, {"amount", 100}}})},
                 {"totalAmount", 100},
                 {"billDate", "2026-12-01T00:00:00.000"},
                 {"dueDate", nullptr}};
    json bill = create("/bills", "bill", body);
    EXPECT_EQ(bill["billNumber"], "INV-2026-007");
    EXPECT_FALSE(bill.contains("number"));
    EXPECT_EQ(api.get("/bills").data()["bills"][0]["billNumber"], "INV-2026-007");

    // Bills and estimates share one pool: a taken number is refused and nothing is stored.
    json estimateBody = body;
    // The copy still holds INV-2026-007, which the bill has taken, so the first attempt must
    // clash. It succeeds below once the number is changed.
    estimateBody.erase("billType");
    estimateBody["status"] = "draft";
    auto clash = api.post("/estimates", estimateBody);
    EXPECT_EQ(clash.status, 409);
    EXPECT_EQ(count("/estimates", "estimates"), 0u);

    estimateBody["number"] = "EST-2026-001";
    json estimate = create("/estimates", "estimate", estimateBody);
    EXPECT_EQ(estimate["estimateNumber"], "EST-2026-001");

    // Resaving a bill with its own number is no clash.
    auto resaved = api.put("/bills/" + bill["_id"].get<std::string>(), body);
    EXPECT_EQ(resaved.status, 200) << resaved.raw;

    // Converting makes a numbered bill and marks the estimate; later PUTs keep the link.
    auto converted = api.post("/estimates/" + estimate["_id"].get<std::string>() + "/convert", json::object());
    ASSERT_EQ(converted.status, 201) << converted.raw;
    json newBill = converted.data()["bill"];
    EXPECT_TRUE(newBill["billNumber"].is_string());
    // The new bill gets a number of its own: neither missing nor equal to the one already in use.
    EXPECT_NE(newBill["billNumber"], "INV-2026-007");
    EXPECT_EQ(newBill["customer"], customer["_id"]);
    // Two bills now exist, the one created above and the converted one.
    EXPECT_EQ(count("/bills", "bills"), 2u);
    auto estimates = api.get("/estimates").data()["estimates"];
    EXPECT_EQ(estimates[0]["status"], "converted");
    // The estimate points at its bill by id. This link, and not the status, is what the later
    // steps depend on.
    EXPECT_EQ(estimates[0]["convertedBill"], newBill["_id"]);
    EXPECT_EQ(api.post("/estimates/" + estimate["_id"].get<std::string>() + "/convert", json::object()).status, 409);

    // The body has no convertedBill key. PUT merges, so the missing key leaves the link as it was,
    // even as the status goes from converted back to draft.
    json accepted = estimateBody;
    accepted["status"] = "draft";
    auto put = api.put("/estimates/" + estimate["_id"].get<std::string>(), accepted);
    ASSERT_EQ(put.status, 200);
    EXPECT_EQ(put.data()["estimate"]["convertedBill"], newBill["_id"]);
    // Saved as draft again it keeps its link, and converts no second time.
    auto again = api.post("/estimates/" + estimate["_id"].get<std::string>() + "/convert", json::object());
    // The status is draft again, so a check of the status alone would allow a second bill. The
    // link must be what refuses it, and the count of two shows that nothing was added.
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body["code"], "ALREADY_CONVERTED");
    EXPECT_EQ(count("/bills", "bills"), 2u);
}

TEST_F(Records, PutMergesTopLevelKeysAndNullClears)
{
    json customer = makeCustomer(api, "Ravi");
    json reminder = create("/reminders", "reminder",
                           {{"party", partyRef(customer)},
                            {"amount", 500},
                            {"title", "Payment reminder"},
                            {"message", "Please pay"},
                            {"scheduledAt", "2026-12-20T09:00:00.000"},
                            {"status", "pending"}});
    std::string path = "/reminders/" + reminder["_id"].get<std::string>();
    // Sends one key only; message and amount must survive, as keys left out are kept.
    auto done = api.put(path, {{"status", "cancelled"}});
    ASSERT_EQ(done.status, 200);
    EXPECT_EQ(done.data()["reminder"]["message"], "Please pay");
    EXPECT_EQ(done.data()["reminder"]["amount"], 500);

    // No sentAt is sent along, so the string found below was set by the service when the status
    // became sent.
    api.put(path, {{"status", "sent"}});
    auto sent = api.get("/reminders").data()["reminders"][0];
    EXPECT_TRUE(sent["sentAt"].is_string());
    // A null is different from a key left out: it clears sentAt, while the title, which is not
    // mentioned, stays.
    auto reopened = api.put(path, {{"status", "pending"}, {"sentAt", nullptr}});
    EXPECT_TRUE(reopened.data()["reminder"]["sentAt"].is_null());
    EXPECT_EQ(reopened.data()["reminder"]["title"], "Payment reminder");

    // Keys the service owns are not taken from a body.
    auto owned = api.put(
        path,
        {{"_id", "000000000000000000000000"}, {"createdAt", "1999-01-01T00:00:00Z"}, {"message", "Second notice"}});
    EXPECT_EQ(owned.data()["reminder"]["_id"], reminder["_id"]);
    EXPECT_EQ(owned.data()["reminder"]["createdAt"], reminder["createdAt"]);

    // Nested objects are replaced whole.
    std::string cpath = "/customers/" + customer["_id"].get<std::string>();
    api.put(cpath, {{"address", {{"line1", "12 MG Road"}, {"city", "Pune"}}}});
    // The merge stops at the top level: the second address has no city, and Pune must be gone
    // instead of carried over. The name beside it is untouched.
    auto replaced = api.put(cpath, {{"address", {{"line1", "4 Station Road"}}}});
    EXPECT_EQ(replaced.data()["customer"]["address"], json({{"line1", "4 Station Road"}}));
    EXPECT_EQ(replaced.data()["customer"]["name"], "Ravi");

    // A product form PUT without imageUrl keeps the photo.
    json product = create("/products", "product", {{"name", "Soap"}, {"price", 30}, {"stock", 3}});
    std::string ppath = "/products/" + product["_id"].get<std::string>();
    // The upload is what sets imageUrl. The form saved next does not mention that key, so the
    // merge has to keep it.
    auto photo = api.multipart("PUT", ppath, {{"image", pngBytes(), "soap.png", "image/png"}});
    ASSERT_EQ(photo.status, 200) << photo.raw;
    auto edited = api.put(ppath, {{"name", "Soap bar"}, {"price", 32}, {"stock", 3}});
    EXPECT_TRUE(edited.data()["product"]["imageUrl"].is_string());
    EXPECT_EQ(edited.data()["product"]["name"], "Soap bar");
}

TEST_F(Records, TransactionAttachmentsFollowTheBodyAndUploadsAppend)
{
    json customer = makeCustomer(api, "Ravi");
    json entry = create("/transactions", "transaction", entryBody(customer, "debit", 100));
    std::string path = "/transactions/" + entry["_id"].get<std::string>();
    // A multipart PUT appends its file to the list, unlike a JSON PUT, whose list replaces the
    // stored one.
    auto first = api.multipart("PUT", path, {{"attachment", pngBytes(), "bill.png", "image/png"}});
    ASSERT_EQ(first.status, 200) << first.raw;
    // Also shows that a PDF is accepted next to an image and that the second upload keeps the
    // first.
    auto second = api.multipart("PUT", path, {{"attachment", "%PDF-1.4\n%%EOF\n", "bill.pdf", "application/pdf"}});
    ASSERT_EQ(second.status, 200) << second.raw;
    json attachments = second.data()["transaction"]["attachments"];
    ASSERT_EQ(attachments.size(), 2u);

    // Removing one sends the shorter list.
    json body = entryBody(customer, "debit", 100);
    // Keeps the second file and leaves out the first, so a service that only cut the list short at
    // the end would fail.
    body["attachments"] = json::array({attachments[1]});
    auto shorter = api.put(path, body);
    EXPECT_EQ(shorter.data()["transaction"]["attachments"], json::array({attachments[1]}));
}

TEST_F(Records, DefaulterEvidenceAndOwnerKeysAreNotTakenFromTheBody)
{
    json customer = makeCustomer(api, "Ravi");
    // The last two keys, evidence and reportedBy, try to set what the service fills in itself. The
    // report is still created, with an empty evidence list and another reporter than the one sent.
    json report = create("/defaulters", "defaulter",
                         {{"customer", customer["_id"]},
                          {"dueAmount", 2500},
                          {"daysOverdue", 45},
                          {"severity", "high"},
                          {"status", "active"},
                          {"declaredAt", "2026-12-01T10:00:00.000"},
                          {"notes", "Moved away"},
                          {"evidence", json::array({"forged"})},
                          {"reportedBy", "Someone"}});
    EXPECT_EQ(report["evidence"], json::array());
    EXPECT_EQ(report["reportedBy"], "Asha Kirana");
    std::string path = "/defaulters/" + report["_id"].get<std::string>();

    // Two files travel in one request here, an image and a PDF, and both are stored.
    auto upload = api.multipart(
        "POST", path + "/evidence",
        {{"evidence", pngBytes(), "id.png", "image/png"}, {"evidence", "%PDF-1.7\n", "id.pdf", "application/pdf"}});
    ASSERT_EQ(upload.status, 200) << upload.raw;
    json evidence = api.get("/defaulters").data()["defaulters"][0]["evidence"];
    ASSERT_EQ(evidence.size(), 2u);

    // A stale copy without the new evidence leaves it in place.
    json stale = report;
    stale["status"] = "settled";
    stale["settledAt"] = "2026-12-10T05:00:00.000Z";
    auto put = api.put(path, stale);
    ASSERT_EQ(put.status, 200);
    EXPECT_EQ(put.data()["defaulter"]["evidence"], evidence);
    EXPECT_EQ(put.data()["defaulter"]["settledAt"], "2026-12-10T05:00:00.000Z");

    // Evidence is removed by its position. Taking index 0 moves the second item to the front, so
    // positions remembered from before no longer fit.
    auto removed = api.del(path + "/evidence/0");
    ASSERT_EQ(removed.status, 200);
    EXPECT_EQ(removed.data()["defaulter"]["evidence"], json::array({evidence[1]}));
    // The file goes along with its list entry, and the other file must still be there.
    EXPECT_EQ(api.fetch(evidence[0]).status, 404);
    EXPECT_EQ(api.fetch(evidence[1]).status, 200);
    // One item is left, so index 5 is out of range and answers 404 instead of removing something
    // else.
    EXPECT_EQ(api.del(path + "/evidence/5").status, 404);

    // At most five evidence items.
    std::vector<Part> five(5, Part{"evidence", pngBytes(), "x.png", "image/png"});
    EXPECT_EQ(api.multipart("POST", path + "/evidence", five).status, 400);
    EXPECT_EQ(api.get("/defaulters").data()["defaulters"][0]["evidence"].size(), 1u);
}

TEST_F(Records, EachShopSeesOnlyItsOwnRecords)
{
    json mine = makeCustomer(api, "Ravi");
    create("/transactions", "transaction", entryBody(mine, "debit", 100));
    // A second shop on the same service, so the two are kept apart only by who is signed in.
    Api other = signedIn(service, "9822222222");
    EXPECT_TRUE(other.get("/customers").data()["customers"].empty());
    EXPECT_TRUE(other.get("/transactions").data()["transactions"].empty());

    std::string path = "/customers/" + mine["_id"].get<std::string>();
    // Another shop's record answers 404, as an unknown id does, so the answer does not reveal that
    // it exists.
    EXPECT_EQ(other.put(path, {{"name", "Stolen"}}).status, 404);
    EXPECT_EQ(other.del(path).status, 404);
    // Another shop's party cannot be referenced either.
    EXPECT_EQ(other.post("/transactions", entryBody(mine, "debit", 5)).status, 404);
    // Read again as the owner: neither the rename nor the delete took effect, and the refused
    // entry was not added to this shop's ledger.
    EXPECT_EQ(api.get("/customers").data()["customers"][0]["name"], "Ravi");
    EXPECT_EQ(api.get("/transactions").data()["transactions"].size(), 1u);
    EXPECT_EQ(other.get("/profile").data()["user"]["phone"], "9822222222");
}

TEST_F(Records, BadInputIsRefusedAndChangesNothing)
{
    json customer = makeCustomer(api, "Ravi");
    struct Case {
        std::string path;
        json body;
    };
    json entry = entryBody(customer, "debit", 10);
    // merge_patch goes into nested objects, so a patch of party.partyId changes the id alone and
    // leaves the rest of the party in place. A null in the patch would remove the key.
    auto with = [](json base, const json& patch) {
        base.merge_patch(patch);
        return base;
    };
    // Each body is wrong in one respect: a wrong type, an empty name, a malformed phone or date,
    // an unknown choice, an amount out of range, a party that does not exist or one that is
    // missing. The payments of the first bill are an object where a list is due.
    std::vector<Case> cases = {
        {"/customers", {{"name", 42}}},
        {"/customers", {{"name", ""}}},
        {"/customers", {{"name", "A"}, {"openingBalance", "100"}}},
        {"/customers", {{"name", "A"}, {"phone", "98-765"}}},
        {"/customers", {{"name", "A"}, {"openingBalanceType", "owed"}}},
        {"/transactions", with(entry, {{"lineItems", "rice"}})},
        {"/transactions", with(entry, {{"lineItems", json::array({1, 2})}})},
        {"/transactions", with(entry, {{"type", "gift"}})},
        {"/transactions", with(entry, {{"party", {{"partyId", "0123456789abcdef01234567"}}}})},
        {"/transactions", with(entry, {{"totalAmount", -5}})},
        {"/bills", {{"customer", customer["_id"]}, {"payments", {{"amount", 5}}}}},
        {"/bills", {{"customer", "0123456789abcdef01234567"}}},
        {"/products", {{"name", "Tea"}, {"stock", "many"}}},
        {"/products", {{"name", "Tea"}, {"expiryDate", "31/12/2026"}}},
        {"/payments", {{"party", partyRef(customer)}, {"amount", 0}, {"type", "received"}}},
        {"/payments", {{"party", partyRef(customer)}, {"amount", 10}, {"type", "sideways"}}},
        {"/reminders", {{"party", partyRef(customer)}, {"channel", "pigeon"}}},
        {"/defaulters", {{"customer", customer["_id"]}, {"dueAmount", "lots"}}},
        {"/defaulters", {{"dueAmount", 10}}},
    };
    for (const auto& c : cases) {
        auto r = api.post(c.path, c.body);
        // Any status from 400 to 499 will do, as the cases differ between bad values and unknown
        // ids. A 5xx would mean that the input got past the checks and broke something.
        EXPECT_GE(r.status, 400) << c.path << " " << c.body.dump();
        EXPECT_LT(r.status, 500) << c.path;
        // The default is true, so an answer without the key fails the check instead of passing it.
        EXPECT_EQ(r.body.value("success", true), false);
        EXPECT_FALSE(r.body.value("message", "").empty());
    }
    // The one customer is the valid one made at the start; the five refused ones left nothing.
    EXPECT_EQ(count("/customers", "customers"), 1u);
    for (const auto& [path, key] : std::vector<std::pair<std::string, std::string>>{{"/transactions", "transactions"},
                                                                                    {"/bills", "bills"},
                                                                                    {"/products", "products"},
                                                                                    {"/payments", "payments"},
                                                                                    {"/reminders", "reminders"},
                                                                                    {"/defaulters", "defaulters"}}) {
        EXPECT_EQ(count(path, key), 0u) << path;
    }

    // Not JSON, not an object, an unknown id.
    EXPECT_EQ(api.raw("POST", "/customers", "{name:", "application/json").status, 400);
    EXPECT_EQ(api.raw("POST", "/customers", "[1,2]", "application/json").status, 400);
    auto missing = api.put("/customers/0123456789abcdef01234567", {{"name", "X"}});
    EXPECT_EQ(missing.status, 404);
    // Ids that are not in the service's own form get the same 404 as unknown ones, not a 400.
    for (const char* local : {"100", "bill-101"}) {
        EXPECT_EQ(api.del(std::string("/bills/") + local).status, 404);
    }
    // A failed update leaves the record as it was.
    EXPECT_EQ(api.put("/customers/" + customer["_id"].get<std::string>(), {{"name", nullptr}}).status, 400);
    EXPECT_EQ(api.get("/customers").data()["customers"][0]["name"], "Ravi");
}

TEST_F(Records, CompletedPaymentsOwnOneLinkedLedgerEntry)
{
    json customer = makeCustomer(api, "Ravi");
    json supplier = create("/suppliers", "supplier", {{"name", "Metro"}, {"phone", "9000000009"}});
    // A completed payment brings about a ledger entry. The payment holds that entry's id in
    // "transaction", and the entry for money received is a credit of the same amount.
    json received = create("/payments", "payment",
                           {{"party", partyRef(customer)},
                            {"amount", 300},
                            {"type", "received"},
                            {"paymentMode", "upi"},
                            {"status", "completed"},
                            {"referenceNo", "UTR1"},
                            {"paidAt", "2026-12-05T04:30:00.000Z"},
                            {"upiId", "ravi@upi"}});
    EXPECT_EQ(received["paidAt"], "2026-12-05T04:30:00.000Z");
    ASSERT_TRUE(received["transaction"].is_string());
    auto entries = api.get("/transactions").data()["transactions"];
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["_id"], received["transaction"]);
    EXPECT_EQ(entries[0]["type"], "credit");
    EXPECT_EQ(entries[0]["totalAmount"], 300);
    // The entry is tied to its payment, but no "source" key goes out to the client.
    EXPECT_FALSE(entries[0].contains("source"));

    // Paid to a customer raises the balance; any supplier payment lowers it.
    json paidCustomer =
        create("/payments", "payment",
               {{"party", partyRef(customer)}, {"amount", 20}, {"type", "paid"}, {"status", "completed"}});
    json paidSupplier =
        create("/payments", "payment",
               {{"party", partyRef(supplier, "supplier")}, {"amount", 70}, {"type", "paid"}, {"status", "completed"}});
    // The types are looked up by entry id, so the checks do not depend on the order of the list.
    std::map<std::string, std::string> typeOf;
    json allEntries = api.get("/transactions").data()["transactions"];
    for (const auto& e : allEntries) {
        typeOf[e["_id"].get<std::string>()] = e["type"].get<std::string>();
    }
    EXPECT_EQ(typeOf[paidCustomer["transaction"].get<std::string>()], "debit");
    EXPECT_EQ(typeOf[paidSupplier["transaction"].get<std::string>()], "credit");

    // A scheduled payment has no entry until it is completed.
    json pending = create("/payments", "payment",
                          {{"party", partyRef(customer)},
                           {"amount", 90},
                           {"type", "received"},
                           {"status", "pending"},
                           {"scheduledAt", "2026-12-30T04:30:00.000Z"}});
    EXPECT_TRUE(pending["transaction"].is_null());
    EXPECT_EQ(count("/transactions", "transactions"), 3u);
    std::string ppath = "/payments/" + pending["_id"].get<std::string>();
    // Completing through a PUT must have the same effect as creating a completed payment, so a
    // fourth entry appears.
    ASSERT_EQ(api.put(ppath, {{"status", "completed"}, {"paidAt", "2026-12-06T04:30:00.000Z"}}).status, 200);
    EXPECT_EQ(count("/transactions", "transactions"), 4u);

    // Cancelling or deleting removes the entry.
    ASSERT_EQ(api.patch(ppath + "/cancel").status, 200);
    auto cancelled = api.get("/payments").data()["payments"];
    for (const auto& p : cancelled) {
        if (p["_id"] == pending["_id"]) {
            EXPECT_EQ(p["status"], "cancelled");
            EXPECT_TRUE(p["transaction"].is_null());
        }
    }
    EXPECT_EQ(count("/transactions", "transactions"), 3u);
    // Deleting the payment of 300 takes its entry too and leaves those of 20 and 70.
    ASSERT_EQ(api.del("/payments/" + received["_id"].get<std::string>()).status, 200);
    EXPECT_EQ(count("/transactions", "transactions"), 2u);

    // Each completion left a notice for the shop; money paid out is a general notice, not one of money received.
    std::multiset<std::string> notices;
    // Naming the reply keeps it alive for the whole loop below.
    const Reply noticesReply = api.get("/notifications");
    for (const auto& n : noticesReply.data()["notifications"]) {
        notices.insert(n["type"].get<std::string>() + " | " + n["title"].get<std::string>() + " | " +
                       n["body"].get<std::string>());
    }
    // Five notices for four payments: the one of 90 left one when it was scheduled and another
    // when it was completed. Cancelling it and deleting the payment of 300 took no notice back.
    EXPECT_EQ(notices,
              (std::multiset<std::string>{"payment_received | Payment received | ₹300 received from Ravi.",
                                          "payment_received | Payment received | ₹90 received from Ravi.",
                                          "system | Payment recorded | ₹20 paid to Ravi.",
                                          "system | Payment recorded | ₹70 paid to Metro.",
                                          "payment_due | Payment scheduled | ₹90 with Ravi is scheduled."}));
}

TEST_F(Records, StockChangesAppendMovementsAndBarcodesAreAssignedOnce)
{
    json product = create("/products", "product", {{"name", "Sugar 1kg"}, {"price", 45}, {"stock", 10}});
    std::string path = "/products/" + product["_id"].get<std::string>();
    // The stock starts at 10; adding 5 gives 15 and the sale of 3 below gives 12. The report has
    // to show these steps.
    ASSERT_EQ(api.patch(path + "/stock",
                        {{"quantity", 5}, {"operation", "add"}, {"reason", "purchase"}, {"note", "Weekly order"}})
                  .status,
              200);
    ASSERT_EQ(api.patch(path + "/stock", {{"quantity", 3}, {"operation", "subtract"}, {"reason", "sale"}}).status, 200);
    // The 13 is one more than the 12 in stock, so it would go below zero. The others are a zero, a
    // fraction and an unknown operation; none may change the stock or leave a movement.
    for (const json& bad :
         {json{{"quantity", 0}, {"operation", "add"}}, json{{"quantity", 2.5}, {"operation", "add"}},
          json{{"quantity", 13}, {"operation", "subtract"}}, json{{"quantity", 1}, {"operation", "borrow"}}}) {
        EXPECT_EQ(api.patch(path + "/stock", bad).status, 400) << bad.dump();
    }
    EXPECT_EQ(api.get("/products").data()["products"][0]["stock"], 12);
    auto movements = api.get("/products/stock-report").data()["movements"];
    ASSERT_EQ(movements.size(), 2u);
    // The newest movement comes first: index 0 is the sale from 15 to 12, index 1 the purchase
    // before it.
    EXPECT_EQ(movements[0]["type"], "out");
    EXPECT_EQ(movements[0]["previousStock"], 15);
    EXPECT_EQ(movements[0]["newStock"], 12);
    EXPECT_EQ(movements[1]["note"], "Weekly order");
    EXPECT_EQ(movements[1]["product"], product["_id"]);

    auto first = api.post(path + "/barcode", json::object());
    ASSERT_EQ(first.status, 200);
    std::string code = first.data()["product"]["barcode"];
    EXPECT_EQ(code.size(), 13u);
    // Asking again returns the same code, so labels already printed stay valid.
    EXPECT_EQ(api.post(path + "/barcode", json::object()).data()["product"]["barcode"], code);
    EXPECT_EQ(api.get("/products/lookup/" + code).data()["product"]["_id"], product["_id"]);

    // Another product may not take the same code.
    EXPECT_EQ(api.post("/products", {{"name", "Other"}, {"barcode", code}}).status, 409);

    // The movements belong to the product and are deleted with it.
    ASSERT_EQ(api.del(path).status, 200);
    EXPECT_TRUE(api.get("/products/stock-report").data()["movements"].empty());
}

TEST_F(Records, ReminderSendIsDecidedByThePartysPhone)
{
    json withPhone = makeCustomer(api, "Ravi", "9000000001");
    // Created without a phone, which is all that sets this customer apart when its reminder is
    // sent.
    auto noPhone = create("/customers", "customer", {{"name", "Walk-in"}});
    // The report is here for the side effect of sending: a reminder sent to a customer who is
    // reported also stamps lastReminderAt on the report.
    auto report =
        create("/defaulters", "defaulter", {{"customer", withPhone["_id"]}, {"dueAmount", 100}, {"daysOverdue", 10}});
    json a = create("/reminders", "reminder", {{"party", partyRef(withPhone)}, {"amount", 100}, {"title", "Pay"}});
    json b = create("/reminders", "reminder", {{"party", partyRef(noPhone)}, {"amount", 100}, {"title", "Pay"}});

    auto sent = api.post("/reminders/" + a["_id"].get<std::string>() + "/send");
    ASSERT_EQ(sent.status, 200);
    EXPECT_EQ(sent.data()["sent"], true);
    // Sends once without any body and once with an empty object; both must be accepted and end
    // alike.
    auto failed = api.call("POST", "/reminders/" + b["_id"].get<std::string>() + "/send", nullptr);
    json empty = json::object();
    auto failedAgain = api.call("POST", "/reminders/" + b["_id"].get<std::string>() + "/send", &empty);
    for (const auto& r : {failed, failedAgain}) {
        ASSERT_EQ(r.status, 200);
        // Not being able to send is an outcome and not a failed request: the answer is a 200 with
        // success true, and sent and reason tell what happened.
        EXPECT_EQ(r.body["success"], true);
        EXPECT_EQ(r.data()["sent"], false);
        EXPECT_EQ(r.data()["reason"], "No phone number on file");
    }
    // Keyed by id so that the two reminders can be told apart whatever their order in the list.
    std::map<std::string, json> byId;
    json reminders = api.get("/reminders").data()["reminders"];
    for (const auto& r : reminders) {
        byId[r["_id"].get<std::string>()] = r;
    }
    EXPECT_EQ(byId[a["_id"].get<std::string>()]["status"], "sent");
    EXPECT_TRUE(byId[a["_id"].get<std::string>()]["sentAt"].is_string());
    EXPECT_EQ(byId[b["_id"].get<std::string>()]["status"], "failed");
    EXPECT_TRUE(api.get("/defaulters").data()["defaulters"][0]["lastReminderAt"].is_string());
    EXPECT_EQ(api.post("/reminders/0123456789abcdef01234567/send").status, 404);
}

TEST_F(Records, DeletingAPartyTakesItsLedgerAlong)
{
    json ravi = makeCustomer(api, "Ravi");
    json meena = makeCustomer(api, "Meena", "9000000002");
    create("/transactions", "transaction", entryBody(ravi, "debit", 100));
    create("/transactions", "transaction", entryBody(meena, "debit", 100));
    // The completed payment adds a linked entry, so the first customer has two in the ledger, and
    // both must go.
    create("/payments", "payment",
           {{"party", partyRef(ravi)}, {"amount", 40}, {"type", "received"}, {"status", "completed"}});
    create("/reminders", "reminder", {{"party", partyRef(ravi)}, {"amount", 60}});
    create("/defaulters", "defaulter", {{"customer", ravi["_id"]}, {"dueAmount", 60}, {"daysOverdue", 30}});
    ASSERT_EQ(api.del("/customers/" + ravi["_id"].get<std::string>()).status, 200);
    auto entries = api.get("/transactions").data()["transactions"];
    // Only the other customer's entry is left, so the deletion neither missed the linked entry nor
    // took too much.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["party"]["partyId"], meena["_id"]);
    EXPECT_EQ(count("/payments", "payments"), 0u);
    EXPECT_EQ(count("/reminders", "reminders"), 0u);
    EXPECT_EQ(count("/defaulters", "defaulters"), 0u);

    // Bills keep their party name and stay editable.
    json billBody = {{"customer", meena["_id"]},
                     {"partyName", "Meena"},
                     {"number", "MN-2026-050"},
                     {"lineItems", json::array()},
                     {"totalAmount", 10}};
    json bill = create("/bills", "bill", billBody);
    ASSERT_EQ(api.del("/customers/" + meena["_id"].get<std::string>()).status, 200);
    // The body still names the deleted customer. Saving is allowed because that id is the one the
    // bill already holds.
    billBody["notes"] = "Edited later";
    auto edited = api.put("/bills/" + bill["_id"].get<std::string>(), billBody);
    EXPECT_EQ(edited.status, 200) << edited.raw;
    EXPECT_EQ(edited.data()["bill"]["partyName"], "Meena");
    // A changed id has to name an existing customer, so an unknown one is refused even on a bill
    // whose own customer is gone.
    billBody["customer"] = "0123456789abcdef01234567";
    EXPECT_EQ(api.put("/bills/" + bill["_id"].get<std::string>(), billBody).status, 404);
}

TEST_F(Records, ACompletedPaymentsOwnEntryIsDeletedOnlyWithItsPayment)
{
    json customer = makeCustomer(api, "Ravi");
    // No status is sent, yet the payment has a linked entry at once: one without a status counts
    // as completed.
    json payment =
        create("/payments", "payment", {{"party", partyRef(customer)}, {"amount", 250}, {"type", "received"}});
    const std::string entryPath = "/transactions/" + payment["transaction"].get<std::string>();
    // Deleting the entry alone would leave the payment pointing at nothing, so it is refused with
    // 409 and a message telling the user what to do instead.
    auto alone = api.del(entryPath);
    EXPECT_EQ(alone.status, 409);
    EXPECT_EQ(alone.body["message"], "Delete the payment instead.");
    EXPECT_EQ(count("/transactions", "transactions"), 1u);

    // An entry of its own is deleted as before; the payment takes its entry with it.
    json own = create("/transactions", "transaction", entryBody(customer, "debit", 100));
    EXPECT_EQ(api.del("/transactions/" + own["_id"].get<std::string>()).status, 200);
    EXPECT_EQ(api.del("/payments/" + payment["_id"].get<std::string>()).status, 200);
    EXPECT_EQ(count("/transactions", "transactions"), 0u);
}
