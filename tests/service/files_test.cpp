// Served files live as long as a record names them.
#include "harness.h"
#include "process.h"

using namespace svctest;

namespace {

// Runs the service as a process of its own and checks files from outside, by fetching their
// addresses: 200 while some record names the file, 404 once none does.
class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion, so a service that failed to start ends the setup before signing in on
        // its port.
        ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
        api = signedIn(service.port(), "9811111111");
    }

    // Uploads `part` to `path`; answers the saved record (or the logo answer).
    json upload(const std::string& method, const std::string& path, const std::string& part, const std::string& key)
    {
        // A failed upload is recorded and gives an empty object, so the caller has no file address
        // to go on with. The key picks the part of the answer wanted: a whole record, or for the
        // logo its address.
        auto r = api.multipart(method, path, {{part, pngBytes(), "picture.png", "image/png"}});
        EXPECT_TRUE(r.ok()) << path << " " << r.raw;
        return r.ok() ? r.data()[key] : json::object();
    }
    int served(const std::string& url) { return api.fetch(url).status; }
    // Gives an empty text when the record has no "_id", so a bad answer shows up as a failed
    // request.
    std::string id(const json& record) { return record.value("_id", ""); }

    ServiceProcess service;
    // Port 0 is a placeholder until SetUp knows the real port and replaces the client.
    Api api{0};
};

}  // namespace

// Walks through each kind of record that can hold a file. Every old address is kept in a variable
// before the change, because afterwards no record names it and it could not be looked up.
TEST_F(Files, ReplacedAndDeletedRecordsTakeTheirFilesAlong)
{
    // The shop's logo, replaced.
    std::string firstLogo = upload("POST", "/profile/business/logo", "logo", "logo");
    std::string secondLogo = upload("POST", "/profile/business/logo", "logo", "logo");
    EXPECT_EQ(served(firstLogo), 404);
    EXPECT_EQ(served(secondLogo), 200);

    // A customer's avatar, replaced, then the customer deleted with its ledger entry's attachment.
    json customer = makeCustomer(api, "Ravi");
    std::string firstAvatar = upload("PUT", "/customers/" + id(customer), "avatar", "customer")["avatar"];
    std::string avatar = upload("PUT", "/customers/" + id(customer), "avatar", "customer")["avatar"];
    EXPECT_EQ(served(firstAvatar), 404);
    auto entry = api.post("/transactions", {{"party", partyRef(customer)}, {"type", "debit"}, {"totalAmount", 10}});
    ASSERT_EQ(entry.status, 201) << entry.raw;
    json attached = upload("PUT", "/transactions/" + id(entry.data()["transaction"]), "attachment", "transaction");
    std::string attachment = attached["attachments"][0];
    EXPECT_EQ(served(attachment), 200);
    // Deleting the customer also deletes their ledger entries, so the attachment has to go
    // although nothing addressed its entry directly.
    ASSERT_EQ(api.del("/customers/" + id(customer)).status, 200);
    EXPECT_EQ(served(avatar), 404);
    EXPECT_EQ(served(attachment), 404);

    // An entry deleted on its own.
    json other = makeCustomer(api, "Sunita", "9000000002");
    auto second = api.post("/transactions", {{"party", partyRef(other)}, {"type", "credit"}, {"totalAmount", 5}});
    std::string secondId = id(second.data()["transaction"]);
    std::string kept = upload("PUT", "/transactions/" + secondId, "attachment", "transaction")["attachments"][0];
    ASSERT_EQ(api.del("/transactions/" + secondId).status, 200);
    EXPECT_EQ(served(kept), 404);

    // A product's image, replaced and deleted; a file another record still names stays.
    auto product = api.post("/products", {{"name", "Rice"}, {"price", 50}});
    std::string productId = id(product.data()["product"]);
    std::string firstImage = upload("PUT", "/products/" + productId, "image", "product")["imageUrl"];
    // A second product that names the same file by address, without an upload of its own. The file
    // now has two holders.
    auto copy = api.post("/products", {{"name", "Rice 5 kg"}, {"price", 240}, {"imageUrl", firstImage}});
    ASSERT_EQ(copy.status, 201);
    std::string image = upload("PUT", "/products/" + productId, "image", "product")["imageUrl"];
    // Replacing the first product's image drops one holder, but the copy still names the file.
    // Deleting on replacement without looking for other holders would break the copy's picture.
    EXPECT_EQ(served(firstImage), 200);
    ASSERT_EQ(api.del("/products/" + productId).status, 200);
    EXPECT_EQ(served(image), 404);
    EXPECT_EQ(served(firstImage), 200);
    ASSERT_EQ(api.del("/products/" + id(copy.data()["product"])).status, 200);
    // With the last holder gone, the file goes too.
    EXPECT_EQ(served(firstImage), 404);

    // A defaulter report's evidence, one item removed, then the report deleted.
    auto report = api.post("/defaulters", {{"customer", id(other)}, {"dueAmount", 500}});
    ASSERT_EQ(report.status, 201) << report.raw;
    std::string reportId = id(report.data()["defaulter"]);
    upload("POST", "/defaulters/" + reportId + "/evidence", "evidence", "defaulter");
    // Evidence is appended rather than replaced, so the second answer lists both files in upload
    // order.
    json evidence = upload("POST", "/defaulters/" + reportId + "/evidence", "evidence", "defaulter")["evidence"];
    // Removal is by position. The file at index 0 must go while its neighbour stays served,
    // although that one moves up to index 0 in the record.
    ASSERT_EQ(api.del("/defaulters/" + reportId + "/evidence/0").status, 200);
    EXPECT_EQ(served(evidence[0]), 404);
    EXPECT_EQ(served(evidence[1]), 200);
    ASSERT_EQ(api.del("/defaulters/" + reportId).status, 200);
    EXPECT_EQ(served(evidence[1]), 404);
}

// Checks that the space of replaced files is really reclaimed on disk, which a 404 on the old
// address would not prove.
TEST_F(Files, RepeatedLogoUploadsDoNotGrowTheDataFile)
{
    namespace fs = std::filesystem;
    const std::string logo = pngBytes(1 << 20);
    std::string last;
    for (int i = 0; i < 20; ++i) {
        auto r = api.multipart("POST", "/profile/business/logo", {{"logo", logo, "logo.png", "image/png"}});
        ASSERT_EQ(r.status, 200);
        last = r.data()["logo"];
    }
    // The size limit alone would also pass if content were lost, so the newest logo must still
    // come back byte for byte.
    EXPECT_EQ(api.fetch(last).raw, logo);
    std::uintmax_t bytes = 0;
    // Sums all files in the service's directory, so a write-ahead log that kept growing would
    // count as well.
    for (const auto& file : fs::directory_iterator(service.dir())) {
        bytes += file.file_size();
    }
    // Twenty logos of 1 MB: one kept, and room for the write-ahead log.
    EXPECT_LT(bytes, 10u << 20);
}
