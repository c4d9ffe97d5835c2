// What one request body costs the service program in memory: for each body, a fresh service's peak
// memory (VmHWM) before and after it, against the body's size, with its answer and time:
//  - 40 MB of small numbers without sign-in (a code request);
//  - 40 MB of small numbers to a signed-in record path;
//  - the largest bill the service takes: 25,000 lines with names and descriptions of 100 characters;
//  - a body of 16 KB without sign-in.
// The load average of the machine is printed before and after.
//   mintora_bench_service_body_cost [--binary PATH]   (PATH: another build of the service, to compare)
#include "bench_client.h"
#include "process.h"
#include "raw_connection.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
const std::string kCode = "123456";

int statusOf(const std::string& answer)
{
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A JSON object of `record`'s keys and a list of ones under "x", `size` bytes in all.
std::string smallNumbers(const std::string& record, std::size_t size)
{
    std::string body = record.substr(0, record.size() - 1) + R"(,"x":[1)";
    body.reserve(size);
    while (body.size() + 4 <= size) {
        body += ",1";
    }
    body += "]}";
    return body;
}

std::string largestBill(const std::string& customerId)
{
    const std::string name(100, 'N');
    const std::string description(100, 'D');
    bench::json lines = bench::json::array();
    for (int i = 0; i < 25000; ++i) {
        lines.push_back({{"name", name},
                         {"quantity", 1},
                         {"rate", 1},
                         {"discount", 0},
                         {"product", nullptr},
                         {"unit", "piece"},
                         {"description", description},
                         {"gstRate", 0},
                         {"gstAmount", 0},
                         {"amount", 1}});
    }
    return bench::json{{"customer", customerId},
                       {"status", "sent"},
                       {"lineItems", lines},
                       {"subtotal", 25000},
                       {"discountAmount", 0},
                       {"gstAmount", 0},
                       {"roundOff", 0},
                       {"totalAmount", 25000},
                       {"paidAmount", 0},
                       {"dueAmount", 25000},
                       {"billDate", "2026-03-05T10:00:00.000"}}
        .dump();
}

struct Measure {
    std::string what;
    std::string path;
    bool signedIn;
    // The body, given the signed-in shop's customer id.
    std::string (*body)(const std::string& customerId);
};

void run(const std::string& binary, const Measure& m)
{
    svctest::ServiceProcess service;
    if (!binary.empty()) {
        service.setBinary(binary);
    }
    if (!service.start({"--test-otp", kCode})) {
        std::fprintf(stderr, "the service did not start\n");
        std::exit(1);
    }
    const int port = service.port();
    std::string token;
    std::string customerId;
    if (m.signedIn) {
        token = bench::signIn(port, "9811111111", kCode, "Shop A");
        httplib::Client client("127.0.0.1", port);
        auto r = client.Post("/api/app/customers", {{"Authorization", "Bearer " + token}},
                             R"({"name":"Ravi","phone":"9000000001"})", "application/json");
        customerId = r && r->status == 201 ? bench::json::parse(r->body)["data"]["customer"].value("_id", "") : "";
    }
    const std::string body = m.body(customerId);
    const long before = bench::statusKb(service.pid(), "VmHWM:");
    svctest::RawConnection c(port);
    const auto start = Clock::now();
    c.send("POST /api/app" + m.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
           (token.empty() ? std::string() : "Authorization: Bearer " + token + "\r\n") +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    const std::string answer = c.read("\r\n\r\n", 300s);
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const long after = bench::statusKb(service.pid(), "VmHWM:");
    const double bodyMb = static_cast<double>(body.size()) / 1e6;
    const double grewMb = static_cast<double>(after - before) / 1024.0;
    std::printf(
        "%-58s body %8.3f MB  answer %d in %8.0f ms  peak memory %6ld -> %6ld MB  (+%7.1f MB, %5.1f x the body)\n",
        m.what.c_str(), bodyMb, statusOf(answer), took, before / 1024, after / 1024, grewMb, grewMb / bodyMb);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string binary;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--binary") == 0) {
            binary = argv[i + 1];
        }
    }
    constexpr std::size_t k40Mb = 40 * 1024 * 1024 - 1024;
    const std::vector<Measure> measures = {
        {"40 MB of small numbers to a code request, no sign-in", "/auth/send-otp", false,
         [](const std::string&) { return smallNumbers(R"({"phone":"9811111111","purpose":"login"})", k40Mb); }},
        {"40 MB of small numbers to a customer, signed in", "/customers", true,
         [](const std::string&) { return smallNumbers(R"({"name":"Asha","phone":"9000000002"})", k40Mb); }},
        {"the largest bill taken (25,000 lines), signed in", "/bills", true, largestBill},
        {"16 KB to a code request, no sign-in", "/auth/send-otp", false,
         [](const std::string&) {
             std::string body = R"({"phone":"9811111111","purpose":"login"})";
             return body + std::string(16 * 1024 - body.size(), ' ');
         }},
    };
    std::printf("service: %s\nload average before: %s\n", binary.empty() ? "this build" : binary.c_str(),
                loadAverage().c_str());
    for (const auto& m : measures) {
        run(binary, m);
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    return 0;
}
