#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace svc {

struct ConnectionLimits {
    // The whole request (headers and body) must arrive within this time of its first byte.
    std::chrono::milliseconds requestTime{5000};
    // A kept-alive connection without a request is closed after this time.
    std::chrono::milliseconds idleTime{5000};
    // After an answer, the worker waits this long for the connection's next request before it
    // hands the connection back to the receiving thread: a client reading a list page by page
    // asks for the next page within a millisecond or so, and the hand-over there and back costs
    // two thread wake-ups. Only while at most half the workers are busy.
    std::chrono::milliseconds lingerTime{3};
    // A write that makes no progress for this long ends the connection.
    std::chrono::milliseconds writeTime{60000};
    // Workers that run requests (an open event stream holds one for as long as it lasts).
    int workers = 64;
    // Connections held open at once; more are closed at once.
    std::size_t maxConnections = 768;
    std::size_t maxHeaderBytes = 64 * 1024;
    // The request line, and one header line (the library's own limits): longer ones are answered 414
    // and 431, and the connection closed.
    std::size_t maxHeaderLineBytes = 8192;
    // A body with a larger stated length is not read: the routes refuse it from its headers.
    std::size_t maxBodyBytes = 40 * 1024 * 1024;
    // A request's own bound below that, from its method, its target as sent and whether it carries a
    // bearer token (a request that cannot be signed in is refused before a large body is read).
    std::function<std::size_t(std::string_view method, std::string_view target, bool bearer)> bodyLimit;
    std::size_t requestsPerConnection = 1000;
};

// cpp-httplib's server with our own connection handling in place of its thread-per-connection
// loop, whose timeouts bound only each single read: one thread receives every request whole
// (headers and body, within `requestTime`) without holding a worker, and only a complete request
// goes to a worker. So slow or idle clients cannot take the workers from everyone else.
class HttpServer : public httplib::Server {
public:
    explicit HttpServer(ConnectionLimits limits);
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds to 127.0.0.1:`port` (0: any free port) with room for many connections arriving at once;
    // answers the port, or -1.
    int bindLoopback(int port);

    // Ends the accepting loop, also when it has not started yet (the library's stop() does nothing
    // before the loop runs, so a stop right after start-up would be lost).
    void stop();

    // From a handler: the connection closes after this answer (for example when the request's
    // body was left unread, so it cannot be read as the next request).
    static void closeAfterAnswer();
    // From a handler: whether the client of the request has closed its connection.
    static bool clientGone();

private:
    struct Connection;
    class ConnectionStream;
    class InlineQueue;

    // Called by the library for every accepted socket (on its accepting thread, through
    // InlineQueue): hands the socket to the receiving thread.
    bool process_and_close_socket(socket_t sock) override;

    void receiveLoop();
    // Reads what the socket has; answers false when the connection is to be closed.
    bool receive(Connection& c);
    void serve(Connection* c);
    // Whether the connection's next request began to arrive within the linger time (see
    // ConnectionLimits::lingerTime); false at once while many workers are busy.
    bool lingerForNext(Connection& c);
    void park(Connection* c);
    // Answers a request whose line (414) or headers (431) are too long to read, then closes.
    void refuseOversized(Connection* c);
    void close(Connection* c);
    void shutdownConnections();

    ConnectionLimits limits_;
    int epoll_ = -1;
    int wake_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<Connection*> incoming_;
    std::size_t open_ = 0;
    std::atomic<int> busyWorkers_{0};
    bool shutDown_ = false;
    std::thread receiver_;
    std::unique_ptr<httplib::ThreadPool> workers_;
};

}  // namespace svc
