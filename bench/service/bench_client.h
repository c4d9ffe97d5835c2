#pragma once

// What the service's bench programs share: starting the service, signing in over plain HTTP and
// reading their figures.
#include "process.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using json = nlohmann::json;

// Signs in a phone with the fixed one-time code (registering it first when `business` is given);
// answers the access token, empty on failure.
inline std::string signIn(int port, const std::string& phone, const std::string& code, const std::string& business = {})
{
    httplib::Client client("127.0.0.1", port);
    auto post = [&](const char* path, const json& body) {
        return client.Post((std::string("/api/app") + path).c_str(), body.dump(), "application/json");
    };
    if (!business.empty()) {
        post("/auth/register", {{"phone", phone}, {"name", business}, {"businessName", business}});
    } else {
        post("/auth/send-otp", {{"phone", phone}, {"purpose", "login"}});
    }
    auto verified = post("/auth/verify-otp", {{"phone", phone}, {"otp", code}, {"platform", "desktop"}});
    if (!verified || verified->status != 200) {
        return {};
    }
    return json::parse(verified->body)["data"].value("accessToken", "");
}

// A field of /proc/<pid>/status in kB ("VmHWM:", "VmRSS:"); 0 when the process or field is gone.
inline long statusKb(pid_t pid, const char* key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::atol(line.c_str() + std::strlen(key));
        }
    }
    return 0;
}

// A signed-in shop: its access token, as the header its requests carry.
struct Shop {
    std::string token;
    httplib::Headers headers() const { return {{"Authorization", "Bearer " + token}}; }
};

// Starts `service` with the fixed one-time code `code` and signs in `count` shops (1 or 2): shop A
// (9811111111), then shop B (9822222222). Empty (said on stderr) when the service did not start.
inline std::vector<Shop> startWithShops(svctest::ServiceProcess& service, const std::string& code, int count)
{
    if (!service.start({"--test-otp", code})) {
        std::fprintf(stderr, "the service did not start\n");
        return {};
    }
    const std::pair<const char*, const char*> shops[] = {{"9811111111", "Shop A"}, {"9822222222", "Shop B"}};
    std::vector<Shop> signedIn;
    for (int i = 0; i < count && i < 2; ++i) {
        signedIn.push_back({signIn(service.port(), shops[i].first, code, shops[i].second)});
    }
    return signedIn;
}

// Posts `body` as `shop` and answers the answer's data; a failure ends the bench, said on stderr.
inline json post(int port, const Shop& shop, const std::string& path, const json& body)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(300, 0);
    auto r = client.Post(("/api/app" + path).c_str(), shop.headers(), body.dump(), "application/json");
    if (!r || r->status >= 300) {
        std::fprintf(stderr, "POST %s failed: %s\n", path.c_str(), r ? r->body.substr(0, 200).c_str() : "no answer");
        std::exit(1);
    }
    return json::parse(r->body)["data"];
}

// The first line of /proc/loadavg, with its line end: the machine's load while the bench ran.
inline std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line + "\n";
}

inline double millisSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Median and largest of a list of durations.
struct Spread {
    double median = 0;
    double max = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

}  // namespace bench
