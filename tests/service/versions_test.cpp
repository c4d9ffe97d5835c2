// Updates made from a version: the record's "updatedAt" as the client received it.
#include "harness.h"

using namespace svctest;

namespace {

class Versions : public ::testing::Test {
protected:
    RunningService service;
    Api api = signedIn(service, "9811111111");
    json customer = makeCustomer(api, "Ravi Kumar", "9000000011");

    Api from(const json& rec) const { return api.withHeader("If-Match", rec["updatedAt"].get<std::string>()); }
};

}  // namespace

TEST_F(Versions, AnUpdateFromAnOlderVersionIsRefusedAndEachUpdateMakesANewOne)
{
    const json entry = created(api, "/transactions", "transaction",
                               {{"party", partyRef(customer)}, {"type", "debit"}, {"totalAmount", 100}});
    const json product = created(api, "/products", "product", {{"name", "Rice"}, {"price", 50}});
    const json bill = created(api, "/bills", "bill", {{"customer", customer["_id"]}, {"totalAmount", 500}});
    const json payment =
        created(api, "/payments", "payment", {{"party", partyRef(customer)}, {"amount", 40}, {"type", "received"}});
    const json reminder =
        created(api, "/reminders", "reminder",
                {{"party", partyRef(customer)}, {"title", "Pay"}, {"scheduledAt", "2026-12-20T09:00:00.000"}});
    struct Case {
        std::string path;
        std::string key;
        json record;
        json change;
    };
    for (const Case& c : std::vector<Case>{
             {"/customers", "customer", customer, {{"name", "Ravi K"}}},
             {"/transactions", "transaction", entry, {{"remark", "Rice"}}},
             {"/products", "product", product, {{"price", 55}}},
             {"/bills", "bill", bill, {{"notes", "Thanks"}}},
             {"/payments", "payment", payment, {{"notes", "Cash"}}},
             {"/reminders", "reminder", reminder, {{"title", "Please pay"}}},
         }) {
        SCOPED_TRACE(c.path);
        const std::string at = c.path + "/" + c.record["_id"].get<std::string>();
        // Two updates at once from the version both read: the second would overwrite the first.
        Reply first = from(c.record).put(at, c.change);
        ASSERT_EQ(first.status, 200) << first.raw;
        const json saved = first.data()[c.key];
        EXPECT_GT(saved["updatedAt"].get<std::string>(), c.record["updatedAt"].get<std::string>());
        Reply stale = from(c.record).put(at, c.change);
        EXPECT_EQ(stale.status, 412) << stale.raw;
        EXPECT_EQ(stale.body["code"], "VERSION_CHANGED");
        // From the answer's version the next update goes through, at once after the last.
        Reply next = from(saved).put(at, c.change);
        ASSERT_EQ(next.status, 200) << next.raw;
        EXPECT_GT(next.data()[c.key]["updatedAt"].get<std::string>(), saved["updatedAt"].get<std::string>());
        // A caller that sends no version is taken to know what it overwrites.
        EXPECT_EQ(api.put(at, c.change).status, 200);
    }
}

TEST_F(Versions, AKeptAnswerIsGivenBeforeTheVersionIsChecked)
{
    const std::string at = "/customers/" + customer["_id"].get<std::string>();
    Api keyed = from(customer).withHeader("Idempotency-Key", "0123456789abcdef0123456789abcdef");
    Reply first = keyed.put(at, {{"name", "Ravi K"}});
    ASSERT_EQ(first.status, 200) << first.raw;
    // Sent again after a lost answer: its version is now an old one, and its answer is still the first.
    Reply again = keyed.put(at, {{"name", "Ravi K"}});
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.raw, first.raw);
}

TEST_F(Versions, AStockMovementAndACancelCarryNoVersionAndStillMakeANewOne)
{
    const json product = created(api, "/products", "product", {{"name", "Rice"}, {"price", 50}, {"stock", 5}});
    Reply moved = from(product).patch("/products/" + product["_id"].get<std::string>() + "/stock",
                                      {{"quantity", 2}, {"operation", "add"}});
    ASSERT_EQ(moved.status, 200) << moved.raw;
    auto list = api.get("/products?page=1&limit=10");
    EXPECT_GT(list.data()["products"][0]["updatedAt"].get<std::string>(), product["updatedAt"].get<std::string>());
    // The product form opened before the movement is refused rather than putting the old stock back.
    EXPECT_EQ(from(product).put("/products/" + product["_id"].get<std::string>(), {{"stock", 5}}).status, 412);
}
