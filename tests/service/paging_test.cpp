// Lists are paged by key: the same records in the same order as one long page, at any depth, and
// records saved or deleted during a reload are neither repeated nor skipped.
#include "harness.h"
#include "list_routes.h"
#include "seed.h"

using namespace svctest;

namespace {

svc::Options quickCodes()
{
    svc::Options options;
    options.otpIntervalSeconds = 0;
    return options;
}

class Paging : public ::testing::Test {
protected:
    void SetUp() override
    {
        svc::seedDemo(service.service());
        reader = signIn();
        other = signIn();
    }

    // A new session of the demo shop: a second window, or a second device.
    Api signIn()
    {
        Api api(service.port());
        api.post("/auth/send-otp", {{"phone", svc::kDemoPhone}, {"purpose", "login"}});
        auto verify =
            api.post("/auth/verify-otp",
                     {{"phone", svc::kDemoPhone}, {"otp", service.lastCode(svc::kDemoPhone)}, {"platform", "desktop"}});
        EXPECT_EQ(verify.status, 200) << verify.raw;
        api.setToken(verify.body["data"].value("accessToken", ""));
        return api;
    }

    static std::string page(const std::string& path, int number, int limit)
    {
        return path + "?page=" + std::to_string(number) + "&limit=" + std::to_string(limit);
    }

    static std::vector<std::string> ids(const json& items)
    {
        std::vector<std::string> out;
        for (const auto& item : items) {
            out.push_back(item.value("_id", ""));
        }
        return out;
    }

    RunningService service{quickCodes()};
    Api reader{0};
    Api other{0};
};

}  // namespace

TEST_F(Paging, EveryListInPagesIsTheOneLongPageInItsOrderWhicheverWayThePagesAreRead)
{
    for (const auto& [path, key] : kListRoutes) {
        auto whole = reader.get(page(path, 1, 1000));
        ASSERT_EQ(whole.status, 200) << path;
        const json& all = whole.data()[key];
        const int total = static_cast<int>(all.size());
        ASSERT_GE(total, 2) << path;
        const int limit = 2;
        const int pages = (total + limit - 1) / limit;

        // One page after another, as a reload reads them.
        std::vector<Reply> inOrder;
        json joined = json::array();
        for (int n = 1; n <= pages + 1; ++n) {
            inOrder.push_back(reader.get(page(path, n, limit)));
            const Reply& r = inOrder.back();
            ASSERT_EQ(r.status, 200) << path << " page " << n;
            const json expected = {
                {"page", n}, {"limit", limit}, {"total", total}, {"pages", pages}, {"totalPages", pages}};
            EXPECT_EQ(r.data()["pagination"], expected) << path;
            EXPECT_EQ(r.body["pagination"], expected) << path;
            for (const auto& item : r.data()[key]) {
                joined.push_back(item);
            }
        }
        EXPECT_EQ(joined, all) << path;
        EXPECT_TRUE(inOrder.back().data()[key].empty()) << path;

        // Another session reads them last to first: each page by its rank, the same bytes.
        for (int n = pages + 1; n >= 1; --n) {
            EXPECT_EQ(other.get(page(path, n, limit)).raw, inOrder[static_cast<std::size_t>(n - 1)].raw)
                << path << " page " << n;
        }
    }
}

TEST_F(Paging, RecordsSavedOrDeletedBetweenTwoPagesOfAReloadAreNeitherRepeatedNorSkipped)
{
    const auto all = ids(reader.get(page("/customers", 1, 1000)).data()["customers"]);
    ASSERT_EQ(all.size(), 9u);
    auto first = reader.get(page("/customers", 1, 3));
    EXPECT_EQ(ids(first.data()["customers"]), std::vector<std::string>(all.begin(), all.begin() + 3));
    EXPECT_EQ(ids(other.get(page("/customers", 2, 3)).data()["customers"]),
              std::vector<std::string>(all.begin() + 3, all.begin() + 6));

    // Meanwhile another device adds two customers and deletes three that the reload has not reached.
    makeCustomer(other, "Late customer", "9000000101");
    makeCustomer(other, "Later customer", "9000000102");
    ASSERT_EQ(other.del("/customers/" + all[4]).status, 200);
    ASSERT_EQ(other.del("/customers/" + all[7]).status, 200);
    ASSERT_EQ(other.del("/customers/" + all[8]).status, 200);

    auto second = reader.get(page("/customers", 2, 3));
    EXPECT_EQ(ids(second.data()["customers"]), (std::vector<std::string>{all[3], all[5], all[6]}));
    // A page asked for again (its answer was lost) is the same page.
    EXPECT_EQ(reader.get(page("/customers", 2, 3)).raw, second.raw);
    EXPECT_TRUE(reader.get(page("/customers", 3, 3)).data()["customers"].empty());
    // A page asked for by its number alone counts the records there are now.
    EXPECT_EQ(ids(other.get(page("/customers", 4, 2)).data()["customers"]), (std::vector<std::string>{all[5], all[6]}));
    EXPECT_EQ(ids(other.get(page("/customers", 2, 2)).data()["customers"]), (std::vector<std::string>{all[0], all[1]}));
    // The next reload starts from the newest.
    auto again = ids(reader.get(page("/customers", 1, 3)).data()["customers"]);
    EXPECT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2], all[0]);
}
