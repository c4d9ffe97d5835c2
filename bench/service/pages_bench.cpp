// What a list page costs at depth: page 1 and page 1,000 of the ledger entries of the large shop
// (--seed-large, 10,000 customers and 101,000 entries by default), asked for by number, and the
// 1,010 pages one after another as a reload reads them. Prints medians over the runs.
//   mintora_bench_service_pages [--customers N] [--runs N]
#include "bench_client.h"
#include "process.h"

#include <cstdio>
#include <cstring>

namespace {

const std::string kCode = "123456";
const std::string kLargeShopPhone = "9876500009";

using bench::millisSince;

}  // namespace

int main(int argc, char** argv)
{
    int customers = 10000;
    int runs = 21;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--customers") == 0) {
            customers = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    std::printf("Starting the local service with --seed-large %d ...\n", customers);
    std::fflush(stdout);
    svctest::ServiceProcess service;
    // Seeding comes before the listening line.
    if (!service.start({"--test-otp", kCode, "--seed-large", std::to_string(customers)}, std::chrono::seconds(1200)) ||
        !service.waitForText("Large shop: sign in with")) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    const int port = service.port();
    std::string token = bench::signIn(port, kLargeShopPhone, kCode);
    if (token.empty()) {
        std::fprintf(stderr, "cannot sign in to the large shop\n");
        return 1;
    }
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_read_timeout(60, 0);
    const httplib::Headers headers{{"Authorization", "Bearer " + token}};
    auto fetch = [&](int page, std::size_t* bytes = nullptr) {
        auto started = std::chrono::steady_clock::now();
        auto answer =
            client.Get(("/api/app/transactions?page=" + std::to_string(page) + "&limit=100").c_str(), headers);
        double took = millisSince(started);
        if (!answer || answer->status != 200) {
            std::fprintf(stderr, "page %d failed\n", page);
            std::exit(1);
        }
        if (bytes) {
            *bytes = answer->body.size();
        }
        return took;
    };
    auto total =
        bench::json::parse(client.Get("/api/app/transactions?page=1&limit=100", headers)->body)["data"]["pagination"];
    const int pages = total["pages"].get<int>();
    std::printf("Entries: %d in %d pages of 100\n", total["total"].get<int>(), pages);

    // Asked for by number: each page 1,000 comes after a page 1, as a jump.
    std::vector<double> first;
    std::vector<double> deep;
    std::size_t firstBytes = 0;
    std::size_t deepBytes = 0;
    for (int run = 0; run < runs; ++run) {
        first.push_back(fetch(1, &firstBytes));
        deep.push_back(fetch(1000, &deepBytes));
    }
    auto one = bench::spreadOf(first);
    auto thousand = bench::spreadOf(deep);
    std::printf("Page 1:     median %7.3f ms, slowest %7.3f ms (%zu bytes, %d runs)\n", one.median, one.max, firstBytes,
                runs);
    std::printf("Page 1,000: median %7.3f ms, slowest %7.3f ms (%zu bytes, %d runs)\n", thousand.median, thousand.max,
                deepBytes, runs);

    // One after another, as a reload reads them.
    std::vector<double> passes;
    for (int run = 0; run < 3; ++run) {
        auto started = std::chrono::steady_clock::now();
        for (int page = 1; page <= pages; ++page) {
            fetch(page);
        }
        passes.push_back(millisSince(started));
    }
    std::printf("All %d pages one after another: median %.0f ms (3 passes)\n", pages, bench::spreadOf(passes).median);
    return 0;
}
