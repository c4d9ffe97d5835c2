// What one request may cost everyone else, on the service program:
//  - another shop's PDF while a long document renders (a bill of many lines), against its time alone;
//  - the time from SIGTERM to the program's exit while that render runs;
//  - a statement of a party stored with a 1,000,000-character name and 300 entries: the service's
//    peak memory (VmHWM) before and after, and other requests' wait meanwhile;
//  - the registry check's medians for a number another shop holds and for an unknown one
//    (alternating samples), in several runs, with the spread between the runs.
//   mintora_bench_service_cost [--lines N] [--samples N] [--runs N]
#include "bench_client.h"
#include "process.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// Takes one service program through its measurements in a fixed order, printing figures as it
// goes. Two shops sign in at the start, and their tokens serve to the end, across two restarts
// that follow the SIGTERM test and the direct edit of the database. Where load matters, a second
// thread holds the slow request while the main thread times quick ones, until an atomic flag ends
// the loop. Joining that thread comes before its results are used. Set-up goes through post, which
// ends the program when a request fails.
const std::string kCode = "123456";

using bench::millisSince;
using bench::post;
using bench::Shop;

// Milliseconds one GET takes (negative when it fails).
double timedGet(httplib::Client& client, const Shop& shop, const std::string& path)
{
    // The clock covers the whole exchange, body included. No answer and any status but 200 both
    // give -1, which no real duration can be.
    auto start = Clock::now();
    auto r = client.Get(("/api/app" + path).c_str(), shop.headers());
    return r && r->status == 200 ? millisSince(start) : -1;
}

// Stores a customer and one debit entry for it, then answers the path of the entry's PDF without
// the /api/app prefix, which timedGet adds. For an entry with id "e1" that is
// /transactions/e1/pdf.
std::string entryPdf(int port, const Shop& shop, const std::string& name, const std::string& phone)
{
    bench::json customer = post(port, shop, "/customers", {{"name", name}, {"phone", phone}})["customer"];
    bench::json entry = post(port, shop, "/transactions",
                             {{"party", {{"partyId", customer["_id"]}, {"partyType", "customer"}}},
                              {"type", "debit"},
                              {"totalAmount", 250},
                              {"remark", "Rice"}})["transaction"];
    return "/transactions/" + entry["_id"].get<std::string>() + "/pdf";
}

}  // namespace

int main(int argc, char** argv)
{
    int lines = 3000;
    int samples = 2000;
    int runs = 3;
    // Arguments are read in pairs, so a last flag without a value is ignored. Text that is not a
    // number counts as 0 and is raised to the minimum: "--samples x" gives 2, which still leaves
    // one sample for each kind of number.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--lines") == 0) {
            lines = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--samples") == 0) {
            samples = std::max(2, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    svctest::ServiceProcess service;
    const std::vector<Shop> shops = bench::startWithShops(service, kCode, 2);
    if (shops.empty()) {
        return 1;
    }
    int port = service.port();
    const Shop& a = shops[0];
    const Shop& b = shops[1];

    // ---- A long render and another shop's PDF ----
    bench::json customer = post(port, a, "/customers", {{"name", "Ravi"}, {"phone", "9000000001"}})["customer"];
    bench::json items = bench::json::array();
    // Every line is 1 x 10 without tax, so the totals below are 10 * lines: 30,000 for the default
    // 3,000 lines.
    for (int i = 0; i < lines; ++i) {
        items.push_back({{"name", "Item " + std::to_string(i) + " with a fairly long description of its kind"},
                         {"quantity", 1},
                         {"rate", 10},
                         {"gstRate", 0},
                         {"amount", 10}});
    }
    bench::json bill = post(port, a, "/bills",
                            {{"customer", customer["_id"]},
                             {"status", "sent"},
                             {"lineItems", items},
                             {"subtotal", 10 * lines},
                             {"totalAmount", 10 * lines}})["bill"];
    const std::string longPdf = "/bills/" + bill["_id"].get<std::string>() + "/pdf";
    const std::string otherPdf = entryPdf(port, b, "Asha", "9000000002");

    httplib::Client bClient("127.0.0.1", port);
    bClient.set_read_timeout(120, 0);
    // The connection is reused, and the same client measures both the time alone and the time
    // under load, so connection set-up does not blur the comparison.
    bClient.set_keep_alive(true);
    std::vector<double> alone;
    for (int i = 0; i < 20; ++i) {
        alone.push_back(timedGet(bClient, b, otherPdf));
    }
    httplib::Client aClient("127.0.0.1", port);
    aClient.set_read_timeout(300, 0);
    auto longStart = Clock::now();
    // This undisturbed time is also used further down to choose when to send SIGTERM.
    double longTook = timedGet(aClient, a, longPdf);
    std::printf("Long render (%d lines) alone: %.0f ms%s\n", lines, longTook, longTook < 0 ? " (refused)" : "");

    std::atomic<bool> rendering{true};
    // The thread has a client of its own, so the short requests do not wait for the long one on a
    // shared connection.
    std::thread longRender([&] {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(300, 0);
        timedGet(c, a, longPdf);
        rendering = false;
    });
    // Gives the long request a head start, so that the first short one is not timed against an
    // idle service.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<double> during;
    // Stops when the render ends or after 200 samples, whichever is first. At 10 ms each the cap
    // is reached after 2 seconds, and the join below waits out the rest.
    while (rendering && during.size() < 200) {
        during.push_back(timedGet(bClient, b, otherPdf));
    }
    longRender.join();
    auto aloneSpread = bench::spreadOf(alone);
    auto duringSpread = bench::spreadOf(during);
    std::printf("Another shop's PDF: alone median %.1f ms; during the long render median %.1f ms, max %.1f ms "
                "(%zu requests)\n",
                aloneSpread.median, duringSpread.median, duringSpread.max, during.size());

    // ---- SIGTERM while the long render runs ----
    std::thread stopped([&] {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(300, 0);
        timedGet(c, a, longPdf);
    });
    // Aims at a third of the way into the render: 3,000 ms alone means a wait of 1,000 ms. The
    // floor of 50 ms covers short renders and a refused one, where longTook is -1.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(50, static_cast<int>(longTook / 3))));
    auto term = Clock::now();
    int exit = service.stop(15);
    double exitTook = millisSince(term);
    // Joined only after the stop, since the request ends with its answer or with the lost
    // connection. Its result is not used, as the render may have been cut off.
    stopped.join();
    std::printf("SIGTERM during the render: exit status %d after %.0f ms\n", exit, exitTook);
    (void)longStart;

    // ---- A statement of a party stored with a very long name ----
    if (!service.start({"--test-otp", kCode})) {
        return 1;
    }
    // Read again after each start, as the port may differ. Clients made before keep the old
    // number, so the later steps create new ones.
    port = service.port();
    bench::json party = post(port, a, "/customers", {{"name", "Long"}, {"phone", "9000000003"}})["customer"];
    for (int i = 0; i < 300; ++i) {
        post(port, a, "/transactions",
             {{"party", {{"partyId", party["_id"]}, {"partyType", "customer"}}},
              {"type", "debit"},
              {"totalAmount", 10 + i},
              {"remark", "Entry"}});
    }
    // The service is stopped before its database file is changed from outside, so the two do not
    // work on it at the same time.
    service.stop(15);
    {
        sqlite3* db = nullptr;
        sqlite3_open(service.dataPath().c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        // Replaces only the name inside the stored JSON and leaves the record's other fields as
        // they were. The two placeholders are bound by position, counted from 1.
        sqlite3_prepare_v2(db, "UPDATE records SET body = json_set(body, '$.name', ?) WHERE id = ?", -1, &statement,
                           nullptr);
        const std::string name(1000000, 'N');
        const std::string id = party["_id"];
        sqlite3_bind_text(statement, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    if (!service.start({"--test-otp", kCode})) {
        return 1;
    }
    port = service.port();
    httplib::Client warm("127.0.0.1", port);
    // One request before the first reading, so that what the service sets up for its first answer
    // is already in the "before" figure.
    timedGet(warm, b, "/customers");
    // VmHWM is a high-water mark that does not fall when memory is freed. The restart above gives
    // a new process, so the peak of storing the 300 entries is not counted here.
    const long before = bench::statusKb(service.pid(), "VmHWM:");
    std::atomic<bool> stating{true};
    std::size_t statementBytes = 0;
    double statementTook = 0;
    std::thread stater([&] {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(300, 0);
        auto start = Clock::now();
        auto r = c.Get(("/api/app/customers/" + party["_id"].get<std::string>() + "/statement").c_str(), a.headers());
        statementTook = millisSince(start);
        statementBytes = r ? r->body.size() : 0;
        // Set last, after the time and size are stored, because it ends the loop in the main
        // thread. The join then makes both values safe to read there.
        stating = false;
    });
    httplib::Client others("127.0.0.1", port);
    others.set_keep_alive(true);
    std::vector<double> waits;
    while (stating) {
        waits.push_back(timedGet(others, b, "/customers"));
    }
    stater.join();
    const long after = bench::statusKb(service.pid(), "VmHWM:");
    auto waitSpread = bench::spreadOf(waits);
    std::printf("Statement with a 1,000,000-character name and 300 entries: %.1f MB in %.0f ms; peak memory (VmHWM) "
                "%ld MB before, %ld MB after; other requests meanwhile: median %.2f ms, max %.2f ms (%zu requests)\n",
                statementBytes / 1e6, statementTook, before / 1024, after / 1024, waitSpread.median, waitSpread.max,
                waits.size());

    // ---- The registry check: a number another shop holds against an unknown one ----
    post(port, b, "/customers", {{"name", "Held"}, {"phone", "9000012345"}});
    // Shop A asks about the number just stored by shop B. The other number is not stored anywhere
    // in this program.
    httplib::Client check("127.0.0.1", port);
    check.set_keep_alive(true);
    std::vector<double> heldMedians, unknownMedians;
    for (int run = 0; run < runs; ++run) {
        std::vector<double> held, unknown;
        for (int i = 0; i < samples; ++i) {
            // Taking turns spreads any drift in the machine's speed over both kinds. Even turns
            // ask for the held number, so 2,000 samples give 1,000 of each.
            const bool heldTurn = i % 2 == 0;
            double took = timedGet(
                check, a, heldTurn ? "/defaulters/check?phone=9000012345" : "/defaulters/check?phone=9000054321");
            (heldTurn ? held : unknown).push_back(took);
        }
        heldMedians.push_back(bench::spreadOf(held).median);
        unknownMedians.push_back(bench::spreadOf(unknown).median);
        std::printf("Registry check, run %d (%d alternating samples): held by another shop median %.3f ms, "
                    "unknown median %.3f ms, difference %.3f ms\n",
                    run + 1, samples, heldMedians.back(), unknownMedians.back(),
                    heldMedians.back() - unknownMedians.back());
    }
    // Largest minus smallest: medians of 1.20, 1.25 and 1.22 ms give 0.05 ms. At least one run is
    // made, so the list is not empty, and a single run gives 0. A held-to-unknown difference no
    // larger than this spread cannot be told from noise.
    auto range = [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    std::printf("Registry check run-to-run spread of the medians: held %.3f ms, unknown %.3f ms\n", range(heldMedians),
                range(unknownMedians));
    return 0;
}
