// What one request may cost others: a long or held PDF render, a statement of a party stored with a
// long name, a stop while rendering, code requests for numbers without an account.
#include "harness.h"
#include "pdf_tools.h"
#include "process.h"

#include <future>
#include <vector>

using namespace svctest;
using namespace std::chrono_literals;

namespace {

const std::string kHeld = "Held Render Party";

// A customer with one entry; answers the entry's PDF path.
std::string entryPdfPath(Api& api, const std::string& name, const std::string& phone)
{
    json customer = makeCustomer(api, name, phone);
    json entry = created(api, "/transactions", "transaction",
                         {{"party", partyRef(customer)},
                          {"type", "debit"},
                          {"totalAmount", 250},
                          {"transactionDate", "2026-03-01T10:00:00.000"},
                          {"remark", "Rice"}});
    return "/transactions/" + entry["_id"].get<std::string>() + "/pdf";
}

}  // namespace

TEST(RequestCost, AnotherShopsPdfIsMadeWhileARenderIsHeldAndAGoneClientsRenderIsGivenUp)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode, "--hold-render", kHeld}));
    Api shopA = signedIn(service.port(), "9811111111");
    Api shopB = signedIn(service.port(), "9822222222");
    const std::string held = entryPdfPath(shopA, kHeld, "9000000001");
    const std::string other = entryPdfPath(shopB, "Ravi", "9000000002");

    RawConnection waiting(service.port());
    ASSERT_TRUE(waiting.send(getRequest(held, shopA.accessToken())));
    ASSERT_TRUE(service.waitForText("render is held", 30s));
    for (int i = 0; i < 3; ++i) {
        auto pdf = shopB.get(other);
        ASSERT_EQ(pdf.status, 200) << pdf.raw.substr(0, 200);
        EXPECT_NE(pdfText(pdf.raw).find("Ravi"), std::string::npos);
    }
    // Shop A's client goes: its render ends unanswered instead of running on for nobody.
    waiting.close();
    EXPECT_TRUE(service.waitForText("GET /api/app" + held + " 503", 30s));
    EXPECT_EQ(shopB.get(other).status, 200);
}

TEST(RequestCost, AShopPastItsBoundInFlightIsAnswered429WhileAnotherShopIsServed)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode, "--hold-render", kHeld, "--shop-in-flight", "4"}));
    Api shopA = signedIn(service.port(), "9811111111");
    Api shopB = signedIn(service.port(), "9822222222");
    const std::string held = entryPdfPath(shopA, kHeld, "9000000001");
    const std::string other = entryPdfPath(shopB, "Ravi", "9000000002");

    // Four of shop A's renders held: its bound.
    std::vector<RawConnection> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.emplace_back(service.port());
        ASSERT_TRUE(waiting.back().send(getRequest(held, shopA.accessToken())));
    }
    ASSERT_TRUE(service.waitForTimes("render is held", 4, 30s));
    auto refused = shopA.get("/customers");
    EXPECT_EQ(refused.status, 429) << refused.raw;
    EXPECT_EQ(refused.body.value("code", ""), "SHOP_BUSY");
    // Another shop is served as ever, its PDF too.
    EXPECT_EQ(shopB.get("/profile").status, 200);
    auto pdf = shopB.get(other);
    EXPECT_EQ(pdf.status, 200) << pdf.raw.substr(0, 200);
    // One of shop A's requests ends: it has room again. Its log line is written just before its
    // count ends, so a request sent at once may still find the shop at its bound.
    waiting.front().close();
    EXPECT_TRUE(service.waitForText("GET /api/app" + held + " 503", 30s));
    int status = 429;
    for (int tries = 0; tries < 100 && status == 429; ++tries) {
        status = shopA.get("/customers").status;
    }
    EXPECT_EQ(status, 200);
}

TEST(RequestCost, AStopDuringAHeldRenderEndsTheServiceCleanlyWithItsDataKept)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode, "--hold-render", kHeld}));
    Api api = signedIn(service.port(), "9811111111");
    const std::string held = entryPdfPath(api, kHeld, "9000000001");
    RawConnection waiting(service.port());
    ASSERT_TRUE(waiting.send(getRequest(held, api.accessToken())));
    ASSERT_TRUE(service.waitForText("render is held", 30s));

    EXPECT_EQ(service.stop(SIGTERM), 0);
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    Api again(service.port(), api.accessToken());
    auto customers = again.get("/customers");
    ASSERT_EQ(customers.status, 200) << customers.raw;
    ASSERT_EQ(customers.data()["customers"].size(), 1u);
    EXPECT_EQ(customers.data()["customers"][0]["name"], kHeld);
    EXPECT_EQ(again.get("/transactions").data()["transactions"].size(), 1u);
}

TEST(RequestCost, ARecordStoredWithALongerNameIsStillServedPrintedAndStated)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    Api api = signedIn(service.port(), "9811111111");
    json customer = makeCustomer(api, "Ravi", "9000000001");
    const std::string id = customer["_id"];
    const std::string pdf = entryPdfPath(api, "Asha", "9000000002");
    json entry = created(api, "/transactions", "transaction",
                         {{"party", partyRef(customer)},
                          {"type", "debit"},
                          {"totalAmount", 100},
                          {"transactionDate", "2026-03-02T10:00:00.000"},
                          {"remark", "Oil"}});
    const std::string entryPdf = "/transactions/" + entry["_id"].get<std::string>() + "/pdf";
    ASSERT_EQ(service.stop(), 0);

    // Written straight into the data file, as a service without limits stored it.
    const std::string longName = std::string(20000, 'R') + " Kumar";
    {
        svc::Db db(service.dataPath());
        db.run("UPDATE records SET body = json_set(body, '$.name', ?) WHERE id = ?", {longName, id});
    }
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    Api again(service.port(), api.accessToken());
    auto list = again.get("/customers");
    ASSERT_EQ(list.status, 200);
    bool served = false;
    for (const auto& c : list.data()["customers"]) {
        served = served || c["name"] == longName;
    }
    EXPECT_TRUE(served);

    // Its PDF is printed with the name cut, its statement carries the whole name.
    auto printed = again.get(entryPdf);
    ASSERT_EQ(printed.status, 200) << printed.raw.substr(0, 200);
    EXPECT_NE(pdfText(printed.raw).find(std::string(100, 'R')), std::string::npos);
    auto stated = again.get("/customers/" + id + "/statement");
    ASSERT_EQ(stated.status, 200) << stated.raw.substr(0, 200);
    EXPECT_NE(stated.raw.find("\"" + longName + "\",\"Oil\""), std::string::npos);
    EXPECT_EQ(again.get(pdf).status, 200);

    // An update that leaves the name as it is is taken; another long name is not.
    json changed = {{"name", longName}, {"phone", "9000000001"}, {"notes", "Regular"}};
    auto kept = again.put("/customers/" + id, changed);
    EXPECT_EQ(kept.status, 200) << kept.raw.substr(0, 200);
    changed["name"] = longName + "!";
    EXPECT_EQ(again.put("/customers/" + id, changed).status, 400);
}

TEST(RequestCost, CodeRequestsForNumbersWithoutAnAccountArePacedToo)
{
    RunningService service;
    Api api(service.port());
    const json unknown = {{"phone", "9833333333"}, {"purpose", "login"}};
    EXPECT_EQ(api.post("/auth/send-otp", unknown).status, 404);
    auto again = api.post("/auth/send-otp", unknown);
    EXPECT_EQ(again.status, 429) << again.raw;
    EXPECT_EQ(again.body.value("code", ""), "OTP_TOO_SOON");
    // Another number is not held up, and the paced number may still register and get its code.
    EXPECT_EQ(api.post("/auth/send-otp", {{"phone", "9844444444"}, {"purpose", "login"}}).status, 404);
    EXPECT_EQ(api.post("/auth/register", {{"phone", "9833333333"}, {"name", "A"}, {"businessName", "B"}}).status, 200);
    EXPECT_FALSE(service.lastCode("9833333333").empty());
}
