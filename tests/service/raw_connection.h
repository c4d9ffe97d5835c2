#pragma once

#include <chrono>
#include <string>

namespace svctest {

// A plain TCP connection to the service, for what an HTTP client library will not send.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(RawConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Sends all of `bytes`; false when the service closed the connection or refused them.
    bool send(const std::string& bytes);
    // Reads until `until` is in what arrived, the service closes, or `timeout` passes.
    std::string read(const std::string& until, std::chrono::milliseconds timeout);
    // Whether the service closed the connection within `timeout` (reading what it sends meanwhile).
    bool closedWithin(std::chrono::milliseconds timeout);
    // Reads (and drops) what the service sends until it closes the connection; false when the
    // connection failed otherwise.
    bool closedByService();
    void close();

private:
    int fd_ = -1;
};

// A raw GET with the shop's token, that can be left unanswered and dropped.
inline std::string getRequest(const std::string& path, const std::string& token)
{
    return "GET /api/app" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
}

}  // namespace svctest
