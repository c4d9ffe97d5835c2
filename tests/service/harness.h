#pragma once

#include "raw_connection.h"
#include "service.h"

#include <gtest/gtest.h>
#include <regex>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svctest {

using svc::json;

struct Reply {
    int status = 0;  // 0: no answer
    json body;  // the parsed envelope (null when the body is not JSON)
    std::string raw;
    std::string contentType;

    const json& data() const { return body.at("data"); }
    bool ok() const { return status >= 200 && status < 300 && body.value("success", false); }
};

struct Part {
    std::string name;
    std::string content;
    std::string filename;  // empty: a text part
    std::string contentType = "application/octet-stream";
};

// A service on a free port of 127.0.0.1 with its own database, serving from a thread.
class RunningService {
public:
    explicit RunningService(svc::Options options = {});
    ~RunningService();

    int port() const { return port_; }
    // Stops the service as a stop signal does; returns once it has ended.
    void stop();
    // Every byte the service has written to disk so far.
    std::string storedBytes();
    svc::Service& service() { return *service_; }
    std::vector<std::string> consoleLines();
    // The code of the last "One-time code for <phone>: <code>" line of that phone.
    std::string lastCode(const std::string& phone);

private:
    std::filesystem::path dir_;
    std::unique_ptr<svc::Service> service_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> console_;
};

// An HTTP client that speaks to /api/app the way the application does.
class Api {
public:
    explicit Api(int port, std::string token = {}) : port_(port), token_(std::move(token)) {}

    Reply call(const std::string& method, const std::string& path, const json* body = nullptr,
               const std::string& authToken = "\x01");
    Reply get(const std::string& path) { return call("GET", path); }
    Reply post(const std::string& path, const json& body) { return call("POST", path, &body); }
    Reply post(const std::string& path) { return call("POST", path); }
    Reply put(const std::string& path, const json& body) { return call("PUT", path, &body); }
    Reply patch(const std::string& path) { return call("PATCH", path); }
    Reply patch(const std::string& path, const json& body) { return call("PATCH", path, &body); }
    Reply del(const std::string& path) { return call("DELETE", path); }
    Reply del(const std::string& path, const json& body) { return call("DELETE", path, &body); }
    Reply raw(const std::string& method, const std::string& path, const std::string& body,
              const std::string& contentType);
    Reply multipart(const std::string& method, const std::string& path, const std::vector<Part>& parts);
    // A plain GET of an absolute URL on this machine, without any header.
    Reply fetch(const std::string& url);

    const std::string& accessToken() const { return token_; }
    void setToken(std::string t) { token_ = std::move(t); }
    // The same client, sending this header as well with every request.
    Api withHeader(const std::string& name, const std::string& value) const
    {
        Api copy = *this;
        copy.headers_.emplace_back(name, value);
        return copy;
    }

private:
    Reply send(httplib::Request& req);
    int port_;
    std::string token_;
    std::vector<std::pair<std::string, std::string>> headers_;
};

// Registers and verifies a new account with the code `codeOf` answers after registering; answers
// the verify answer's data (tokens).
json signUp(int port, const std::string& phone, const std::function<std::string()>& codeOf,
            const std::string& name = "Asha Patil", const std::string& business = "Asha Kirana");
json signUp(RunningService& service, const std::string& phone, const std::string& name = "Asha Patil",
            const std::string& business = "Asha Kirana");
// A signed-in client of a new account.
Api signedIn(RunningService& service, const std::string& phone);
// The same on a service program started with "--test-otp <kTestCode>".
inline const std::string kTestCode = "123456";
Api signedIn(int port, const std::string& phone);

// The status of an HTTP answer's first line ("HTTP/1.1 413 ..."), 0 when there is none.
int statusOf(const std::string& answer);
// Opens the notification stream on `c`; answers its status (the stream lasts while `c` is open).
int openStream(RawConnection& c, const std::string& token);
// The end of a chunked answer: an event stream that the service ended.
inline const std::string kLastChunk = "0\r\n\r\n";

// Saved-record helpers (answers the saved record).
json makeCustomer(Api& api, const std::string& name, const std::string& phone = "9000000001");
json partyRef(const json& party, const std::string& type = "customer");
// POSTs `body` to `path`, expects 201 and answers the saved record under `key` (an empty object
// after a recorded failure).
json created(Api& api, const std::string& path, const std::string& key, const json& body);

// Smallest valid files.
std::string pngBytes(std::size_t size = 64);

}  // namespace svctest
