// What one shop's costly work costs another, on the service program:
//  - render fairness: one shop asks many times at once for a bill over the PDF's line bound (each
//    refused) while another shop asks for its one-line PDF: the other's median and worst wait,
//    against its time alone;
//  - the rebuild of the derived tables at start for one party of N entries (an older data file):
//    the time from start to the listening line, for each N.
//   mintora_bench_service_shares [--part render|rebuild|all] [--lines N] [--at-once N]
//                                [--entries N,N,...] [--give-up S]
#include "bench_client.h"
#include "process.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const std::string kCode = "123456";

using bench::millisSince;
using bench::post;
using bench::Shop;

// Milliseconds one GET takes, and its status.
std::pair<double, int> timedGet(httplib::Client& client, const Shop& shop, const std::string& path)
{
    auto start = Clock::now();
    auto r = client.Get(("/api/app" + path).c_str(), shop.headers());
    return {millisSince(start), r ? r->status : 0};
}

int renderFairness(int lines, int atOnce)
{
    svctest::ServiceProcess service;
    const std::vector<Shop> shops = bench::startWithShops(service, kCode, 2);
    if (shops.empty()) {
        return 1;
    }
    const int port = service.port();
    const Shop& a = shops[0];
    const Shop& b = shops[1];
    bench::json customer = post(port, a, "/customers", {{"name", "Ravi"}, {"phone", "9000000001"}})["customer"];
    bench::json items = bench::json::array();
    for (int i = 0; i < lines; ++i) {
        items.push_back({{"name", "Basmati rice 5 kg bag"}, {"quantity", 1}, {"rate", 10}, {"gstRate", 0},
                         {"amount", 10}});
    }
    bench::json bill = post(port, a, "/bills",
                            {{"customer", customer["_id"]}, {"status", "sent"}, {"lineItems", items},
                             {"subtotal", 10 * lines}, {"totalAmount", 10 * lines}})["bill"];
    const std::string longPdf = "/bills/" + bill["_id"].get<std::string>() + "/pdf";
    bench::json other = post(port, b, "/customers", {{"name", "Asha"}, {"phone", "9000000002"}})["customer"];
    bench::json entry = post(port, b, "/transactions",
                             {{"party", {{"partyId", other["_id"]}, {"partyType", "customer"}}},
                              {"type", "debit"}, {"totalAmount", 250}, {"remark", "Rice"}})["transaction"];
    const std::string otherPdf = "/transactions/" + entry["_id"].get<std::string>() + "/pdf";

    httplib::Client bClient("127.0.0.1", port);
    bClient.set_read_timeout(300, 0);
    bClient.set_keep_alive(true);
    std::vector<double> alone;
    for (int i = 0; i < 20; ++i) {
        alone.push_back(timedGet(bClient, b, otherPdf).first);
    }
    httplib::Client single("127.0.0.1", port);
    single.set_read_timeout(300, 0);
    auto [longAlone, longStatus] = timedGet(single, a, longPdf);
    std::printf("Shop A's %d-line bill alone: status %d after %.0f ms\n", lines, longStatus, longAlone);

    std::atomic<int> running{atOnce};
    std::vector<double> refusedTook(atOnce);
    std::vector<int> refusedStatus(atOnce);
    std::vector<std::thread> flood;
    for (int i = 0; i < atOnce; ++i) {
        flood.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(300, 0);
            std::tie(refusedTook[i], refusedStatus[i]) = timedGet(c, a, longPdf);
            --running;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<double> during;
    while (running > 0 && during.size() < 500) {
        during.push_back(timedGet(bClient, b, otherPdf).first);
    }
    for (auto& t : flood) {
        t.join();
    }
    auto aSpread = bench::spreadOf(refusedTook);
    auto aloneSpread = bench::spreadOf(alone);
    auto duringSpread = bench::spreadOf(during);
    std::printf("Shop A asks %d times at once (status %d): median %.0f ms, slowest %.0f ms\n", atOnce,
                refusedStatus[0], aSpread.median, aSpread.max);
    std::printf("Shop B's one-line PDF: alone median %.1f ms, max %.1f ms; beside shop A's renders median %.1f ms, "
                "worst %.1f ms (%zu requests)\n",
                aloneSpread.median, aloneSpread.max, duringSpread.median, duringSpread.max, during.size());
    return 0;
}

void exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        std::exit(1);
    }
}

int rebuildGrowth(const std::vector<int>& counts, int giveUpSeconds)
{
    for (int count : counts) {
        svctest::ServiceProcess service;
        const std::vector<Shop> shops = bench::startWithShops(service, kCode, 1);
        if (shops.empty()) {
            return 1;
        }
        const int port = service.port();
        const Shop& a = shops[0];
        bench::json customer = post(port, a, "/customers", {{"name", "Ravi"}, {"phone", "9000000001"}})["customer"];
        post(port, a, "/transactions",
             {{"party", {{"partyId", customer["_id"]}, {"partyType", "customer"}}}, {"type", "debit"},
              {"totalAmount", 250}, {"remark", "Rice"}});
        service.stop(15);

        // The same entry stored `count` times, with the derived tables' version forgotten.
        sqlite3* db = nullptr;
        sqlite3_open(service.dataPath().c_str(), &db);
        exec(db, "BEGIN");
        exec(db, "CREATE TEMP TABLE one AS SELECT shop, kind, body FROM records WHERE kind = 'transactions'");
        std::ostringstream insert;
        insert << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " << count - 1
               << ") INSERT INTO records (id, shop, kind, body) SELECT printf('bench%019d', i), shop, kind, "
                  "json_set(body, '$._id', printf('bench%019d', i), '$.totalAmount', 1 + i % 997) FROM one, n";
        exec(db, insert.str());
        exec(db, "DELETE FROM meta WHERE key = 'derived_version'");
        exec(db, "COMMIT");
        sqlite3_close(db);

        auto start = Clock::now();
        bool up = service.start({"--test-otp", kCode}, std::chrono::seconds(giveUpSeconds));
        double took = millisSince(start);
        if (up) {
            std::printf("Rebuild at start, one party of %d entries: listening after %.0f ms\n", count, took);
        } else {
            std::printf("Rebuild at start, one party of %d entries: not listening after %d s (given up)\n", count,
                        giveUpSeconds);
        }
        service.stop(9);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string part = "all";
    int lines = 9000;
    int atOnce = 24;
    int giveUp = 120;
    std::vector<int> counts = {10000, 20000, 40000, 300000};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--part") == 0) {
            part = argv[i + 1];
        } else if (std::strcmp(argv[i], "--lines") == 0) {
            lines = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--at-once") == 0) {
            atOnce = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--give-up") == 0) {
            giveUp = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--entries") == 0) {
            counts.clear();
            std::stringstream list(argv[i + 1]);
            std::string item;
            while (std::getline(list, item, ',')) {
                counts.push_back(std::max(1, std::atoi(item.c_str())));
            }
        }
    }
    int status = 0;
    if (part == "render" || part == "all") {
        status |= renderFairness(lines, atOnce);
    }
    if (part == "rebuild" || part == "all") {
        status |= rebuildGrowth(counts, giveUp);
    }
    return status;
}
