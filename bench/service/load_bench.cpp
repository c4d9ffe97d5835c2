// How long an ordinary request takes while clients hold connections open: the notification streams
// at their cap (48) and 200 clients that send their headers a byte at a time and never finish.
// Prints the median and the slowest of the ordinary requests, without that load and with it.
//   mintora_bench_service_load [--slow N] [--requests N]
#include "bench_client.h"
#include "process.h"
#include "raw_connection.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

const std::string kCode = "123456";

// Each ordinary request on a new connection, as a fresh client sends it; alternately a public path
// and a signed-in list.
std::vector<double> ordinaryRequests(int port, const std::string& token, int count)
{
    std::vector<double> millis;
    for (int i = 0; i < count; ++i) {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(30, 0);
        client.set_read_timeout(30, 0);
        auto started = std::chrono::steady_clock::now();
        auto answer = i % 2 == 0 ? client.Get("/api/app/legal/privacy_policy")
                                 : client.Get("/api/app/customers", {{"Authorization", "Bearer " + token}});
        auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        millis.push_back(answer && answer->status == 200 ? took : 30000.0);
    }
    return millis;
}

void report(const char* what, const std::vector<double>& millis)
{
    auto spread = bench::spreadOf(millis);
    std::printf("%-52s median %7.2f ms, slowest %7.2f ms (%zu requests)\n", what, spread.median, spread.max,
                millis.size());
}

}  // namespace

int main(int argc, char** argv)
{
    int slowClients = 200;
    int requests = 50;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--slow") == 0) {
            slowClients = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--requests") == 0) {
            requests = std::atoi(argv[i + 1]);
        }
    }
    svctest::ServiceProcess service;
    if (!service.start({"--test-otp", kCode})) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    const int port = service.port();
    // The streams' cap: 48 in all, 4 per session.
    std::vector<std::string> tokens;
    for (int i = 0; i < 12; ++i) {
        tokens.push_back(bench::signIn(port, "98765100" + std::to_string(10 + i), kCode, "Shop " + std::to_string(i)));
    }
    report("Ordinary requests, nothing else open:", ordinaryRequests(port, tokens[0], requests));

    std::vector<std::unique_ptr<svctest::RawConnection>> streams;
    int open = 0;
    for (const auto& token : tokens) {
        for (int i = 0; i < 4; ++i) {
            streams.push_back(std::make_unique<svctest::RawConnection>(port));
            streams.back()->send("GET /api/app/notifications/stream HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Authorization: Bearer " +
                                 token + "\r\n\r\n");
            open += streams.back()->read("\r\n\r\n", std::chrono::seconds(5)).rfind("HTTP/1.1 200", 0) == 0 ? 1 : 0;
        }
    }
    std::vector<std::unique_ptr<svctest::RawConnection>> slow;
    for (int i = 0; i < slowClients; ++i) {
        slow.push_back(std::make_unique<svctest::RawConnection>(port));
        slow.back()->send("GET /api/app/legal/privacy_policy HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        while (trickling) {
            for (auto& c : slow) {
                c->send("X");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::printf("Open: %d notification streams, %d clients trickling their headers\n", open, slowClients);
    report("Ordinary requests, streams at the cap, slow clients:", ordinaryRequests(port, tokens[0], requests));
    trickling = false;
    trickle.join();
    return 0;
}
