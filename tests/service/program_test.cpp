#include "harness.h"
#include "list_routes.h"
#include "process.h"
#include "raw_connection.h"
#include "seed.h"

#include <csignal>
#include <fstream>
#include <future>
#include <tuple>

using namespace svctest;

TEST(ServiceProgram, PrintsItsPortFirstAndStopsCleanlyOnSignals)
{
    for (int signal : {SIGTERM, SIGINT}) {
        ServiceProcess program;
        // A request may take an hour to arrive: a stop that waited for its clients would not end
        // within stop()'s wait.
        ASSERT_TRUE(program.start({"--request-seconds", "3600"}));
        ASSERT_FALSE(program.out().empty());
        EXPECT_TRUE(std::regex_search(program.out()[0],
                                      std::regex("^Mintora service listening on http://127\\.0\\.0\\.1:[0-9]+$")))
            << program.out()[0];
        int port = program.port();
        Api api(port);
        EXPECT_EQ(api.get("/legal/terms_of_service").status, 200);
        // An open event stream does not hold the stop up.
        api.post("/auth/register", {{"phone", "9811111111"}, {"name", "A"}, {"businessName", "B"}});
        ASSERT_TRUE(program.waitForText("One-time code for 9811111111: "));
        json tokens =
            api.post("/auth/verify-otp",
                     {{"phone", "9811111111"}, {"otp", program.lastCode("9811111111")}, {"purpose", "verify_phone"}})
                .data();
        std::promise<int> streamAnswered;
        std::thread listener([&] {
            httplib::Client client("127.0.0.1", port);
            bool told = false;
            client.Get(
                "/api/app/notifications/stream", {{"Authorization", "Bearer " + tokens.value("accessToken", "")}},
                [&](const httplib::Response& response) {
                    streamAnswered.set_value(response.status);
                    told = true;
                    return true;
                },
                [](const char*, std::size_t) { return true; });
            if (!told)
                streamAnswered.set_value(0);
        });
        EXPECT_EQ(streamAnswered.get_future().get(), 200) << "the stream is open before the stop";
        // Nor does an idle connection kept alive by its client (as the application's client keeps them).
        httplib::Client idle("127.0.0.1", port);
        idle.set_keep_alive(true);
        auto answered = idle.Get("/api/app/legal/terms_of_service");
        ASSERT_TRUE(answered && answered->status == 200);
        // Nor does a client that stalls in the middle of its next request (the stall is the stimulus).
        RawConnection slow(port);
        EXPECT_TRUE(slow.send("GET /api/app/legal/terms_of_service HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        EXPECT_NE(slow.read("\r\n\r\n", std::chrono::seconds(30)).find(" 200 "), std::string::npos);
        EXPECT_TRUE(slow.send("GET /api/app/legal/terms_of_service HTTP/1.1\r\n"));
        // stop() waits five seconds, as tools/run does, and answers -1 past them: held by any of
        // these clients, the service would still be waiting for the hour-long request.
        EXPECT_EQ(program.stop(signal), 0) << "signal " << signal;
        listener.join();
        EXPECT_TRUE(std::filesystem::exists(program.dataPath()));
    }
}

TEST(ServiceProgram, RefusesUnknownOptions)
{
    ServiceProcess program;
    EXPECT_FALSE(program.start({"--prot", "1"}));
    EXPECT_EQ(program.waitForExit(), 2);
}

TEST(ServiceSeed, DemoShopsHoldEveryKindOfRecord)
{
    RunningService service;
    svc::seedDemo(service.service());
    svc::seedDemo(service.service());  // a second run adds nothing

    Api api(service.port());
    ASSERT_EQ(api.post("/auth/send-otp", {{"phone", svc::kDemoPhone}, {"purpose", "login"}}).status, 200);
    auto verify = api.post("/auth/verify-otp",
                           {{"phone", svc::kDemoPhone},
                            {"otp", service.lastCode(svc::kDemoPhone)},
                            {"purpose", "login"},
                            {"platform", "desktop"},
                            {"deviceName", "Mintora panel"}});
    ASSERT_EQ(verify.status, 200);
    api.setToken(verify.data()["accessToken"]);
    for (const auto& [path, key] : kListRoutes) {
        auto r = api.get(path);
        ASSERT_EQ(r.status, 200) << path;
        EXPECT_GE(r.data()[key].size(), 2u) << path;
    }
    EXPECT_EQ(api.get("/customers").data()["customers"].size(), 9u);
    // What has happened is dated up to now: an entry dated ahead could not even be edited.
    // The seed may date a record within the current second, so the clock is read to the second.
    const std::int64_t now = svc::nowSeconds();
    for (const auto& [path, key, date] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"/transactions", "transactions", "transactionDate"},
             {"/bills", "bills", "billDate"},
             {"/estimates", "estimates", "estimateDate"}}) {
        const json records = api.get(path + "?limit=1000").data()[key];
        for (const auto& record : records) {
            auto at = svc::parseIsoMillis(record.value(date, ""));
            ASSERT_TRUE(at) << path << " " << record.dump();
            EXPECT_LE(*at / 1000, now) << path << " " << record[date];
        }
    }
    json business = api.get("/profile").data()["business"];
    EXPECT_EQ(business["address"]["state"], "Maharashtra");
    EXPECT_EQ(business["gst"]["enabled"], true);
    json estimates = api.get("/estimates").data()["estimates"];
    bool converted = false;
    for (const auto& e : estimates) {
        converted = converted || (e["status"] == "converted" && e["convertedBill"].is_string());
    }
    EXPECT_TRUE(converted);
    json categories = api.get("/products/categories").data()["categories"];
    EXPECT_FALSE(categories[0]["nameHi"].get<std::string>().empty());
    EXPECT_FALSE(categories[0]["nameMr"].get<std::string>().empty());
    // The seeding session is gone; only this sign-in is listed.
    EXPECT_EQ(api.get("/auth/sessions").data().size(), 1u);

    // The second shop holds the active report on the known phone.
    Api second(service.port());
    second.post("/auth/send-otp", {{"phone", svc::kSecondShopPhone}, {"purpose", "login"}});
    auto v2 = second.post("/auth/verify-otp",
                          {{"phone", svc::kSecondShopPhone}, {"otp", service.lastCode(svc::kSecondShopPhone)}});
    ASSERT_EQ(v2.status, 200);
    second.setToken(v2.data()["accessToken"]);
    json reports = second.get("/defaulters").data()["defaulters"];
    json customers = second.get("/customers").data()["customers"];
    bool found = false;
    for (const auto& r : reports) {
        for (const auto& c : customers) {
            found =
                found || (r["customer"] == c["_id"] && c["phone"] == svc::kRegistryPhone && r["status"] == "active");
        }
    }
    EXPECT_TRUE(found);
}

TEST(ServiceSeed, LargeShopHoldsTenEntriesPerCustomer)
{
    RunningService service;
    svc::seedLarge(service.service(), 50);
    Api api(service.port());
    api.post("/auth/send-otp", {{"phone", svc::kLargeShopPhone}, {"purpose", "login"}});
    auto verify = api.post("/auth/verify-otp",
                           {{"phone", svc::kLargeShopPhone}, {"otp", service.lastCode(svc::kLargeShopPhone)}});
    ASSERT_EQ(verify.status, 200);
    api.setToken(verify.data()["accessToken"]);
    EXPECT_EQ(api.get("/customers?page=1&limit=100").data()["pagination"]["total"], 50);
    auto entries = api.get("/transactions?page=1&limit=100");
    EXPECT_EQ(entries.data()["pagination"]["total"], 505);
    EXPECT_EQ(entries.data()["pagination"]["pages"], 6);
    EXPECT_EQ(api.get("/bills").data()["bills"].size(), 5u);
    json payments = api.get("/payments").data()["payments"];
    ASSERT_EQ(payments.size(), 5u);
    std::set<std::string> entryIds;
    for (int page = 1; page <= 6; ++page) {
        json list = api.get("/transactions?page=" + std::to_string(page) + "&limit=100").data()["transactions"];
        for (const auto& e : list) {
            entryIds.insert(e["_id"].get<std::string>());
        }
    }
    EXPECT_EQ(entryIds.size(), 505u);
    for (const auto& p : payments) {
        EXPECT_TRUE(entryIds.count(p["transaction"].get<std::string>()));
    }
}

TEST(ServiceProgram, ASecondServiceOnAPortInUseIsRefused)
{
    ServiceProcess first;
    ASSERT_TRUE(first.start());
    ServiceProcess second;
    EXPECT_FALSE(second.start({"--port", std::to_string(first.port())}));
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_TRUE(second.waitForText("port " + std::to_string(first.port()) + " is in use"));
    // Every request still reaches the first one's data.
    Api api(first.port());
    api.post("/auth/register", {{"phone", "9811111111"}, {"name", "A"}, {"businessName", "B"}});
    EXPECT_TRUE(first.waitForText("One-time code for 9811111111: "));
}

TEST(ServiceProgram, ADataFileThatCannotBeWrittenIsRefusedAtStart)
{
    ServiceProcess program;
    ASSERT_TRUE(program.start());
    ASSERT_EQ(program.stop(), 0);
    // A write version above 2 in the header makes SQLite open the file read-only, for root too
    // (which file modes do not stop).
    {
        std::fstream file(program.dataPath(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(18);
        file.put('\x03');
    }
    EXPECT_FALSE(program.start());
    EXPECT_EQ(program.waitForExit(), 1);
    EXPECT_TRUE(program.waitForText("cannot write the data file " + program.dataPath()));
    for (const auto& line : program.out()) {
        EXPECT_EQ(line.find("listening"), std::string::npos) << line;
    }
}

TEST(ServiceProgram, TheDataFilesAreReadableByTheirOwnerOnly)
{
    namespace fs = std::filesystem;
    ServiceProcess program;
    ASSERT_TRUE(program.start());
    Api api(program.port());
    api.post("/auth/register", {{"phone", "9811111111"}, {"name", "A"}, {"businessName", "B"}});
    for (const char* suffix : {"", "-wal", "-shm"}) {
        auto file = program.dataPath() + suffix;
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << file;
    }
    // A data file left readable by an older version is narrowed at the next start.
    ASSERT_EQ(program.stop(), 0);
    fs::permissions(program.dataPath(), fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    ASSERT_TRUE(program.start());
    EXPECT_EQ(fs::status(program.dataPath()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ServiceProgram, ControlCharactersInWhatItPrintsAreEscaped)
{
    ServiceProcess program;
    ASSERT_TRUE(program.start());
    Api api(program.port());
    struct Case {
        std::string encoded;  // in the request's path
        std::string printed;  // how the console shows it
    };
    for (const auto& c : std::vector<Case>{{"%0a", "\\x0a"},
                                           {"%0d", "\\x0d"},
                                           {"%1b%5b2J", "\\x1b[2J"},
                                           {"%7f", "\\x7f"},
                                           {"%c2%9b", "\\xc2\\x9b"},
                                           {"%5c", "\\x5c"}}) {
        api.get("/x" + c.encoded + "One-time%20code%20for%209811111111:%20111111");
        EXPECT_TRUE(program.waitForText("/api/app/x" + c.printed + "One-time code for 9811111111: 111111"))
            << c.encoded;
    }
    for (const auto& lines : {program.out(), program.err()}) {
        for (const auto& line : lines) {
            EXPECT_EQ(line.rfind("One-time code for", 0), std::string::npos) << line;
            EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](unsigned char ch) {
                return ch < 0x20 || ch == 0x7F;
            })) << line;
        }
    }
}

TEST(ServiceProgram, TheDemoShopsNumberComesLastAfterAQuietSeeding)
{
    ServiceProcess program;
    ASSERT_TRUE(program.start({"--seed-demo"}));
    // The block is printed whole once its closing rule has come.
    ASSERT_TRUE(program.waitForOut([](const std::vector<std::string>& lines) {
        return lines.size() >= 2 && lines[lines.size() - 2].find("when the program asks for it.") != std::string::npos;
    }));
    // A person's request is served after it; nothing the seeding prints comes later.
    Api(program.port()).get("/legal/privacy_policy");
    EXPECT_TRUE(program.waitForText("GET /api/app/legal/privacy_policy 200"));
    auto out = program.out();
    ASSERT_GE(out.size(), 5u);
    EXPECT_NE(out[0].find("listening on http://127.0.0.1:"), std::string::npos);
    // One block, set apart, at the very end: the number and where the codes appear.
    auto demo = std::find(out.begin(), out.end(), std::string("Demo shop: sign in with ") + svc::kDemoPhone);
    ASSERT_NE(demo, out.end());
    EXPECT_TRUE(std::all_of(out.begin() + 1, demo - 1, [](const std::string& line) { return line.empty(); }));
    EXPECT_EQ(demo[-1], std::string(72, '='));
    EXPECT_NE(demo[1].find("One-time code for <phone>: <code>"), std::string::npos) << demo[1];
    EXPECT_NE(demo[1].find("this console"), std::string::npos) << demo[1];
    EXPECT_EQ(out.back(), std::string(72, '='));
    EXPECT_EQ(out.end() - demo, 4);
    // Seeding printed no request lines; the person's request still does (the only one).
    int requestLines = 0;
    for (const auto& line : program.err()) {
        requestLines += line.find("/api/app/") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(requestLines, 1);
}
