// The service's read-side paths on a large shop: runs the service program with --seed-large 10000
// on a free port and a fresh data file, signs in, adds a customer with a Devanagari name, and prints
// the median and the worst of 20 round trips of each path, the seed time and the data file's size.
// A plain HTTP client, so the figures are the service's alone.
#include "support/service_binary.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// An even count is assumed by measure, which takes the median as the mean of the two middle
// samples, ms[9] and ms[10] here.
constexpr int kRounds = 20;
// Given to the service as --test-otp and sent back by main to /auth/verify-otp, so both sides have
// to use this one constant.
constexpr const char* kCode = "135790";

// Owns the child process and the stream that reads its output. Stopping the child before closing
// the stream means that anything it still prints while shutting down has a reader and cannot raise
// SIGPIPE.
struct Program {
    pid_t pid = -1;
    FILE* out = nullptr;
    ~Program()
    {
        // The guard matters because kill with 0 or -1 signals a whole group of processes instead
        // of one child. A pid of -1 means there is nothing to stop.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out) {
            fclose(out);
        }
    }
};

// Returns once the pipe is open for reading, not once the service is ready; main learns that from
// the output. A failed fork still returns true and shows up there as an immediate end of output.
bool start(Program& program, const std::string& data)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    program.pid = fork();
    if (program.pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        // The request log would drown the figures.
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        // The path appears twice, as the program to run and as its argv[0]. Port 0 has the system
        // pick a free port, which main reads back from the output. The list is variadic, so its
        // end needs a typed null pointer.
        execl(testing_support::serviceBinary(), testing_support::serviceBinary(), "--port", "0", "--data", data.c_str(),
              "--seed-large", "10000", "--test-otp", kCode, static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit skips the exit handlers and the buffered output that
        // the fork copied from the parent.
        _exit(127);
    }
    // With the parent's copy of the write end still open, fgets in main would never see end of
    // file after the child died.
    close(fds[1]);
    program.out = fdopen(fds[0], "r");
    return program.out != nullptr;
}

// Formats a local midnight, or with endOfDay the second before it, which is the last second of the
// previous day. month0 counts from zero and may be 12, since mktime carries it over: (2024, 12, 1,
// true) gives 2024-12-31T23:59:59.000.
std::string localIso(int year, int month0, int day, bool endOfDay)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month0;
    tm.tm_mday = day;
    // Lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm) - (endOfDay ? 1 : 0);
    localtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000", &tm);
    return buf;
}

class Client {
public:
    explicit Client(int port) : http_("127.0.0.1", port) { http_.set_read_timeout(120, 0); }
    // Replaces all headers, so requests made before this call, such as the two sign-in ones, carry
    // no token.
    void setToken(const std::string& token) { headers_ = {{"Authorization", "Bearer " + token}}; }

    httplib::Result get(const std::string& path) { return http_.Get("/api/app" + path, headers_); }
    httplib::Result post(const std::string& path, const json& body)
    {
        return http_.Post("/api/app" + path, headers_, body.dump(), "application/json");
    }

private:
    httplib::Client http_;
    httplib::Headers headers_;
};

// Unwraps the "data" member of a successful answer. No answer at all, or a status of 300 or more,
// ends the program.
json dataOf(const httplib::Result& r)
{
    if (!r || r->status >= 300) {
        std::cerr << "request failed: " << (r ? r->body.substr(0, 300) : std::string("no answer")) << "\n";
        std::exit(1);
    }
    return json::parse(r->body)["data"];
}

// Times the whole callback, including any request body built inside it, but not the status check.
// The round number lets a callback vary its request. One failed round ends the program before this
// path's figures are printed.
void measure(const std::string& label, const std::function<httplib::Result(int)>& call)
{
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i) {
        auto t0 = Clock::now();
        auto r = call(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r || r->status >= 300) {
            std::cerr << label << ": failed " << (r ? r->body.substr(0, 200) : std::string("no answer")) << "\n";
            std::exit(1);
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %8.2f ms   worst %8.2f ms\n", label.c_str(), (ms[kRounds / 2 - 1] + ms[kRounds / 2]) / 2,
                ms.back());
}

}  // namespace

int main()
{
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("mintora-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string data = (dir / "service.db").string();
    Program program;
    // Taken before the fork, so the seed time also covers starting the process.
    auto started = Clock::now();
    if (!start(program, data)) {
        return 1;
    }
    int port = 0;
    char line[512];
    // Skips other output until the line with the port. If the service exits first, the loop ends
    // with port still 0.
    while (fgets(line, sizeof line, program.out)) {
        if (std::sscanf(line, "Mintora service listening on http://127.0.0.1:%d", &port) == 1) {
            break;
        }
    }
    if (port == 0) {
        std::cerr << "the service did not start\n";
        return 1;
    }
    double seedSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("seed (--seed-large 10000: 10,000 customers, 101,000 entries) and start: %.2f s\n", seedSeconds);

    Client api(port);
    dataOf(api.post("/auth/send-otp", {{"phone", "9876500009"}, {"purpose", "login"}}));
    json tokens = dataOf(api.post("/auth/verify-otp", {{"phone", "9876500009"}, {"otp", kCode}}));
    api.setToken(tokens["accessToken"]);
    json hindi =
        dataOf(api.post("/customers", {{"name", "राजेश कुमार किराना स्टोर"}, {"phone", "9823456701"}}))["customer"];

    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const int year = tm.tm_year + 1900;
    // From the first of this month to one second before the first of the next; in December the
    // month index 12 rolls over into January.
    httplib::Params month = {{"from", localIso(year, tm.tm_mon, 1, false)},
                             {"to", localIso(year, tm.tm_mon + 1, 1, true)}};
    std::string thisMonth = httplib::detail::params_to_query_str(month);

    measure("GET /dashboard", [&](int) { return api.get("/dashboard"); });
    measure("GET /insights/outstanding", [&](int) { return api.get("/insights/outstanding"); });
    measure("GET /insights/profit-loss (this month)",
            [&](int) { return api.get("/insights/profit-loss?" + thisMonth); });
    measure("GET /insights/profit-loss (all time)", [&](int) { return api.get("/insights/profit-loss"); });
    measure("GET /insights/trends?days=7", [&](int) { return api.get("/insights/trends?days=7"); });
    measure("GET /insights/cash-flow?months=6", [&](int) { return api.get("/insights/cash-flow?months=6"); });
    char bill[32];
    std::snprintf(bill, sizeof bill, "MN-%d-042", year);
    for (const auto& [label, q] :
         std::vector<std::pair<std::string, std::string>>{{"\"Customer 4321\"", "Customer 4321"},
                                                          {"\"cu\"", "cu"},
                                                          {"phone's last four \"4320\"", "4320"},
                                                          {std::string("bill number \"") + bill + "\"", bill},
                                                          {"\"entry\" (100,000 entries)", "entry"},
                                                          {"\"zzq\" (nowhere)", "zzq"},
                                                          {"Devanagari name", "राजेश कुमार"}}) {
        // Escapes the spaces and the Devanagari letters for the URL.
        std::string query = httplib::detail::params_to_query_str({{"q", q}, {"limit", "25"}});
        measure("GET /search " + label, [&, query](int) { return api.get("/search?" + query); });
    }
    measure("GET /defaulters/check?phone=", [&](int) { return api.get("/defaulters/check?phone=7000004320"); });

    json customer = dataOf(api.get("/search?q=Customer%204321&limit=1"))["results"]["customers"][0];
    std::string customerId = customer["_id"];
    measure("GET /customers/{id}/statement (csv)",
            [&](int) { return api.get("/customers/" + customerId + "/statement?format=csv"); });

    json lines = json::array();
    // Quantities cycle from 1 to 5 and rates climb from 10 to 209: i = 7 gives "Item 8", quantity
    // 3, rate 17.
    for (int i = 0; i < 200; ++i) {
        lines.push_back({{"name", "Item " + std::to_string(i + 1)},
                         {"quantity", 1 + i % 5},
                         {"rate", 10 + i},
                         {"gstRate", 18},
                         {"discount", 0}});
    }
    json saved = dataOf(api.post("/bills",
                                 {{"customer", hindi["_id"]},
                                  {"lineItems", lines},
                                  {"gstAmount", 1},
                                  {"status", "sent"},
                                  {"billDate", localIso(year, tm.tm_mon, tm.tm_mday, false)}}))["bill"];
    measure("GET /bills/{id}/pdf (200 lines)",
            [&](int) { return api.get("/bills/" + saved["_id"].get<std::string>() + "/pdf"); });

    // Runs last, so its 10,000 posted rows cannot weigh on the read paths above. Names and phones
    // differ across rounds: round 3, i = 7 gives "Imported 1507" and 6000001507. The LL keeps
    // numbers beyond the range of a 32-bit int intact.
    measure("POST /customers/bulk (500 rows)", [&](int round) {
        json items = json::array();
        for (int i = 0; i < 500; ++i) {
            items.push_back({{"name", "Imported " + std::to_string(round * 500 + i)},
                             {"phone", std::to_string(6000000000LL + round * 500 + i)},
                             {"openingBalance", i % 3 * 100}});
        }
        return api.post("/customers/bulk", {{"items", items}});
    });

    kill(program.pid, SIGTERM);
    waitpid(program.pid, nullptr, 0);
    // Keeps the destructor from signalling a pid that has already been reaped and may belong to
    // another process.
    program.pid = -1;
    // After a clean stop the write-ahead log is folded into the file.
    std::printf("data file: %.1f MB\n", static_cast<double>(std::filesystem::file_size(data)) / 1e6);
    std::filesystem::remove_all(dir);
    return 0;
}
