#pragma once

// What the service's bench programs share: signing in over plain HTTP and reading their figures.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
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
