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
//    same shop: medians and slowest;
//  - crowds: shop B's worst /profile, one-line PDF and new entry alone and while (a) 140 readers
//    without a token hold one 4.9 MB upload, (b) 780 idle connections are held, (c) four shops hold
//    unread 6.4 MB pages and event streams, (d) a shop searches four 25,000-line bills, (e) one shop
//    holds 40 unread 64.5 MB pages; the service's peak memory under (c) and (e); the load average.
//   mintora_bench_service_shares [--part render|rebuild|shares|entry|crowds|all] [--lines N] [--at-once N]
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
#include <functional>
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
    // Status 0 stands for no answer at all, such as a failed connection or a timeout, so callers
    // can print or count it beside the HTTP codes.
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

// Sets up both shops, times shop B's PDF alone, then starts shop A's threads and keeps timing shop
// B for as long as one of them still waits. Only a failed set-up gives 1; slow or refused answers
// are results to print, not errors.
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
    // Each line is 1 x 10 without tax, so the bill's totals are 10 * lines: 90,000 for the default
    // 9,000 lines.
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
    // A long limit, so that a slow answer is measured to its end and not cut off as a failure.
    bClient.set_read_timeout(300, 0);
    bClient.set_keep_alive(true);
    std::vector<double> alone;
    for (int i = 0; i < 20; ++i) {
        alone.push_back(timedGet(bClient, b, otherPdf).first);
    }
    // One request before the flood shows the status this bill gets and how long it takes with
    // nothing beside it.
    httplib::Client single("127.0.0.1", port);
    single.set_read_timeout(300, 0);
    auto [longAlone, longStatus] = timedGet(single, a, longPdf);
    std::printf("Shop A's %d-line bill alone: status %d after %.0f ms\n", lines, longStatus, longAlone);

    // The number of shop A's threads still waiting for their answer; the sampling loop below ends
    // when it reaches zero.
    std::atomic<int> running{atOnce};
    // Both lists have their full size before the threads start, and each thread writes only its
    // own slot, so no lock is needed. The joins come before the slots are read.
    std::vector<double> refusedTook(atOnce);
    std::vector<int> refusedStatus(atOnce);
    std::vector<std::thread> flood;
    for (int i = 0; i < atOnce; ++i) {
        // `i` is taken by value because the loop goes on changing it. The rest is taken by
        // reference, which holds because the threads are joined before the function returns.
        flood.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(300, 0);
            std::tie(refusedTook[i], refusedStatus[i]) = timedGet(c, a, longPdf);
            --running;
        });
    }
    // Gives the threads time to connect and ask, so that the first sample already falls into the
    // flood.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<double> during;
    // At most 500 samples. The condition is looked at between requests, so the last one may end
    // after the flood is over.
    while (running > 0 && during.size() < 500) {
        during.push_back(timedGet(bClient, b, otherPdf).first);
    }
    for (auto& t : flood) {
        t.join();
    }
    auto aSpread = bench::spreadOf(refusedTook);
    auto aloneSpread = bench::spreadOf(alone);
    auto duringSpread = bench::spreadOf(during);
    // Slot 0 exists because main() keeps atOnce at 1 or more.
    std::printf("Shop A asks %d times at once (status %d): median %.0f ms, slowest %.0f ms\n", atOnce, refusedStatus[0],
                aSpread.median, aSpread.max);
    std::printf("Shop B's one-line PDF: alone median %.1f ms, max %.1f ms; beside shop A's renders median %.1f ms, "
                "worst %.1f ms (%zu requests)\n",
                aloneSpread.median, aloneSpread.max, duringSpread.median, duringSpread.max, during.size());
    return 0;
}

// For statements the bench cannot go on without: an error is printed and ends the whole program.
// SQLite may leave the message null, hence the "?".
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
    // One transaction around all the steps: the many inserts are committed once, and the service
    // finds either all of the changes or none.
    exec(db, "BEGIN");
    // The data file must hold exactly one entry at this point. The insert below pairs each row of
    // `one` with each number, so two rows would produce every generated id twice.
    exec(db, "CREATE TEMP TABLE one AS SELECT shop, kind, body FROM records WHERE kind = 'transactions'");
    std::ostringstream insert;
    // The numbers run from 1 to count - 1, as the first entry is already stored: 10,000 makes
    // 9,999 copies. Each copy gets the same new id in its column and inside its JSON body, so the
    // two agree. The amounts go round from 1 to 997: i = 996 gives 997, and i = 997 starts again
    // at 1.
    insert << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " << count - 1
           << ") INSERT INTO records (id, shop, kind, body) SELECT printf('bench%019d', i), shop, kind, "
              "json_set(body, '$._id', printf('bench%019d', i), '$.totalAmount', 1 + i % 997) FROM one, n";
    exec(db, insert.str());
    exec(db, "DELETE FROM meta WHERE key = 'derived_version'");
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// Builds a debit entry, for the set-up as well as for the timed requests, so that both have the
// same shape. `party` is the customer object as the service answered it, since its `_id` is read
// here.
bench::json entryBody(const bench::json& party, int amount)
{
    return {{"party", {{"partyId", party["_id"]}, {"partyType", "customer"}}},
            {"type", "debit"},
            {"totalAmount", amount},
            {"remark", "Rice"}};
}

// For each count it creates a shop with one entry, stops the service, multiplies the entry in the
// data file and times the next start. A fresh service each time keeps the entries of one count out
// of the next. A start that passes the time limit is printed as a result and does not make the
// part fail.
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
        // The order matters: the first run creates the tables and the entry to copy, and the
        // service has to be down before storeEntries() writes to its file.
        service.stop(15);
        storeEntries(service, count);

        // The clock covers the whole of start(), so launching the process is part of the printed
        // time as well as the rebuild.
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
    // This customer owns the single entry that storeEntries() copies. The second party is created
    // only after the restart, so that its data cannot get into the copies.
    bench::json large =
        post(service.port(), a, "/customers", {{"name", "Walk-in"}, {"phone", "9000000001"}})["customer"];
    post(service.port(), a, "/transactions", entryBody(large, 250));
    service.stop(15);
    storeEntries(service, count);
    if (!service.start({"--test-otp", kCode}, std::chrono::seconds(giveUpSeconds))) {
        std::fprintf(stderr, "the service did not start within %d s\n", giveUpSeconds);
        return 1;
    }
    // Read again, since the service was started anew. Shop A's token from before the stop stays in
    // use.
    const int port = service.port();
    bench::json fresh = post(port, a, "/customers", {{"name", "Asha"}, {"phone", "9000000002"}})["customer"];
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(300, 0);
    client.set_keep_alive(true);
    // Headers and body leave in one go, as the program's client sends them (no wait for a delayed ACK).
    client.set_tcp_nodelay(true);
    std::map<std::string, std::vector<double>> took;
    for (int i = 0; i < samples; ++i) {
        // The two parties take turns within each round, so a machine that gets slower or faster
        // during the run affects both alike.
        for (const auto& [name, party] : {std::pair<std::string, bench::json>{"large", large}, {"new", fresh}}) {
            auto start = Clock::now();
            auto created =
                client.Post("/api/app/transactions", a.headers(), entryBody(party, 100 + i).dump(), "application/json");
            // The keys are a step and a party, such as "add large" or "delete new". The printing
            // loop below puts the same words together again, so both places must change together.
            took["add " + name].push_back(millisSince(start));
            // Looked at after the time is taken. The next two steps need the id from this answer,
            // so without it the part ends.
            if (!created || created->status != 201) {
                std::fprintf(stderr, "POST /transactions failed\n");
                return 1;
            }
            const std::string path = "/api/app/transactions/" +
                bench::json::parse(created->body)["data"]["transaction"]["_id"].get<std::string>();
            start = Clock::now();
            // The amount differs from the one just created (200 + i against 100 + i), so the
            // request really changes the entry.
            client.Put(path.c_str(), a.headers(), bench::json{{"totalAmount", 200 + i}}.dump(), "application/json");
            took["change " + name].push_back(millisSince(start));
            start = Clock::now();
            // Deleting what the round added keeps both parties at their starting size, so later
            // samples measure the same case as the first.
            client.Delete(path.c_str(), a.headers());
            took["delete " + name].push_back(millisSince(start));
        }
    }
    std::printf("An entry on a party of %d entries against a new party of the same shop (%d samples each):\n", count,
                samples);
    for (const char* step : {"add", "change", "delete"}) {
        // These two are the figures of one step; inside the loop they hide the party objects of
        // the same names.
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
    // Set before connect(), because the receive window the client can offer is settled while the
    // connection is set up.
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // Callers keep the -1 in their lists, so whatever closes the list has to skip negative
        // values.
        return -1;
    }
    // An empty request sends nothing, which is how the idle connections of crowd (b) are made.
    [[maybe_unused]] auto sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // The caller owns the descriptor; the connection stays open, with its answer unread, until the
    // caller closes it.
    return fd;
}

// Builds the data of both shops, times shop B alone, adds shop A's load in two layers, times shop
// B again and takes the load away. Shop B keeps one client throughout, so both sets of figures are
// taken the same way; measureB() further down uses a new connection for each ask instead.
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
    // 32 notes of 2,000 characters make 64,000 characters a customer.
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
        // The same two asks in the same turn as under load, so the two sets can be compared
        // directly.
        aloneProfile.push_back(timedGet(bClient, b, "/profile").first);
        alonePdf.push_back(timedGet(bClient, b, otherPdf).first);
    }

    // Shop A: answers never read, then renders in loops.
    const std::string pageRequest = "GET /api/app/customers?page=1&limit=100 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Authorization: Bearer " +
        a.token + "\r\n\r\n";
    // Plain descriptors, closed by hand after the sampling.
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
                // The lock is taken after the answer is in, so it guards only the shared map and
                // the renders still run side by side.
                std::lock_guard lock(statusMutex);
                ++renderStatus[r ? r->status : 0];
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the load settles
    std::vector<double> profile, pdf;
    std::map<int, int> bStatus;
    // Sampling ends after `samples` rounds or 90 s, whichever comes first. Under heavy load there
    // can be fewer rounds than asked for, which is why the real number is printed.
    const auto until = Clock::now() + std::chrono::seconds(90);
    for (int i = 0; i < samples && Clock::now() < until; ++i) {
        auto [p, ps] = timedGet(bClient, b, "/profile");
        auto [d, ds] = timedGet(bClient, b, otherPdf);
        profile.push_back(p);
        pdf.push_back(d);
        // Both asks go into one map, so its counts add up to twice the rounds: 50 rounds give 100
        // statuses.
        ++bStatus[ps];
        ++bStatus[ds];
    }
    // The loops look at this only between requests, so the joins below can each wait for one more
    // render to be answered.
    stop = true;
    for (int fd : held) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    for (auto& t : looping) {
        t.join();
    }
    // Turns {200: 90, 503: 6} into "90 x 200, 6 x 503". The map is sorted, so requests without an
    // answer, status 0, come first.
    auto show = [](const std::map<int, int>& statuses) {
        std::string text;
        for (const auto& [status, n] : statuses) {
            text += (text.empty() ? "" : ", ") + std::to_string(n) + " x " + std::to_string(status);
        }
        return text;
    };
    const auto ap = bench::spreadOf(aloneProfile), ad = bench::spreadOf(alonePdf);
    const auto mp = bench::spreadOf(profile), md = bench::spreadOf(pdf);
    // renderStatus is read without its lock here, which is fine because the threads that wrote it
    // have been joined.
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

// ---- Crowds: what many clients of a few shops cost another shop ----

// Shop B's three asks, each on a new connection as a new client makes them: /profile, its one-line
// PDF and a new entry. Figures over `samples` rounds; a failed ask (no answer within 15 s, or an
// error status) is counted apart.
struct BFigures {
    // Milliseconds, one value per round in each list.
    std::vector<double> profile, pdf, entry;
    // Counted over all three asks together, so one round can add up to 3.
    int failed = 0;
};

// Makes the three asks one after another, so shop B never has more than one request under way, and
// answers the times for printB().
BFigures measureB(int port, const Shop& b, const std::string& pdfPath, const bench::json& party, int samples)
{
    BFigures f;
    // Looked at only before a round, so a round begun just before the 120 s are over is still
    // finished.
    const auto until = Clock::now() + std::chrono::seconds(120);
    for (int i = 0; i < samples && Clock::now() < until; ++i) {
        // Runs one ask with a client of its own and files the time in `into`. httplib connects on
        // the first request and not in the constructor, so the clock includes setting up the
        // connection, where a crowded service can already make a client wait.
        auto timed = [&](const std::function<httplib::Result(httplib::Client&)>& ask, std::vector<double>& into) {
            httplib::Client c("127.0.0.1", port);
            c.set_connection_timeout(15, 0);
            c.set_read_timeout(15, 0);
            c.set_tcp_nodelay(true);
            auto start = Clock::now();
            auto r = ask(c);
            const double took = millisSince(start);
            // A failed ask leaves its time here too, so a 15 s timeout shows up in the worst
            // figure as well as in `failed`.
            into.push_back(took);
            if (!r || r->status >= 300) {
                ++f.failed;
            }
        };
        timed([&](httplib::Client& c) { return c.Get("/api/app/profile", b.headers()); }, f.profile);
        timed([&](httplib::Client& c) { return c.Get(("/api/app" + pdfPath).c_str(), b.headers()); }, f.pdf);
        // These entries are not deleted: shop B's party grows by one with each round that
        // succeeds, from 1 entry to 51 after 50 rounds.
        timed(
            [&](httplib::Client& c) {
                return c.Post("/api/app/transactions", b.headers(), entryBody(party, 100 + i).dump(),
                              "application/json");
            },
            f.entry);
    }
    return f;
}

void printB(const char* what, const BFigures& f)
{
    const auto p = bench::spreadOf(f.profile), d = bench::spreadOf(f.pdf), e = bench::spreadOf(f.entry);
    std::printf("  %-44s shop B worst: /profile %.1f ms, one-line PDF %.1f ms, new entry %.1f ms (medians %.1f, "
                "%.1f, %.1f; %zu rounds, %d failed)\n",
                what, p.max, d.max, e.max, p.median, d.median, e.median, f.profile.size(), f.failed);
    // Flushed so that each line shows up at once, also when stdout goes to a file or a pipe and
    // the next crowd takes minutes.
    std::fflush(stdout);
}

// What one crowd works on: the service and the data shop B asks for. startCrowd() fills it, and it
// is ready for use only when that answers true.
struct Crowd {
    svctest::ServiceProcess service;
    std::vector<Shop> shops;  // shop B first, then the busy shops
    // The path without "/api/app", which measureB() puts in front.
    std::string bPdf;
    // The whole customer object as the service answered it, in the form entryBody() takes.
    bench::json bParty;
    int port = 0;
};

// A fresh service with shop B (a customer, an entry and its PDF) and `busy` more shops.
bool startCrowd(Crowd& crowd, int busy)
{
    if (!binary.empty()) {
        crowd.service.setBinary(binary);
    }
    if (!crowd.service.start({"--test-otp", kCode})) {
        std::fprintf(stderr, "the service did not start\n");
        return false;
    }
    crowd.port = crowd.service.port();
    // One turn more than `busy`, because shop 0 is shop B; with `busy` at 0 it is the only shop.
    for (int i = 0; i <= busy; ++i) {
        // Gives each shop a ten-digit number of its own: i = 1 makes 9822222222 and i = 4 makes
        // 9855555555.
        const std::string phone = std::to_string(9811111111LL + 11111111LL * i);
        crowd.shops.push_back({bench::signIn(crowd.port, phone, kCode, "Shop " + std::to_string(i))});
        if (crowd.shops.back().token.empty()) {
            std::fprintf(stderr, "cannot sign in shop %d\n", i);
            return false;
        }
    }
    crowd.bParty =
        post(crowd.port, crowd.shops[0], "/customers", {{"name", "Asha"}, {"phone", "9000000002"}})["customer"];
    bench::json entry = post(crowd.port, crowd.shops[0], "/transactions", entryBody(crowd.bParty, 250))["transaction"];
    crowd.bPdf = "/transactions/" + entry["_id"].get<std::string>() + "/pdf";
    return true;
}

// `count` customers of about `kb` KB each, posted side by side.
void wideCustomers(int port, const Shop& shop, int count, int kb)
{
    bench::json wide = {{"name", "Wide"}};
    // Each note adds 2,000 characters, so 64 KB takes 32 notes.
    for (int k = 0; k < kb / 2; ++k) {
        wide["note" + std::to_string(k)] = std::string(2000, 'x');
    }
    std::atomic<int> next{0};
    std::vector<std::thread> posting;
    for (int t = 0; t < 4; ++t) {
        posting.emplace_back([&] {
            // Each thread draws its own number, so no customer is posted twice. With a count of
            // 100, the numbers 0 to 99 lead to a post, and the four threads end on 100 to 103.
            while (next++ < count) {
                // `wide` is shared without a lock because the threads only read it.
                post(port, shop, "/customers", wide);
            }
        });
    }
    for (auto& t : posting) {
        t.join();
    }
}

// Writes the request by hand for unreadRequest(), which works on a bare socket. `target` is the
// full path, "/api/app" included where it applies. An empty token leaves the Authorization line
// out; the last empty line ends the request.
std::string rawGet(const std::string& target, const std::string& token)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
        (token.empty() ? std::string() : "Authorization: Bearer " + token + "\r\n") + "\r\n";
}

// Skips connections that failed to open. Emptying the list lets it be filled again and keeps a
// second call from closing numbers that may belong to other connections by then.
void closeAll(std::vector<int>& fds)
{
    for (int fd : fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    fds.clear();
}

// VmHWM is the high-water mark of resident memory that Linux keeps for a process. It does not fall
// when memory is given back, so a reading taken after the load still shows the peak. The service
// must still be running, as the value belongs to its pid.
double peakMb(const svctest::ServiceProcess& service)
{
    return static_cast<double>(bench::statusKb(service.pid(), "VmHWM:")) / 1024.0;
}

// Each block has its own Crowd, so what one load leaves behind does not reach the next. The loaded
// ones go the same way: prepare data, start the load, let it settle, measure shop B, end the load.
// A failed set-up answers 1 at once and skips the blocks after it.
int crowds(int samples)
{
    std::printf("Crowds (each on a fresh service; shop B asks on new connections):\n");
    {
        Crowd crowd;
        if (!startCrowd(crowd, 0)) {
            return 1;
        }
        // The baseline for the lines that follow, taken by the same measureB().
        printB("alone", measureB(crowd.port, crowd.shops[0], crowd.bPdf, crowd.bParty, samples));
    }
    {
        // (a) 140 readers without a token hold one 4.9 MB upload unread, reopened every 10 s.
        Crowd crowd;
        if (!startCrowd(crowd, 1)) {
            return 1;
        }
        const Shop& a = crowd.shops[1];
        bench::json party = post(crowd.port, a, "/customers", {{"name", "Ravi"}, {"phone", "9000000001"}})["customer"];
        bench::json entry = post(crowd.port, a, "/transactions", entryBody(party, 250))["transaction"];
        // The eight bytes of the PNG signature, then filler of 4,900 x 1,024 = 5,017,600 bytes.
        // The length 8 is given so that exactly the signature is taken.
        std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(4900 * 1024, 'p');
        httplib::Client c("127.0.0.1", crowd.port);
        c.set_read_timeout(60, 0);
        httplib::MultipartFormDataItems parts = {{"attachment", png, "bill.png", "image/png"}};
        auto up = c.Put(("/api/app/transactions/" + entry["_id"].get<std::string>()).c_str(), a.headers(), parts);
        // Returning is possible here because the readers' thread does not exist yet; leaving the
        // block with a thread not joined would end the program.
        if (!up || up->status != 200) {
            std::fprintf(stderr, "upload failed: %s\n", up ? up->body.substr(0, 200).c_str() : "no answer");
            return 1;
        }
        const std::string url = bench::json::parse(up->body)["data"]["transaction"]["attachments"][0];
        // The raw request needs a path and not a whole address, so everything before "/files/" is
        // cut off.
        const std::string target = url.substr(url.find("/files/"));
        std::atomic<bool> stop{false};
        std::thread readers([&] {
            std::vector<int> fds;
            while (!stop) {
                closeAll(fds);
                for (int i = 0; i < 140; ++i) {
                    fds.push_back(unreadRequest(crowd.port, rawGet(target, {})));
                }
                // 100 naps of 100 ms make up the 10 s. The short steps let the thread notice
                // `stop` within about a tenth of a second.
                for (int i = 0; i < 100 && !stop; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
            closeAll(fds);
        });
        std::this_thread::sleep_for(std::chrono::seconds(2));
        printB("(a) 140 token-less readers of one 4.9 MB file",
               measureB(crowd.port, crowd.shops[0], crowd.bPdf, crowd.bParty, samples));
        stop = true;
        // Has to come before the end of the block, since the thread uses `crowd`, `target` and
        // `stop` by reference.
        readers.join();
    }
    {
        // (b) 780 connections that send nothing, each reopened as soon as the service closes it.
        Crowd crowd;
        if (!startCrowd(crowd, 0)) {
            return 1;
        }
        std::atomic<bool> stop{false};
        std::thread idlers([&] {
            std::vector<int> fds;
            for (int i = 0; i < 780; ++i) {
                fds.push_back(unreadRequest(crowd.port, {}));
            }
            while (!stop) {
                // By reference, so that a reopened connection takes the place of the old one and
                // the number of slots stays at 780.
                for (int& fd : fds) {
                    char byte;
                    // Without waiting, recv() gives 0 when the service has closed its side; an
                    // open connection with nothing to read gives -1 and is kept. A slot that could
                    // not connect earlier is tried again here.
                    if (fd < 0 || ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0) {
                        if (fd >= 0) {
                            ::close(fd);
                        }
                        fd = unreadRequest(crowd.port, {});
                    }
                }
                // Keeps this loop from using a whole processor core, which would disturb the
                // figures of shop B.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            closeAll(fds);
        });
        std::this_thread::sleep_for(std::chrono::seconds(2));
        printB("(b) 780 idle connections held",
               measureB(crowd.port, crowd.shops[0], crowd.bPdf, crowd.bParty, samples));
        stop = true;
        idlers.join();
    }
    {
        // (c) four shops each hold 32 unread 6.4 MB pages and 8 event streams never read.
        Crowd crowd;
        if (!startCrowd(crowd, 4)) {
            return 1;
        }
        for (int s = 1; s <= 4; ++s) {
            wideCustomers(crowd.port, crowd.shops[static_cast<std::size_t>(s)], 100, 64);
        }
        // Read after the customers are stored and before the pages are asked for, so that the
        // memory used by the set-up can be told from the peak under load.
        const double before = peakMb(crowd.service);
        std::vector<int> held;
        for (int s = 1; s <= 4; ++s) {
            const std::string& token = crowd.shops[static_cast<std::size_t>(s)].token;
            // With the pages below this makes 40 connections a shop and 160 in all, the streams
            // first.
            for (int i = 0; i < 8; ++i) {
                held.push_back(unreadRequest(crowd.port, rawGet("/api/app/notifications/stream", token)));
            }
            for (int i = 0; i < 32; ++i) {
                held.push_back(unreadRequest(crowd.port, rawGet("/api/app/customers?page=1&limit=100", token)));
            }
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        printB("(c) four shops hold unread pages and streams",
               measureB(crowd.port, crowd.shops[0], crowd.bPdf, crowd.bParty, samples));
        std::printf("  %-44s service peak memory %.0f MB (%.0f MB before the unread pages)\n", "(c)",
                    peakMb(crowd.service), before);
        closeAll(held);
    }
    {
        // (d) a shop searches its four bills of 25,000 lines (about 30 MB each) over and over.
        Crowd crowd;
        if (!startCrowd(crowd, 1)) {
            return 1;
        }
        const Shop& a = crowd.shops[1];
        bench::json party = post(crowd.port, a, "/customers", {{"name", "Ravi"}, {"phone", "9000000001"}})["customer"];
        bench::json items = bench::json::array();
        for (int i = 0; i < 25000; ++i) {
            // The name has 100 characters (13 + 87) and the description 1,000, so 25,000 lines
            // hold 27.5 million characters; the field names and numbers bring a bill to about 30
            // MB.
            items.push_back({{"name", "Basmati rice " + std::string(87, 'b')},
                             {"description", std::string(1000, 'd')},
                             {"quantity", 1},
                             {"rate", 10},
                             {"gstRate", 0},
                             {"amount", 10}});
        }
        // The totals match the lines: 25,000 x 10 = 250,000.
        for (int b = 0; b < 4; ++b) {
            post(crowd.port, a, "/bills",
                 {{"customer", party["_id"]},
                  {"billNumber", "Basmati " + std::to_string(b)},
                  {"status", "sent"},
                  {"lineItems", items},
                  {"subtotal", 250000},
                  {"totalAmount", 250000}});
        }
        std::atomic<bool> stop{false};
        std::atomic<int> searches{0};
        std::thread searching([&] {
            httplib::Client c("127.0.0.1", crowd.port);
            c.set_read_timeout(300, 0);
            while (!stop) {
                // The word searched for stands in the bill numbers and in the name of each line,
                // there with a capital letter.
                auto r = c.Get("/api/app/search?q=basmati&limit=50", a.headers());
                searches += r && r->status == 200 ? 1 : 0;
            }
        });
        std::this_thread::sleep_for(std::chrono::seconds(2));
        printB("(d) a shop searches four 25,000-line bills",
               measureB(crowd.port, crowd.shops[0], crowd.bPdf, crowd.bParty, samples));
        stop = true;
        // Waits for the search under way, so the number printed next is final.
        searching.join();
        std::printf("  %-44s %d searches answered meanwhile\n", "(d)", searches.load());
    }
    {
        // 40 unread pages of 1,000 customers of 64.5 KB (64.5 MB each) from one shop.
        Crowd crowd;
        if (!startCrowd(crowd, 1)) {
            return 1;
        }
        // As many customers as the limit of 1,000 in the request below, so that a single page can
        // carry them all.
        wideCustomers(crowd.port, crowd.shops[1], 1000, 64);
        const double before = peakMb(crowd.service);
        std::vector<int> held;
        for (int i = 0; i < 40; ++i) {
            held.push_back(
                unreadRequest(crowd.port, rawGet("/api/app/customers?page=1&limit=1000", crowd.shops[1].token)));
        }
        // Longer than the 2 s of the other crowds: a page here is ten times the size of one in
        // (c).
        std::this_thread::sleep_for(std::chrono::seconds(8));
        // A fifth of the rounds, but at least one: 50 gives 10, and 3 gives 1.
        BFigures f = measureB(crowd.port, crowd.shops[0], crowd.bPdf, crowd.bParty, std::max(1, samples / 5));
        printB("(e) 40 unread 64.5 MB pages of one shop", f);
        std::printf("  %-44s service peak memory %.0f MB (%.0f MB before the unread pages)\n", "(e)",
                    peakMb(crowd.service), before);
        closeAll(held);
    }
    return 0;
}

}  // namespace

// Reads the options, then runs the chosen parts in a fixed order. Their results are joined with
// |=, so a part that answers 1 makes the exit code 1 but does not keep the later parts from
// running.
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
    // Goes through names and values in pairs. A last name without a value is not read, and an
    // unknown name is passed over together with its value.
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
            // 0 is allowed here and for --renders, which leaves that half of the load out. The
            // options with a lower bound of 1 need it, because atoi() gives 0 for text that is not
            // a number.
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
            // A given list replaces the default counts and does not add to them: "5000,20000"
            // measures just these two.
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
        // The bill has a fixed 2,000 lines here; --lines applies to the render part alone.
        status |= sharesUnderLoad(unread, renders, 2000, samples);
    }
    if (part == "entry" || part == "all") {
        // The start gets at least 300 s: the default of 120 is raised to 300, while 600 stays 600.
        status |= entryCost(partyEntries, samples, std::max(giveUp, 300));
    }
    if (part == "crowds" || part == "all") {
        std::printf("Load average before: %s", bench::loadAverage().c_str());
        status |= crowds(samples);
        std::printf("Load average after: %s", bench::loadAverage().c_str());
    }
    return status;
}
