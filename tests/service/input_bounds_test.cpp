// What one request may carry: dates that exist, texts within their lengths, request lines and headers
// within their sizes, encoded slashes kept inside their segment, file names without control characters.
#include "harness.h"

using namespace svctest;
using namespace std::chrono_literals;

namespace {

class InputBounds : public ::testing::Test {
protected:
    RunningService service;
    Api api = signedIn(service, "9811111111");
    json customer = makeCustomer(api, "Ravi");

    Reply entryDated(const std::string& date)
    {
        return api.post(
            "/transactions",
            {{"party", partyRef(customer)}, {"type", "debit"}, {"totalAmount", 10}, {"transactionDate", date}});
    }
};

}  // namespace

TEST_F(InputBounds, ADateOrTimeIsTakenOnlyWhenItExistsAsWritten)
{
    struct Case {
        const char* text;
        bool exists;
    };
    const std::vector<Case> cases = {
        {"2024-02-29", true},
        {"2023-02-29", false},
        {"2024-02-30", false},
        {"2100-02-29", false},
        {"2000-02-29T10:00:00.000", true},
        {"2024-04-31T10:00:00", false},
        {"2024-13-01", false},
        {"2024-00-10", false},
        {"2024-03-01T23:59:59", true},
        {"2024-03-01T24:00:00", false},
        {"2024-03-01T10:60:00", false},
        {"2024-03-01T10:00:60", false},
        {"2024-03-01T10:00:59.999999999Z", true},
        {"2024-03-01T10:00:59.9999999999Z", false},
        {"2024-03-01T10:00:59.Z", false},
        {"2024-03-01T10:00:00+14:00", true},
        {"2024-03-01T10:00:00-1400", true},
        {"2024-03-01T10:00:00+14:01", false},
        {"2024-03-01T10:00:00+99:99", false},
        {"2024-03-01T10:00:00+05:60", false},
        {"2024-03-01T10:00:00Zjunk", false},
        {"2024-3-01", false},
        {"2024-03-01T1:00", false},
    };
    for (const auto& c : cases) {
        auto r = entryDated(c.text);
        EXPECT_EQ(r.status, c.exists ? 201 : 400) << c.text << " " << r.raw;
        if (!c.exists) {
            EXPECT_NE(r.body.value("message", "").find("transactionDate"), std::string::npos) << r.raw;
        }
    }
    // Dates elsewhere in a body and in a query follow the same rule.
    auto line = json::array({{{"name", "Rice"}, {"quantity", 1}, {"rate", 10}, {"amount", 10}}});
    EXPECT_EQ(api.post("/bills",
                       {{"customer", customer["_id"]},
                        {"lineItems", line},
                        {"totalAmount", 10},
                        {"billDate", "2024-02-30T10:00:00.000"}})
                  .status,
              400);
    EXPECT_EQ(api.post("/bills",
                       {{"customer", customer["_id"]},
                        {"lineItems", line},
                        {"totalAmount", 10},
                        {"payments", json::array({{{"amount", 5}, {"date", "2024-06-31"}}})}})
                  .status,
              400);
    const std::string statement = "/customers/" + customer["_id"].get<std::string>() + "/statement";
    EXPECT_EQ(api.get(statement + "?from=2024-02-30T00:00:00").status, 400);
    EXPECT_EQ(api.get(statement + "?from=2024-02-29T00:00:00").status, 200);
    EXPECT_EQ(api.post("/products", {{"name", "Milk"}, {"price", 30}, {"expiryDate", "2025-02-29"}}).status, 400);
    EXPECT_EQ(api.post("/products", {{"name", "Milk"}, {"price", 30}, {"expiryDate", "2028-02-29"}}).status, 201);
}

TEST_F(InputBounds, EachKindOfTextIsRefusedOneOverItsLimitAndTakenAtIt)
{
    // Devanagari letters take three bytes each: the limits count characters.
    auto text = [](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) {
            s += i % 2 ? "a" : "क";
        }
        return s;
    };
    const json party = partyRef(customer);
    struct Case {
        std::string path;
        std::string key;  // the field, set at the top of the body
        std::size_t limit;
        json body;
    };
    const std::vector<Case> cases = {
        {"/customers", "name", 100, {{"phone", "9000000002"}}},
        {"/suppliers", "address", 300, {{"name", "Metro"}, {"phone", "9000000003"}}},
        {"/customers", "email", 254, {{"name", "Asha"}, {"phone", "9000000004"}}},
        {"/customers", "phone", 15, {{"name", "Kiran"}}},
        {"/transactions", "referenceNo", 60, {{"party", party}, {"type", "debit"}, {"totalAmount", 1}}},
        {"/transactions", "remark", 300, {{"party", party}, {"type", "debit"}, {"totalAmount", 1}}},
        {"/transactions", "category", 100, {{"party", party}, {"type", "debit"}, {"totalAmount", 1}}},
        {"/payments", "notes", 1000, {{"party", party}, {"amount", 1}, {"type", "received"}}},
        {"/bills", "termsAndConditions", 2000, {{"customer", customer["_id"]}, {"totalAmount", 0}}},
        {"/reminders", "message", 2000, {{"party", party}, {"title", "Due"}}},
        {"/reminders", "title", 300, {{"party", party}, {"message", "Please pay"}}},
        {"/products", "sku", 64, {{"name", "Soap"}, {"price", 30}}},
        {"/customers", "unknownKey", 2000, {{"name", "Other"}, {"phone", "9000000005"}}},
    };
    for (const auto& c : cases) {
        json over = c.body;
        over[c.key] = c.key == "phone" ? std::string(c.limit + 1, '9') : text(c.limit + 1);
        auto refused = api.post(c.path, over);
        EXPECT_EQ(refused.status, 400) << c.path << " " << c.key << " " << refused.raw.substr(0, 200);
        EXPECT_NE(refused.body.value("message", "").find("\"" + c.key + "\""), std::string::npos) << refused.raw;
        if (c.key == "phone") {
            continue;  // a phone is a 10-digit number by its own rule
        }
        json at = c.body;
        at[c.key] = text(c.limit);
        auto taken = api.post(c.path, at);
        EXPECT_EQ(taken.status, 201) << c.path << " " << c.key << " " << taken.raw.substr(0, 300);
    }
    // Texts inside lists and objects: a bill's line items, the shop's bank details.
    auto line = [&](std::size_t n) {
        return json::array({{{"name", text(n)}, {"quantity", 1}, {"rate", 10}, {"amount", 10}}});
    };
    EXPECT_EQ(api.post("/bills", {{"customer", customer["_id"]}, {"lineItems", line(101)}, {"totalAmount", 10}}).status,
              400);
    EXPECT_EQ(api.post("/bills", {{"customer", customer["_id"]}, {"lineItems", line(100)}, {"totalAmount", 10}}).status,
              201);
    EXPECT_EQ(api.put("/profile/business", {{"bankDetails", {{"bankName", text(101)}}}}).status, 400);
    EXPECT_EQ(api.put("/profile/business", {{"bankDetails", {{"bankName", text(100)}}}}).status, 200);
    EXPECT_EQ(api.put("/profile", {{"name", text(101)}}).status, 400);
    EXPECT_EQ(api.put("/profile", {{"name", text(100)}}).status, 200);
    EXPECT_EQ(api.post("/support", {{"category", "other"}, {"subject", "S"}, {"description", text(1001)}}).status, 400);
    EXPECT_EQ(api.post("/support", {{"category", "other"}, {"subject", "S"}, {"description", text(1000)}}).status, 201);
    auto registered =
        Api(service.port())
            .post("/auth/register", {{"phone", "9822222222"}, {"name", text(101)}, {"businessName", "B"}});
    EXPECT_EQ(registered.status, 400) << registered.raw;
    // A bulk import refuses the one item, not the list.
    auto bulk = api.post(
        "/customers/bulk",
        {{"items", {{{"name", text(101)}, {"phone", "9000000011"}}, {{"name", "Fine"}, {"phone", "9000000012"}}}}});
    ASSERT_EQ(bulk.status, 200) << bulk.raw;
    EXPECT_EQ(bulk.data()["summary"]["invalid"], 1);
    EXPECT_EQ(bulk.data()["summary"]["created"], 1);
}

TEST_F(InputBounds, ARequestLineOrHeadersPastTheirLimitIsAnsweredThenClosed)
{
    std::string answer;
    for (std::size_t size : {20 * 1024, 100 * 1024}) {
        RawConnection line(service.port());
        line.send("GET /api/app/legal/privacy_policy?q=" + std::string(size, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n");
        answer = line.read("}", 5s);
        EXPECT_EQ(statusOf(answer), 414) << size << " " << answer.substr(0, 200);
        EXPECT_TRUE(line.closedWithin(5s));
    }

    // One header line past 8 KB, or all of them past 64 KB.
    for (const std::string& big :
         {"X-Big: " + std::string(20 * 1024, 'a') + "\r\n", "X-Big: " + std::string(100 * 1024, 'a') + "\r\n", [] {
              std::string many;
              for (int i = 0; i < 100; ++i) {
                  many += "X-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
              }
              return many;
          }()}) {
        RawConnection headers(service.port());
        headers.send("GET /api/app/legal/privacy_policy HTTP/1.1\r\nHost: x\r\n" + big + "\r\n");
        answer = headers.read("}", 5s);
        EXPECT_EQ(statusOf(answer), 431) << big.size() << " " << answer.substr(0, 200);
        EXPECT_TRUE(headers.closedWithin(5s));
    }

    // The service goes on answering.
    EXPECT_EQ(api.get("/customers").status, 200);
}

TEST_F(InputBounds, AnEncodedSlashStaysInsideItsSegment)
{
    const std::string id = customer["_id"];
    EXPECT_EQ(api.get("/customers/" + id + "/statement").status, 200);
    for (const char* slash : {"%2F", "%2f"}) {
        auto r = api.get("/customers/" + id + slash + "statement");
        EXPECT_EQ(r.status, 404) << slash << " " << r.raw.substr(0, 200);
        EXPECT_EQ(api.del("/customers/" + id + slash + "x").status, 404);
    }
    EXPECT_EQ(api.get("/customers").data()["customers"].size(), 1u);

    json product = created(api, "/products", "product", {{"name", "Soap"}, {"price", 30}, {"sku", "AB/CD"}});
    auto found = api.get("/products/lookup/AB%2FCD");
    ASSERT_EQ(found.status, 200) << found.raw;
    EXPECT_EQ(found.data()["product"]["_id"], product["_id"]);
    // An escaped 0xFF is not taken for a slash.
    EXPECT_EQ(api.get("/products/lookup/AB%FFCD").status, 404);
}

TEST_F(InputBounds, AFileNameWithControlCharactersIsRefusedByEveryUploadRoute)
{
    auto report = api.post("/defaulters", {{"customer", customer["_id"]}, {"dueAmount", 10}, {"daysOverdue", 3}});
    ASSERT_EQ(report.status, 201) << report.raw;
    const std::string evidence = "/defaulters/" + report.data()["defaulter"]["_id"].get<std::string>() + "/evidence";
    const std::string ticketFields[][2] = {{"category", "other"}, {"subject", "S"}, {"description", "D"}};
    struct Route {
        std::string path;
        std::string part;
        std::string method = "POST";
    };
    const std::vector<Route> routes = {{"/support", "attachments"},
                                       {evidence, "evidence"},
                                       {"/customers/" + customer["_id"].get<std::string>(), "avatar", "PUT"},
                                       {"/profile/business/logo", "logo"}};
    for (const auto& route : routes) {
        for (const char* name : {"a\r\nb.png", "a\nb.png", "a\tb.png", "a\x7f.png"}) {
            std::vector<Part> parts;
            if (route.path == "/support") {
                for (const auto& f : ticketFields) {
                    parts.push_back({f[0], f[1]});
                }
            }
            parts.push_back({route.part, pngBytes(), name, "image/png"});
            auto r = api.multipart(route.method, route.path, parts);
            EXPECT_EQ(r.status, 400) << route.path << " " << r.raw.substr(0, 200);
            EXPECT_EQ(r.body.value("code", ""), "INVALID_FILE_NAME") << route.path << " " << r.raw.substr(0, 200);
        }
    }
    EXPECT_TRUE(api.get("/support").data()["tickets"].empty());
    // A plain name goes through.
    EXPECT_EQ(api.multipart("POST", evidence, {{"evidence", pngBytes(), "photo 1.png", "image/png"}}).status, 200);
}
