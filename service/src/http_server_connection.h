#pragma once

// The parts of HttpServer that its files share (http_server.cpp: the connections' life and their
// shares of the workers; http_server_receive.cpp: the receiving thread; http_server_serve.cpp: the
// workers and the stream the library reads and writes).
#include "http_server.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace svc {

using Clock = std::chrono::steady_clock;

struct HttpServer::Connection {
    explicit Connection(int fd) : fd(fd) {}
    int fd;
    // Received bytes; those before `offset` were handed to the library.
    std::string buffer;
    std::size_t offset = 0;
    // Bytes of the current request given to the library (from the buffer or the socket).
    std::size_t consumed = 0;
    // Length of the current request once its headers are in (0 before).
    std::size_t need = 0;
    bool started = false;  // the current request's first byte has arrived
    bool peerClosed = false;
    // The status a request too large to read is answered with (414 or 431), before closing.
    int refusal = 0;
    // Both ends' addresses, looked up once: the library asks for them with every request.
    bool addressed = false;
    std::string remoteIp, localIp;
    int remotePort = 0, localPort = 0;
    // Until when the request may still arrive (started), or the connection may stay idle.
    Clock::time_point deadline;
    std::size_t served = 0;
    // The current request's owner and whether it is counted against the owner's bound; `busy`: the
    // owner was at it, so the request is answered 429 unread.
    std::string owner;
    bool counted = false;
    bool busy = false;
    bool waits = false;
    std::size_t inFlightLimit = 0;
    std::string busyCode, busyMessage;
    std::shared_ptr<Turn> turn;
    // Whether the request holds one of its owner's worker places.
    bool onWorker = false;
    // An answer's bytes not yet written (from `outAt`), written from the receiving thread once its
    // worker has let it go (`writing`), and whether the connection closes after it.
    std::string out;
    std::size_t outAt = 0;
    bool writing = false;
    bool closeAfterWrite = false;
    // Since when the connection has waited for its next request (the longest-idle goes first at the cap).
    Clock::time_point idleSince = Clock::now();
    // When the last piece of an answer began to go out: its reader has the answer no earlier.
    Clock::time_point lastSent;

    std::size_t unsent() const { return out.size() - outAt; }
};

// What the library reads a request from and writes its answer to: first the received bytes,
// then the socket, with the request's deadline on every read.
class HttpServer::ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(HttpServer& server, Connection& c) : server_(server), limits_(server.limits_), c_(c) {}

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    // What the socket does not take at once is kept for the receiving thread to write: the worker
    // goes on. Only an answer made part by part waits, once a fair part of it is unsent.
    ssize_t write(const char* ptr, size_t size) override;
    // Sends what the socket takes without waiting; -1 when the connection failed.
    static ssize_t sendNow(int fd, const char* ptr, std::size_t size);
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return c_.fd; }

private:
    // Waits while more than the parts' bound is unsent, writing it as the reader takes it.
    bool makeRoom() const;
    void lookUpAddresses() const;

    HttpServer& server_;
    const ConnectionLimits& limits_;
    Connection& c_;
};

// Tells the test hook (setServerHookForTests) of a step.
void serverStep(ServerStep step, const std::string& owner = {}, std::size_t bytes = 0);

}  // namespace svc
