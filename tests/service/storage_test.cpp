// The service program and its data file: a full disk, a record that cannot be read.
#include "db.h"
#include "harness.h"
#include "process.h"

#include <fstream>

using namespace svctest;

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ServiceStorage, WithTheDiskFullReadsAnswerAndWritesSaySoWithoutWritingAnything)
{
    ServiceProcess service;
    // A data file of at most 80 pages of 4 KB stands for a full disk.
    ASSERT_TRUE(service.start({"--test-otp", kTestCode, "--max-db-pages", "80"}));
    Api api = signedIn(service.port(), "9811111111");
    Reply refused;
    int saved = 0;
    for (int i = 0; i < 200; ++i) {
        // About 20 KB a customer, every text within its limit.
        json customer = {{"name", "Customer " + std::to_string(i)}, {"notes", std::string(1000, 'n')}};
        for (int k = 0; k < 10; ++k) {
            customer["extra" + std::to_string(k)] = std::string(1900, 'x');
        }
        refused = api.post("/customers", customer);
        if (refused.status != 201) {
            break;
        }
        ++saved;
    }
    ASSERT_GT(saved, 0);
    EXPECT_EQ(refused.status, 507) << refused.raw;
    EXPECT_EQ(refused.body.value("success", true), false);
    EXPECT_NE(refused.body.value("message", "").find("cannot store data"), std::string::npos) << refused.raw;
    EXPECT_TRUE(service.waitForText("cannot store data"));

    // Reads answer and write nothing at all, so a disk with no byte left serves them too.
    const std::string data = fileBytes(service.dataPath());
    const std::string wal = fileBytes(service.dataPath() + "-wal");
    auto customers = api.get("/customers?page=1&limit=100");
    ASSERT_EQ(customers.status, 200) << customers.raw;
    EXPECT_EQ(customers.data()["customers"].size(), static_cast<std::size_t>(saved));
    for (const char* path : {"/profile", "/auth/sessions", "/notifications", "/products/categories", "/faq"}) {
        EXPECT_EQ(api.get(path).status, 200) << path;
    }
    EXPECT_TRUE(fileBytes(service.dataPath()) == data);
    EXPECT_TRUE(fileBytes(service.dataPath() + "-wal") == wal);
}

// An older data file or a damaged row: the record is left out when the derived tables are built
// again at start, said once with its id, and the service starts and serves the shop's other data.
TEST(ServiceStorage, ARecordThatCannotBeReadIsSkippedWhenTheDerivedTablesAreRebuilt)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    Api api = signedIn(service.port(), "9811111111");
    const json ravi = makeCustomer(api, "Ravi", "9000000001");
    const json meena = makeCustomer(api, "Meena", "9000000002");
    const json damaged = created(api, "/transactions", "transaction",
                                 {{"party", partyRef(ravi)}, {"type", "debit"}, {"totalAmount", 300}});
    created(api, "/transactions", "transaction", {{"party", partyRef(meena)}, {"type", "debit"}, {"totalAmount", 70}});
    const auto owed = [](Api& client) { return client.get("/dashboard").data()["summary"]["youWillGet"]["amount"]; };
    ASSERT_EQ(owed(api), 370);
    ASSERT_EQ(service.stop(), 0);
    {
        svc::Db db(service.dataPath());
        db.run("UPDATE records SET body = ? WHERE id = ?",
               {std::string(R"({"party": tr)"), damaged["_id"].get<std::string>()});
        db.run("UPDATE records SET body = ? WHERE id = ?", {std::string("[1, 2]"), ravi["_id"].get<std::string>()});
        db.exec("DELETE FROM meta WHERE key = 'derived_version'");
    }

    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    for (const json& record : {damaged, ravi}) {
        std::size_t said = 0;
        for (const std::string& line : service.err()) {
            said += line.find("record " + record["_id"].get<std::string>() + " cannot be read") != std::string::npos;
        }
        EXPECT_EQ(said, 1u) << record["_id"];
    }
    Api again(service.port(), api.accessToken());
    // Meena's entry still counts; the damaged entry, and the party that cannot be read, do not.
    EXPECT_EQ(owed(again), 70);
    EXPECT_EQ(again.get("/customers?page=1&limit=100").status, 200);
    EXPECT_EQ(again.get("/search?q=Meena").status, 200);
}
