#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace svc {

// Something a request waits for before a worker takes it (a render slot), holding no worker meanwhile.
class Turn {
public:
    virtual ~Turn() = default;
    // Calls `go` once the request may run: at once, or later from another thread.
    virtual void whenReady(std::function<void()> go) = 0;
    // Around the request's run on its worker thread.
    virtual void enter() {}
    virtual void leave() {}
};

// What the receiving thread learns of a request from its headers.
struct RequestClass {
    // A body longer than this is not read: the routes refuse it from its headers.
    std::size_t bodyLimit = 0;
    // Whose share of the service the request takes (a shop); empty: it is not counted.
    std::string owner;
    // Whether it waits for a Turn before a worker takes it.
    bool waits = false;
    // Its owner's bound of requests in flight, when not the common one (0).
    std::size_t inFlight = 0;
    // The answer to the owner at its bound (429).
    std::string busyCode = "SHOP_BUSY";
    std::string busyMessage = "Too many requests of this shop are in progress. Please try again in a moment.";
};

struct ConnectionLimits {
    // The whole request (headers and body) must arrive within this time of its first byte.
    std::chrono::milliseconds requestTime{5000};
    // A kept-alive connection without a request is closed after this time.
    std::chrono::milliseconds idleTime{5000};
    // A new connection that has not sent its first request in this time gives its place up.
    std::chrono::milliseconds firstRequestTime{1000};
    // After an answer, the worker waits this long for the connection's next request before it
    // hands the connection back to the receiving thread: a client reading a list page by page
    // asks for the next page within a millisecond or so, and the hand-over there and back costs
    // two thread wake-ups. Only while at most half the workers are busy.
    std::chrono::milliseconds lingerTime{3};
    // A write that makes no progress for this long ends the connection: an answer its caller does
    // not read is given up.
    std::chrono::milliseconds writeTime{10000};
    // An answer is handed whole to the receiving thread, which writes it as its reader takes it: no
    // worker waits for a slow reader. An answer made part by part (a statement, an event stream) is
    // written by its worker, which waits once this much of it is still unsent.
    std::size_t unsentPartsBytes = 1024 * 1024;
    // Workers that run requests (an open event stream holds one for as long as it lasts).
    int workers = 128;
    // Requests of one owner in flight at once: received whole or arriving, waiting for their turn,
    // being served and their answers being written. Past it a request is answered 429 from its
    // headers, its body unread.
    std::size_t perOwner = 32;
    // Requests of one owner on workers at once; the rest of its requests wait as connections.
    std::size_t perOwnerWorkers = 8;
    // Told of an owner's answer bytes not yet written as they change (more: > 0, written: < 0).
    std::function<void(const std::string& owner, std::int64_t bytes)> unsent;
    // Connections kept open; past it an idle one is closed to let a new one in (see evictLongestIdle).
    std::size_t maxConnections = 768;
    std::size_t maxHeaderBytes = 64 * 1024;
    // The request line, and one header line (the library's own limits): longer ones are answered 414
    // and 431, and the connection closed.
    std::size_t maxHeaderLineBytes = 8192;
    // A body with a larger stated length is not read: the routes refuse it from its headers.
    std::size_t maxBodyBytes = 40 * 1024 * 1024;
    // A request's class from its method, its target as sent, its bearer token (empty: none) and its
    // stated body length: its own body bound below the one above (a request that cannot be signed in
    // is refused before a large body is read), its owner and whether it waits for a turn.
    std::function<RequestClass(std::string_view method, std::string_view target, std::string_view bearer,
                               std::size_t bodyBytes)>
        classify;
    // The turn a waiting request of this owner waits for.
    std::function<std::shared_ptr<Turn>(const std::string& owner)> turnFor;
    std::size_t requestsPerConnection = 1000;
};

// Tests only: the steps of a request a test waits for, or holds the server at. The hook runs on the
// thread at that step (the receiving thread's, a worker's or the stopping one's).
enum class ServerStep {
    // A whole request waits for one of its owner's worker places (ConnectionLimits::perOwnerWorkers).
    WaitsForPlace,
    // A whole request is among those waiting for their turn, before its turn is asked for.
    WaitsForTurn,
    // A worker handed an answer to the receiving thread with `bytes` of it not yet written.
    AnswerUnread,
    // A worker waits for its reader to take more of an answer made part by part.
    WaitsForReader,
    // A stop has ended the receiving thread and waits for the workers.
    StopWaitsForWorkers,
};
// Tests only: runs `hook` at each step with the request's owner and the step's bytes; none after a
// call without one.
void setServerHookForTests(std::function<void(ServerStep step, const std::string& owner, std::size_t bytes)> hook = {});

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

    enum class Progress { Partial, Complete, Refused };
    // Whether the connection's buffer holds a whole request (see http_server_receive.cpp).
    Progress progress(Connection& c);
    // Counts a request against its owner's bound; false when the owner is at it.
    bool count(Connection& c);
    // The request's answer is written: its count and its turn end.
    void endRequest(Connection& c);
    enum class Admission { Run, Later, Refused };
    // A whole request: runs now, waits for its turn (then a worker takes it), or was answered 429.
    Admission admit(Connection* c);
    // Answers 429 (its owner is at its bound) and closes.
    void refuseBusy(Connection* c);
    // Takes a worker's place of the request's owner, or queues it for one; false: queued.
    bool takeWorkerPlace(Connection* c);
    // Gives the place back; the owner's next queued request takes it.
    void leaveWorkerPlace(Connection* c);
    // The answer is written: the connection's next request, if whole, is admitted; false: close it.
    enum class Next { Run, Wait, Close };
    Next afterAnswer(Connection& c, bool close);
    // Writes what the socket takes of the connection's unsent answer without waiting; false: the
    // connection failed.
    static bool writeSome(const ConnectionLimits& limits, Connection& c);
    // Closes the held connection idle longest (no answer being written, no byte of a request
    // arrived), of those idle since before `asked` (when a new connection past the cap asked for
    // room); false when there is none yet.
    bool evictLongestIdle(std::vector<Connection*>& held, std::chrono::steady_clock::time_point asked);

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
    // Readable once the server stops (never read): a worker waiting on its client wakes at once.
    int stopSignal_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<Connection*> incoming_;
    std::size_t open_ = 0;
    // When each new connection past the cap came, each to be made room for by closing an idle one.
    std::vector<std::chrono::steady_clock::time_point> evictions_;
    std::unordered_map<std::string, std::size_t> onWorkers_;
    std::unordered_map<std::string, std::vector<Connection*>> queued_;
    std::unordered_map<std::string, std::size_t> inFlight_;
    // Connections whose request waits for its turn, holding no worker.
    std::unordered_set<Connection*> waiting_;
    std::atomic<int> busyWorkers_{0};
    bool shutDown_ = false;
    std::thread receiver_;
    std::unique_ptr<httplib::ThreadPool> workers_;
};

}  // namespace svc
