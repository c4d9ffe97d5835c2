#pragma once

// The local service program started by a bench program, and the plain HTTP it speaks.
#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

using json = nlohmann::json;

// The service program on a free port with a fresh data file in a temporary folder; stopped and
// removed at the end.
class ServiceProgram {
public:
    ServiceProgram() = default;
    ~ServiceProgram();
    ServiceProgram(const ServiceProgram&) = delete;
    ServiceProgram& operator=(const ServiceProgram&) = delete;

    // Starts it with `args` and waits (up to `timeout`) for its stdout to hold `ready` after the
    // listening line. Answers the port, 0 when it did not start.
    int start(const std::vector<std::string>& args, const std::string& ready, std::chrono::seconds timeout);
    // Everything it printed on stdout so far.
    const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string dir_;
    std::string output_;
};

// Signs in a phone with the fixed one-time code (registering it first when `business` is given);
// answers the access token, empty on failure.
std::string signIn(int port, const std::string& phone, const std::string& code, const std::string& business = {});

// A plain TCP connection to 127.0.0.1.
class Socket {
public:
    explicit Socket(int port);
    ~Socket();
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    bool send(const std::string& bytes);
    // Reads until `until` has arrived (or the peer closes, or `timeout` passes).
    std::string read(const std::string& until, std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
};

// Median and largest of a list of durations, in milliseconds.
struct Spread {
    double median = 0;
    double max = 0;
};
Spread spreadOf(std::vector<double> millis);

}  // namespace bench
