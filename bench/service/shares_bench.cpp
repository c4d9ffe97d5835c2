// What one shop's costly work costs another, on the service program:
//  - render fairness: one shop asks many times at once for a bill over the PDF's line bound (each
//    refused) while another shop asks for its one-line PDF: the other's median and worst wait,
//    against its time alone;
//  - the rebuild of the derived tables at start for one party of N entries (an older data file):
//    the time from start to the listening line, for each N;
//  - another shop's worst wait while one shop holds answers it never reads (a 6.4 MB list page, on
//    many connections) and loops renders of a 2,000-line bill on many more: the other shop's
//    /profile and one-line PDF, alone and meanwhile, and what the first shop's requests got;
//  - a new entry, a change of it and its deletion on a party of N entries against a new party of the
//    same shop: medians and slowest.
//   mintora_bench_service_shares [--part render|rebuild|shares|entry|all] [--lines N] [--at-once N]
//                                [--entries N,N,...] [--give-up S] [--unread N] [--renders N]
//                                [--party-entries N] [--samples N] [--binary PATH]
//   PATH: another build of the service, to compare.
#include "bench_client.h"
#include "process.h"

#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const std::string kCode = "123456";
// Another build of the service to run instead (--binary).
std::string binary;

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

// Starts the service (or the build named by --binary) with `count` shops signed in.
std::vector<Shop> started(svctest::ServiceProcess& service, int count)
{
    if (!binary.empty()) {
        service.setBinary(binary);
    }
    return bench::startWithShops(service, kCode, count);
}

int renderFairness(int lines, int atOnce)
{
    svctest::ServiceProcess service;
    const std::vector<Shop> shops = started(service, 2);
    if (shops.empty()) {
        return 1;
    }
    const int port = service.port();
    const Shop& a = shops[0];
    const Shop& b = shops[1];
    bench::json customer = post(port, a, "/customers", {{"name", "Ravi"}, {"phone", "9000000001"}})["customer"];
    bench::json items = bench::json::array();
    for (int i = 0; i < lines; ++i) {
        items.push_back(
            {{"name", "Basmati rice 5 kg bag"}, {"quantity", 1}, {"rate", 10}, {"gstRate", 0}, {"amount", 10}});
    }
    bench::json bill = post(port, a, "/bills",
                            {{"customer", customer["_id"]},
                             {"status", "sent"},
                             {"lineItems", items},
                             {"subtotal", 10 * lines},
                             {"totalAmount", 10 * lines}})["bill"];
    const std::string longPdf = "/bills/" + bill["_id"].get<std::string>() + "/pdf";
    bench::json other = post(port, b, "/customers", {{"name", "Asha"}, {"phone", "9000000002"}})["customer"];
    bench::json entry = post(port, b, "/transactions",
                             {{"party", {{"partyId", other["_id"]}, {"partyType", "customer"}}},
                              {"type", "debit"},
                              {"totalAmount", 250},
                              {"remark", "Rice"}})["transaction"];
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
    std::printf("Shop A asks %d times at once (status %d): median %.0f ms, slowest %.0f ms\n", atOnce, refusedStatus[0],
                aSpread.median, aSpread.max);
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

// The shop's one entry stored `count` times in all, straight into the stopped service's data file,
// with the derived tables' version forgotten (as an older data file has it): its start rebuilds them.
void storeEntries(svctest::ServiceProcess& service, int count)
{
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
}

bench::json entryBody(const bench::json& party, int amount)
{
    return {{"party", {{"partyId", party["_id"]}, {"partyType", "customer"}}},
            {"type", "debit"},
            {"totalAmount", amount},
            {"remark", "Rice"}};
}

int rebuildGrowth(const std::vector<int>& counts, int giveUpSeconds)
{
    for (int count : counts) {
        svctest::ServiceProcess service;
        const std::vector<Shop> shops = started(service, 1);
        if (shops.empty()) {
            return 1;
        }
        const int port = service.port();
        const Shop& a = shops[0];
        bench::json customer = post(port, a, "/customers", {{"name", "Ravi"}, {"phone", "9000000001"}})["customer"];
        post(port, a, "/transactions", entryBody(customer, 250));
        service.stop(15);
        storeEntries(service, count);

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

// A new entry, a change of its amount and its deletion, on a party of `count` entries and on a new
// party of the same shop, taken in turns.
int entryCost(int count, int samples, int giveUpSeconds)
{
    svctest::ServiceProcess service;
    const std::vector<Shop> shops = started(service, 1);
    if (shops.empty()) {
        return 1;
    }
    const Shop& a = shops[0];
    bench::json large =
        post(service.port(), a, "/customers", {{"name", "Walk-in"}, {"phone", "9000000001"}})["customer"];
    post(service.port(), a, "/transactions", entryBody(large, 250));
    service.stop(15);
    storeEntries(service, count);
    if (!service.start({"--test-otp", kCode}, std::chrono::seconds(giveUpSeconds))) {
        std::fprintf(stderr, "the service did not start within %d s\n", giveUpSeconds);
        return 1;
    }
    const int port = service.port();
    bench::json fresh = post(port, a, "/customers", {{"name", "Asha"}, {"phone", "9000000002"}})["customer"];
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(300, 0);
    client.set_keep_alive(true);
    // Headers and body leave in one go, as the program's client sends them (no wait for a delayed ACK).
    client.set_tcp_nodelay(true);
    std::map<std::string, std::vector<double>> took;
    for (int i = 0; i < samples; ++i) {
        for (const auto& [name, party] : {std::pair<std::string, bench::json>{"large", large}, {"new", fresh}}) {
            auto start = Clock::now();
            auto created =
                client.Post("/api/app/transactions", a.headers(), entryBody(party, 100 + i).dump(), "application/json");
            took["add " + name].push_back(millisSince(start));
            if (!created || created->status != 201) {
                std::fprintf(stderr, "POST /transactions failed\n");
                return 1;
            }
            const std::string path = "/api/app/transactions/" +
                bench::json::parse(created->body)["data"]["transaction"]["_id"].get<std::string>();
            start = Clock::now();
            client.Put(path.c_str(), a.headers(), bench::json{{"totalAmount", 200 + i}}.dump(), "application/json");
            took["change " + name].push_back(millisSince(start));
            start = Clock::now();
            client.Delete(path.c_str(), a.headers());
            took["delete " + name].push_back(millisSince(start));
        }
    }
    std::printf("An entry on a party of %d entries against a new party of the same shop (%d samples each):\n", count,
                samples);
    for (const char* step : {"add", "change", "delete"}) {
        auto large = bench::spreadOf(took[std::string(step) + " large"]);
        auto fresh = bench::spreadOf(took[std::string(step) + " new"]);
        std::printf(
            "  %-6s  large party: median %.2f ms, slowest %.2f ms;  new party: median %.2f ms, slowest %.2f ms\n", step,
            large.median, large.max, fresh.median, fresh.max);
    }
    service.stop(9);
    return 0;
}

// A connection that asks for `request` and never reads the answer (a small receive buffer, so the
// service's write stalls at once).
int unreadRequest(int port, const std::string& request)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    [[maybe_unused]] auto sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    return fd;
}

int sharesUnderLoad(int unread, int renders, int lines, int samples)
{
    svctest::ServiceProcess service;
    const std::vector<Shop> shops = started(service, 2);
    if (shops.size() < 2) {
        return 1;
    }
    const int port = service.port();
    const Shop& a = shops[0];
    const Shop& b = shops[1];
    // Shop A: a page of 100 customers of 64 KB each (6.4 MB), and a bill of `lines` lines.
    bench::json wide = {{"name", "Wide"}};
    for (int k = 0; k < 32; ++k) {
        wide["note" + std::to_string(k)] = std::string(2000, 'x');
    }
    for (int i = 0; i < 100; ++i) {
        post(port, a, "/customers", wide);
    }
    bench::json customer = post(port, a, "/customers", {{"name", "Ravi"}, {"phone", "9000000001"}})["customer"];
    bench::json items = bench::json::array();
    for (int i = 0; i < lines; ++i) {
        items.push_back(
            {{"name", "Basmati rice 5 kg bag"}, {"quantity", 1}, {"rate", 10}, {"gstRate", 0}, {"amount", 10}});
    }
    bench::json bill = post(port, a, "/bills",
                            {{"customer", customer["_id"]},
                             {"status", "sent"},
                             {"lineItems", items},
                             {"subtotal", 10 * lines},
                             {"totalAmount", 10 * lines}})["bill"];
    const std::string longPdf = "/api/app/bills/" + bill["_id"].get<std::string>() + "/pdf";
    bench::json other = post(port, b, "/customers", {{"name", "Asha"}, {"phone", "9000000002"}})["customer"];
    bench::json entry = post(port, b, "/transactions", entryBody(other, 250))["transaction"];
    const std::string otherPdf = "/transactions/" + entry["_id"].get<std::string>() + "/pdf";

    httplib::Client bClient("127.0.0.1", port);
    bClient.set_read_timeout(300, 0);
    bClient.set_keep_alive(true);
    std::vector<double> aloneProfile, alonePdf;
    for (int i = 0; i < 20; ++i) {
        aloneProfile.push_back(timedGet(bClient, b, "/profile").first);
        alonePdf.push_back(timedGet(bClient, b, otherPdf).first);
    }

    // Shop A: answers never read, then renders in loops.
    const std::string pageRequest = "GET /api/app/customers?page=1&limit=100 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Authorization: Bearer " +
        a.token + "\r\n\r\n";
    std::vector<int> held;
    for (int i = 0; i < unread; ++i) {
        held.push_back(unreadRequest(port, pageRequest));
    }
    std::atomic<bool> stop{false};
    std::mutex statusMutex;
    std::map<int, int> renderStatus;
    std::vector<std::thread> looping;
    for (int i = 0; i < renders; ++i) {
        looping.emplace_back([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(300, 0);
            c.set_keep_alive(true);
            while (!stop) {
                auto r = c.Get(longPdf.c_str(), a.headers());
                std::lock_guard lock(statusMutex);
                ++renderStatus[r ? r->status : 0];
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the load settles
    std::vector<double> profile, pdf;
    std::map<int, int> bStatus;
    const auto until = Clock::now() + std::chrono::seconds(90);
    for (int i = 0; i < samples && Clock::now() < until; ++i) {
        auto [p, ps] = timedGet(bClient, b, "/profile");
        auto [d, ds] = timedGet(bClient, b, otherPdf);
        profile.push_back(p);
        pdf.push_back(d);
        ++bStatus[ps];
        ++bStatus[ds];
    }
    stop = true;
    for (int fd : held) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    for (auto& t : looping) {
        t.join();
    }
    auto show = [](const std::map<int, int>& statuses) {
        std::string text;
        for (const auto& [status, n] : statuses) {
            text += (text.empty() ? "" : ", ") + std::to_string(n) + " x " + std::to_string(status);
        }
        return text;
    };
    const auto ap = bench::spreadOf(aloneProfile), ad = bench::spreadOf(alonePdf);
    const auto mp = bench::spreadOf(profile), md = bench::spreadOf(pdf);
    std::printf("Shop A: %d answers of a 6.4 MB page never read, %d loops of its %d-line bill's PDF (%s)\n", unread,
                renders, lines, show(renderStatus).c_str());
    std::printf(
        "Shop B alone:      /profile median %.1f ms, worst %.1f ms; one-line PDF median %.1f ms, worst %.1f ms\n",
        ap.median, ap.max, ad.median, ad.max);
    std::printf("Shop B meanwhile:  /profile median %.1f ms, worst %.1f ms; one-line PDF median %.1f ms, worst %.1f ms "
                "(%zu samples each; %s)\n",
                mp.median, mp.max, md.median, md.max, profile.size(), show(bStatus).c_str());
    service.stop(9);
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
    int unread = 80;
    int renders = 96;
    int partyEntries = 300000;
    int samples = 50;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--part") == 0) {
            part = argv[i + 1];
        } else if (std::strcmp(argv[i], "--lines") == 0) {
            lines = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--at-once") == 0) {
            atOnce = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--binary") == 0) {
            binary = argv[i + 1];
        } else if (std::strcmp(argv[i], "--unread") == 0) {
            unread = std::max(0, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--renders") == 0) {
            renders = std::max(0, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--party-entries") == 0) {
            partyEntries = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--samples") == 0) {
            samples = std::max(1, std::atoi(argv[i + 1]));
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
    if (part == "shares" || part == "all") {
        status |= sharesUnderLoad(unread, renders, 2000, samples);
    }
    if (part == "entry" || part == "all") {
        status |= entryCost(partyEntries, samples, std::max(giveUp, 300));
    }
    return status;
}
