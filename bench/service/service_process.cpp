/*
 * Runs the service as a child process and gives a bench the client side to talk to it. start()
 * makes a temporary folder, forks, and reads the child's stdout through a pipe until the port is
 * known; the destructor undoes this from the pid, the descriptor and the folder name kept in the
 * object. signIn() turns the port into an access token over HTTP, while Socket works below HTTP,
 * on raw bytes with a deadline. spreadOf() reduces a list of times to two figures.
 */
#include "service_process.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace bench {

ServiceProgram::~ServiceProgram()
{
    // Waiting after the signal reaps the child and lets it end before its data folder is removed
    // below.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) {
        ::close(out_);
    }
    if (!dir_.empty()) {
        // With an error_code, remove_all() reports a failure without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

int ServiceProgram::start(const std::vector<std::string>& args, const std::string& ready, std::chrono::seconds timeout)
{
    char pattern[] = "/tmp/mintora-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        return 0;
    }
    // Kept from here on, so the destructor removes the folder even when a later step fails.
    dir_ = pattern;
    std::vector<std::string> all{MINTORA_SERVICE_BINARY, "--port", "0", "--data", dir_ + "/bench.db"};
    all.insert(all.end(), args.begin(), args.end());
    int fds[2];
    if (::pipe(fds) != 0) {
        return 0;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        // One line per request on stderr: not wanted here.
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    out_ = fds[0];
    const std::string listening = "listening on http://127.0.0.1:";
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto at = output_.find(listening);
        // The port counts as complete only once a newline follows, since a read can end inside the
        // number: "80" of "8080" would give the wrong port. `ready` is searched from the listening
        // text onwards, so an earlier match does not count.
        if (at != std::string::npos && output_.find(ready, at) != std::string::npos &&
            output_.find('\n', at) != std::string::npos) {
            return std::atoi(output_.c_str() + at + listening.size());
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return 0;
        }
        char buf[4096];
        ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) {
            return 0;
        }
        output_.append(buf, static_cast<std::size_t>(n));
    }
}

std::string signIn(int port, const std::string& phone, const std::string& code, const std::string& business)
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

Socket::Socket(int port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        // With -1, send() answers false and read() answers an empty string instead of touching a
        // closed descriptor.
        fd_ = -1;
    }
}

Socket::~Socket()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool Socket::send(const std::string& bytes)
{
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string Socket::read(const std::string& until, std::chrono::milliseconds timeout)
{
    std::string got;
    auto end = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0 && got.find(until) == std::string::npos) {
        // The deadline covers the whole call, so each poll gets only what is left of it. What
        // arrived by then is still returned.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buf[16384];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

Spread spreadOf(std::vector<double> millis)
{
    if (millis.empty()) {
        return {};
    }
    std::sort(millis.begin(), millis.end());
    // For an even count this is the upper of the two middle values: {1, 2, 3, 4} gives 3.
    return {millis[millis.size() / 2], millis.back()};
}

}  // namespace bench
