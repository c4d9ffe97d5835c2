#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace svc {

namespace {

using Clock = std::chrono::steady_clock;

thread_local bool closeAfterThisAnswer = false;
// A connection's receive buffer past this size is let go once the library has read all of it.
constexpr std::size_t kKeptBufferBytes = 256 * 1024;
// New connections let in past the cap at once, each closing an idle one.
constexpr std::size_t kEvictionsAtOnce = 64;
thread_local int currentClient = -1;

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Waits up to `timeout` for `events` on the socket.
bool waitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd p{fd, events, 0};
    for (;;) {
        int n = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(0, timeout.count())));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

void addressOf(int fd, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0) {
        return;
    }
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

}  // namespace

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

// Whether the connection's buffer holds a whole request. Once the headers are in, the request's
// length is known: the headers plus the stated body. A body sent without a length, one waiting
// for "100 Continue", or one larger than the routes take is left to the routes, which answer from
// the headers; so is the body of a request whose owner is at its bound (answered 429).
HttpServer::Progress HttpServer::progress(Connection& c)
{
    const ConnectionLimits& limits = limits_;
    std::string_view data(c.buffer.data() + c.offset, c.buffer.size() - c.offset);
    if (c.need == 0) {
        std::size_t crlf = data.find("\r\n\r\n");
        std::size_t lf = data.find("\n\n");
        std::size_t headerBytes = std::string_view::npos;
        if (crlf != std::string_view::npos) {
            headerBytes = crlf + 4;
        }
        if (lf != std::string_view::npos && lf + 2 < headerBytes) {
            headerBytes = lf + 2;
        }
        if (headerBytes == std::string_view::npos && data.size() <= limits.maxHeaderBytes) {
            return Progress::Partial;
        }
        if (headerBytes == std::string_view::npos || headerBytes > limits.maxHeaderBytes) {
            // Which part is too long: the request line (414) or the headers after it (431).
            const bool lineEnds = data.substr(0, limits.maxHeaderBytes).find('\n') != std::string_view::npos;
            c.refusal = lineEnds ? 431 : 414;
            return Progress::Refused;
        }
        std::string_view headers = data.substr(0, headerBytes);
        if (headers.find('\n') > limits.maxHeaderLineBytes) {
            c.refusal = 414;
            return Progress::Refused;
        }
        std::size_t body = 0;
        bool bodyLater = false;
        std::string_view bearer;
        for (std::size_t at = headers.find('\n'); at != std::string_view::npos && at + 1 < headers.size();) {
            std::size_t end = headers.find('\n', at + 1);
            std::string_view line = headers.substr(at + 1, end - at - 1);
            at = end;
            // The library reads no longer header line (it would answer 400).
            if (line.size() > limits.maxHeaderLineBytes) {
                c.refusal = 431;
                return Progress::Refused;
            }
            std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) {
                continue;
            }
            std::string_view name = trimmed(line.substr(0, colon));
            std::string_view value = trimmed(line.substr(colon + 1));
            if (sameName(name, "Content-Length")) {
                std::size_t length = 0;
                bool digits = !value.empty() && value.size() <= 18;
                for (char ch : value) {
                    digits = digits && ch >= '0' && ch <= '9';
                    length = length * 10 + static_cast<std::size_t>(ch - '0');
                }
                if (!digits || length > limits.maxBodyBytes) {
                    bodyLater = true;
                } else {
                    body = length;
                }
            } else if (sameName(name, "Transfer-Encoding") || sameName(name, "Expect")) {
                bodyLater = true;
            } else if (sameName(name, "Authorization") && value.size() > 7 && sameName(value.substr(0, 7), "Bearer ")) {
                bearer = trimmed(value.substr(7));
            }
        }
        if (limits.classify) {
            std::string_view line = headers.substr(0, headers.find('\n'));
            const std::size_t space = line.find(' ');
            std::string_view method = line.substr(0, space);
            std::string_view target;
            if (space != std::string_view::npos) {
                target = line.substr(space + 1);
                target = target.substr(0, target.find(' '));
            }
            RequestClass cls = limits.classify(method, target, bearer, body);
            c.owner = std::move(cls.owner);
            c.waits = cls.waits;
            c.inFlightLimit = cls.inFlight;
            c.busyCode = std::move(cls.busyCode);
            c.busyMessage = std::move(cls.busyMessage);
            c.busy = !count(c);
            if (body > cls.bodyLimit || c.busy) {
                bodyLater = true;
                body = 0;
            }
        }
        c.need = headerBytes + (bodyLater ? 0 : body);
    }
    return data.size() >= c.need ? Progress::Complete : Progress::Partial;
}

namespace {

// An encoded "/" stays inside its path segment: the library decodes the path before it routes it,
// so each "%2F" becomes the byte 0xFF, which no UTF-8 text holds (an "%FF" sent as such becomes 0xFE,
// equally no text), and the routes read 0xFF in a segment as "/" (see decodedSegment).
void keepEncodedSlashes(std::string& buffer, std::size_t from)
{
    const std::size_t lineEnd = std::min(buffer.find('\n', from), buffer.size());
    const std::size_t start = buffer.find(' ', from);
    if (start == std::string::npos || start >= lineEnd) {
        return;
    }
    std::size_t end = std::min(buffer.find_first_of(" ?", start + 1), lineEnd);
    for (std::size_t i = start + 1; i < end; ++i) {
        if (buffer[i] == '\xFF') {
            buffer[i] = '\xFE';
        } else if (buffer[i] == '%' && i + 2 < end) {
            const char a = buffer[i + 1];
            const char b = static_cast<char>(std::toupper(static_cast<unsigned char>(buffer[i + 2])));
            if (a == '2' && b == 'F') {
                buffer[i + 1] = 'F';
                buffer[i + 2] = 'F';
            } else if ((a == 'F' || a == 'f') && b == 'F') {
                buffer[i + 2] = 'E';
            }
        }
    }
}

}  // namespace

// What the library reads a request from and writes its answer to: first the received bytes,
// then the socket, with the request's deadline on every read.
class HttpServer::ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(const ConnectionLimits& limits, Connection& c) : limits_(limits), c_(c) {}

    bool is_readable() const override
    {
        return c_.offset < c_.buffer.size() || waitFor(c_.fd, POLLIN, std::chrono::milliseconds(0));
    }

    bool is_writable() const override
    {
        if (!makeRoom()) {
            return false;
        }
        // A client that went away reads as end of stream.
        char byte;
        ssize_t n = ::recv(c_.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }

    ssize_t read(char* ptr, size_t size) override
    {
        if (c_.offset < c_.buffer.size()) {
            std::size_t n = std::min(size, c_.buffer.size() - c_.offset);
            std::memcpy(ptr, c_.buffer.data() + c_.offset, n);
            c_.offset += n;
            c_.consumed += n;
            if (c_.offset == c_.buffer.size() && c_.buffer.capacity() > kKeptBufferBytes) {
                // All handed over (a large body is now the request's own copy): not held twice meanwhile.
                std::string().swap(c_.buffer);
                c_.offset = 0;
            }
            return static_cast<ssize_t>(n);
        }
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c_.deadline - Clock::now());
            if (left.count() <= 0) {
                return -1;
            }
            waitFor(c_.fd, POLLIN, left);
            ssize_t n = ::recv(c_.fd, ptr, size, 0);
            if (n >= 0) {
                c_.consumed += static_cast<std::size_t>(n);
                return n;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return -1;
            }
        }
    }

    // What the socket does not take at once is kept for the receiving thread to write: the worker
    // goes on. Only an answer made part by part waits, once a fair part of it is unsent.
    ssize_t write(const char* ptr, size_t size) override
    {
        if (!makeRoom()) {
            return -1;
        }
        std::size_t sent = 0;
        if (c_.unsent() == 0) {
            c_.lastSent = Clock::now();
            ssize_t n = sendNow(c_.fd, ptr, size);
            if (n < 0) {
                return -1;
            }
            sent = static_cast<std::size_t>(n);
        }
        if (sent < size) {
            c_.out.append(ptr + sent, size - sent);
            if (limits_.unsent && !c_.owner.empty()) {
                limits_.unsent(c_.owner, static_cast<std::int64_t>(size - sent));
            }
        }
        return static_cast<ssize_t>(size);
    }

    // Sends what the socket takes without waiting; -1 when the connection failed.
    static ssize_t sendNow(int fd, const char* ptr, std::size_t size)
    {
        for (;;) {
            ssize_t n = ::send(fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0) {
                return n;
            }
            if (errno == EINTR) {
                continue;
            }
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        lookUpAddresses();
        ip = c_.remoteIp;
        port = c_.remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        lookUpAddresses();
        ip = c_.localIp;
        port = c_.localPort;
    }
    socket_t socket() const override { return c_.fd; }

private:
    // Waits while more than the parts' bound is unsent, writing it as the reader takes it.
    bool makeRoom() const
    {
        while (c_.unsent() > limits_.unsentPartsBytes) {
            if (!waitFor(c_.fd, POLLOUT, limits_.writeTime) || !HttpServer::writeSome(limits_, c_)) {
                return false;
            }
        }
        return true;
    }

    void lookUpAddresses() const
    {
        if (!c_.addressed) {
            addressOf(c_.fd, true, c_.remoteIp, c_.remotePort);
            addressOf(c_.fd, false, c_.localIp, c_.localPort);
            c_.addressed = true;
        }
    }

    const ConnectionLimits& limits_;
    Connection& c_;
};

// The library's accepting loop hands each socket to its task queue: this one passes it straight
// on, and its shutdown (when the loop ends) ends the connections.
class HttpServer::InlineQueue : public httplib::TaskQueue {
public:
    explicit InlineQueue(HttpServer& server) : server_(server) {}
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { server_.shutdownConnections(); }

private:
    HttpServer& server_;
};

HttpServer::HttpServer(ConnectionLimits limits) : limits_(limits)
{
    new_task_queue = [this] { return new InlineQueue(*this); };
    // Exclusive: the library's default also sets SO_REUSEPORT, which lets a second service
    // listen on the same port and take half of the requests.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.idleTime).count());
    set_keep_alive_max_count(limits_.requestsPerConnection);
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || wake_ < 0) {
        throw std::runtime_error("cannot watch connections");
    }
    epoll_event wakeEvent{};
    wakeEvent.events = EPOLLIN;
    wakeEvent.data.ptr = nullptr;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wakeEvent);
    workers_ = std::make_unique<httplib::ThreadPool>(static_cast<std::size_t>(limits_.workers));
    receiver_ = std::thread([this] { receiveLoop(); });
}

HttpServer::~HttpServer()
{
    shutdownConnections();
    ::close(epoll_);
    ::close(wake_);
}

int HttpServer::bindLoopback(int port)
{
    int bound = port == 0 ? bind_to_any_port("127.0.0.1") : (bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound > 0) {
        // The library listens with a backlog of 5: a burst of clients would wait for SYN retries.
        ::listen(svr_sock_, 256);
    }
    return bound;
}

void HttpServer::stop()
{
    socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
    }
}

void HttpServer::closeAfterAnswer()
{
    closeAfterThisAnswer = true;
}

bool HttpServer::clientGone()
{
    if (currentClient < 0) {
        return false;
    }
    pollfd p{currentClient, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    {
        std::lock_guard lock(mutex_);
        // The library answers 500 to a socket past FD_SETSIZE; refuse before that. At the cap the
        // longest-idle connection makes room (closed by the receiving thread), so that idle
        // connections never shut new clients out; a few more wait for that at once.
        if (stopping_ || sock >= FD_SETSIZE - 16 || open_ >= limits_.maxConnections + kEvictionsAtOnce) {
            ::close(sock);
            return true;
        }
        if (open_ >= limits_.maxConnections) {
            evictions_.push_back(Clock::now());
        }
        ++open_;
    }
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto* c = new Connection(sock);
    c->deadline = Clock::now() + limits_.firstRequestTime;
    park(c);
    return true;
}

void HttpServer::park(Connection* c)
{
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(c);
    }
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
}

void HttpServer::close(Connection* c)
{
    endRequest(*c);
    if (c->unsent() > 0 && limits_.unsent && !c->owner.empty()) {
        limits_.unsent(c->owner, -static_cast<std::int64_t>(c->unsent()));
    }
    ::close(c->fd);
    delete c;
    std::lock_guard lock(mutex_);
    --open_;
}

bool HttpServer::count(Connection& c)
{
    if (c.owner.empty() || c.counted) {
        return true;
    }
    std::lock_guard lock(mutex_);
    std::size_t& n = inFlight_[c.owner];
    if (n >= (c.inFlightLimit > 0 ? c.inFlightLimit : limits_.perOwner)) {
        return false;
    }
    ++n;
    c.counted = true;
    return true;
}

void HttpServer::endRequest(Connection& c)
{
    c.turn.reset();
    c.busy = false;
    c.waits = false;
    if (!c.counted) {
        return;
    }
    c.counted = false;
    std::lock_guard lock(mutex_);
    auto it = inFlight_.find(c.owner);
    if (it != inFlight_.end() && --it->second == 0) {
        inFlight_.erase(it);
    }
}

HttpServer::Admission HttpServer::admit(Connection* c)
{
    if (c->busy) {
        refuseBusy(c);
        return Admission::Refused;
    }
    if (!c->waits || !limits_.turnFor) {
        return takeWorkerPlace(c) ? Admission::Run : Admission::Later;
    }
    // Waits without a worker; its turn hands it to one.
    c->turn = limits_.turnFor(c->owner);
    {
        std::lock_guard lock(mutex_);
        waiting_.insert(c);
    }
    c->turn->whenReady([this, c] {
        {
            std::lock_guard lock(mutex_);
            if (waiting_.erase(c) == 0) {
                return;  // the server stopped meanwhile and closed it
            }
        }
        workers_->enqueue([this, c] { serve(c); });
    });
    return Admission::Later;
}

bool HttpServer::takeWorkerPlace(Connection* c)
{
    if (c->owner.empty() || c->onWorker) {
        return true;
    }
    std::lock_guard lock(mutex_);
    std::size_t& n = onWorkers_[c->owner];
    if (n >= limits_.perOwnerWorkers) {
        queued_[c->owner].push_back(c);
        return false;
    }
    ++n;
    c->onWorker = true;
    return true;
}

void HttpServer::leaveWorkerPlace(Connection* c)
{
    if (!c->onWorker) {
        return;
    }
    c->onWorker = false;
    Connection* next = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto waiting = queued_.find(c->owner);
        if (waiting != queued_.end() && !waiting->second.empty()) {
            // The place passes straight on, in arrival order.
            next = waiting->second.front();
            waiting->second.erase(waiting->second.begin());
            if (waiting->second.empty()) {
                queued_.erase(waiting);
            }
            next->onWorker = true;
        } else if (auto it = onWorkers_.find(c->owner); it != onWorkers_.end() && --it->second == 0) {
            onWorkers_.erase(it);
        }
    }
    if (next) {
        workers_->enqueue([this, next] { serve(next); });
    }
}

void HttpServer::refuseBusy(Connection* c)
{
    const std::string body = R"({"success":false,"message":")" + c->busyMessage + R"(","data":null,"code":")" +
        c->busyCode + R"(","pagination":null})";
    const std::string answer = "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json; charset=utf-8\r\n"
                               "Content-Length: " +
        std::to_string(body.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" + body;
    // Small enough for the socket's buffer: written at once or not at all, never waited for.
    [[maybe_unused]] auto sent = ::send(c->fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(c->fd, SHUT_WR);
    close(c);
}

bool HttpServer::receive(Connection& c)
{
    char chunk[65536];
    for (;;) {
        ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            if (!c.started) {
                c.started = true;
                c.deadline = Clock::now() + limits_.requestTime;
            }
            c.buffer.append(chunk, static_cast<std::size_t>(n));
            // Reads stop at the end of the request; what follows waits in the socket.
            Progress p = progress(c);
            if (p != Progress::Partial) {
                return p == Progress::Complete;
            }
            continue;
        }
        if (n == 0) {
            c.peerClosed = true;
            return progress(c) == Progress::Complete;
        }
        if (errno == EINTR) {
            continue;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

bool HttpServer::writeSome(const ConnectionLimits& limits, Connection& c)
{
    const std::size_t before = c.unsent();
    bool failed = false;
    while (c.unsent() > 0) {
        c.lastSent = Clock::now();
        ssize_t n = ConnectionStream::sendNow(c.fd, c.out.data() + c.outAt, c.unsent());
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        c.outAt += static_cast<std::size_t>(n);
    }
    const std::size_t written = before - c.unsent();
    if (written > 0 && limits.unsent && !c.owner.empty()) {
        limits.unsent(c.owner, -static_cast<std::int64_t>(written));
    }
    if (c.unsent() == 0) {
        std::string().swap(c.out);
        c.outAt = 0;
    }
    if (written > 0) {
        c.deadline = Clock::now() + limits.writeTime;
    }
    return !failed;
}

bool HttpServer::evictLongestIdle(std::vector<Connection*>& held, Clock::time_point asked)
{
    Connection* oldest = nullptr;
    for (Connection* c : held) {
        if (!c->writing && c->idleSince < asked && (!oldest || c->idleSince < oldest->idleSince)) {
            oldest = c;
        }
    }
    if (!oldest) {
        return false;
    }
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, oldest->fd, nullptr);
    held.erase(std::find(held.begin(), held.end(), oldest));
    close(oldest);
    return true;
}

void HttpServer::receiveLoop()
{
    std::vector<Connection*> held;
    // Room asked for past the cap and not yet made, by when it was asked.
    std::vector<Clock::time_point> evictions;
    epoll_event events[64];
    auto release = [&](Connection* c) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c->fd, nullptr);
        held.erase(std::find(held.begin(), held.end(), c));
    };
    auto watch = [&](Connection* c, int op) {
        epoll_event event{};
        event.events = c->writing ? EPOLLOUT : EPOLLIN | EPOLLRDHUP;
        event.data.ptr = c;
        ::epoll_ctl(epoll_, op, c->fd, &event);
    };
    // A whole request goes to a worker (or waits for its turn or place).
    auto dispatch = [&](Connection* c, Progress p) {
        if (p == Progress::Complete) {
            release(c);
            if (admit(c) == Admission::Run) {
                workers_->enqueue([this, c] { serve(c); });
            }
        } else if (p == Progress::Refused && c->refusal != 0) {
            release(c);
            workers_->enqueue([this, c] { refuseOversized(c); });
        } else if (p == Progress::Refused || c->peerClosed) {
            release(c);
            close(c);
        }
    };
    while (!stopping_) {
        int ready = ::epoll_wait(epoll_, events, 64, 50);
        std::vector<Connection*> arrived;
        {
            std::lock_guard lock(mutex_);
            arrived.swap(incoming_);
            evictions.insert(evictions.end(), evictions_.begin(), evictions_.end());
            evictions_.clear();
            // Connections that closed meanwhile made some of the room asked for.
            const std::size_t excess = open_ > limits_.maxConnections ? open_ - limits_.maxConnections : 0;
            if (evictions.size() > excess) {
                evictions.erase(evictions.begin(), evictions.end() - static_cast<std::ptrdiff_t>(excess));
            }
        }
        for (Connection* c : arrived) {
            watch(c, EPOLL_CTL_ADD);
            held.push_back(c);
            if (c->writing) {
                c->deadline = Clock::now() + limits_.writeTime;
            }
        }
        for (int i = 0; i < ready; ++i) {
            auto* c = static_cast<Connection*>(events[i].data.ptr);
            if (!c) {
                std::uint64_t count;
                [[maybe_unused]] auto drained = ::read(wake_, &count, sizeof count);
                continue;
            }
            if (c->writing) {
                if (!writeSome(limits_, *c)) {
                    release(c);
                    close(c);
                } else if (c->unsent() == 0) {
                    c->writing = false;
                    const Next next = afterAnswer(*c, c->closeAfterWrite);
                    if (next == Next::Close) {
                        release(c);
                        close(c);
                    } else if (next == Next::Run) {
                        dispatch(c, c->refusal != 0 ? Progress::Refused : Progress::Complete);
                    } else {
                        watch(c, EPOLL_CTL_MOD);
                    }
                }
                continue;
            }
            bool keep = receive(*c);
            dispatch(c, keep ? progress(*c) : Progress::Refused);
        }
        // Past the cap, the longest-idle connections make room (after the events, which may name them).
        // Only one idle since before the newcomer came: a connection whose worker has not yet handed
        // it back here is closed at a later turn, and the newcomer itself never is.
        std::erase_if(evictions, [&](Clock::time_point asked) { return evictLongestIdle(held, asked); });
        // A request that did not arrive in time, an idle connection or an answer not read is closed.
        auto now = Clock::now();
        for (std::size_t i = 0; i < held.size();) {
            Connection* c = held[i];
            if (now < c->deadline) {
                ++i;
                continue;
            }
            // A request that arrived while this thread was held up is not taken for silence.
            if (!c->started && !c->writing && receive(*c) && c->started) {
                dispatch(c, progress(*c));
                continue;
            }
            release(c);
            close(c);
        }
    }
    std::lock_guard lock(mutex_);
    for (Connection* c : incoming_) {
        held.push_back(c);
    }
    incoming_.clear();
    for (Connection* c : held) {
        ::close(c->fd);
        delete c;
        --open_;
    }
}

HttpServer::Next HttpServer::afterAnswer(Connection& c, bool close)
{
    endRequest(c);
    if (close || stopping_) {
        return Next::Close;
    }
    c.buffer.erase(0, c.offset);
    c.offset = 0;
    c.need = 0;
    c.started = !c.buffer.empty();
    // Idle from when its answer went out, not from when this thread came back to it: the reader may
    // have the answer, and a connection answered later may be marked first.
    c.idleSince = c.lastSent != Clock::time_point{} ? c.lastSent : Clock::now();
    c.deadline = c.idleSince + (c.started ? limits_.requestTime : limits_.idleTime);
    Progress p = progress(c);
    if (p == Progress::Refused) {
        // A next request too long to read: answered by the receiving thread's usual path.
        return c.refusal != 0 ? Next::Run : Next::Close;
    }
    return p == Progress::Complete ? Next::Run : Next::Wait;
}

void HttpServer::serve(Connection* c)
{
    struct Busy {
        std::atomic<int>& count;
        explicit Busy(std::atomic<int>& n) : count(n) { ++count; }
        ~Busy() { --count; }
    } busy(busyWorkers_);
    for (;;) {
        if (c->refusal != 0) {
            refuseOversized(c);
            return;
        }
        closeAfterThisAnswer = false;
        c->consumed = 0;
        keepEncodedSlashes(c->buffer, c->offset);
        ConnectionStream stream(limits_, *c);
        bool last = ++c->served >= limits_.requestsPerConnection || stopping_ || c->peerClosed;
        bool clientCloses = false;
        currentClient = c->fd;
        if (c->turn) {
            c->turn->enter();
        }
        bool answered = process_request(stream, last, clientCloses, nullptr);
        if (c->turn) {
            c->turn->leave();
        }
        currentClient = -1;
        leaveWorkerPlace(c);
        // A body the routes left unread must not be read as the next request.
        bool bodyLeft = c->consumed < c->need;
        const bool closing = !answered || last || clientCloses || closeAfterThisAnswer || bodyLeft || stopping_;
        if (c->unsent() > 0 && answered && !stopping_) {
            // The rest of the answer is written as its reader takes it, by the receiving thread.
            c->turn.reset();
            c->writing = true;
            c->closeAfterWrite = closing;
            park(c);
            return;
        }
        Next next = afterAnswer(*c, closing);
        if (next == Next::Wait && !c->started && lingerForNext(*c)) {
            bool keep = receive(*c);
            Progress p = keep ? progress(*c) : Progress::Refused;
            next = p == Progress::Complete                  ? Next::Run
                : p == Progress::Refused && c->refusal != 0 ? Next::Run
                : p == Progress::Refused || (c->peerClosed) ? Next::Close
                                                            : Next::Wait;
        }
        if (next == Next::Close) {
            close(c);
            return;
        }
        if (next == Next::Wait) {
            // Not yet whole (or not yet there): the receiving thread waits for it, within its time.
            park(c);
            return;
        }
        if (c->refusal == 0 && admit(c) != Admission::Run) {
            return;
        }
    }
}

void HttpServer::refuseOversized(Connection* c)
{
    const bool line = c->refusal == 414;
    const std::string body = std::string(R"({"success":false,"message":")") +
        (line ? "The request's address is too long." : "The request's headers are too large.") +
        R"(","data":null,"code":"HTTP_)" + std::to_string(c->refusal) + R"(","pagination":null})";
    const std::string answer = "HTTP/1.1 " + std::to_string(c->refusal) +
        (line ? " URI Too Long" : " Request Header Fields Too Large") +
        "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    ConnectionStream stream(limits_, *c);
    for (std::size_t at = 0; at < answer.size();) {
        ssize_t n = stream.write(answer.data() + at, answer.size() - at);
        if (n <= 0) {
            break;
        }
        at += static_cast<std::size_t>(n);
    }
    // Closing with the rest of the request unread would reset the connection, and the client could
    // lose the answer: read and drop what still comes, for a short while.
    ::shutdown(c->fd, SHUT_WR);
    const auto until = Clock::now() + std::chrono::seconds(2);
    char chunk[16384];
    while (!stopping_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0 || !waitFor(c->fd, POLLIN, std::min(left, std::chrono::milliseconds(100)))) {
            if (left.count() <= 0) {
                break;
            }
            continue;
        }
        ssize_t n = ::recv(c->fd, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            break;
        }
    }
    close(c);
}

bool HttpServer::lingerForNext(Connection& c)
{
    if (limits_.lingerTime.count() <= 0 || stopping_ || busyWorkers_.load() > limits_.workers / 2) {
        return false;
    }
    return waitFor(c.fd, POLLIN, limits_.lingerTime) && !stopping_;
}

void HttpServer::shutdownConnections()
{
    {
        std::lock_guard lock(mutex_);
        if (shutDown_) {
            return;
        }
        shutDown_ = true;
    }
    stopping_ = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    if (receiver_.joinable()) {
        receiver_.join();
    }
    // Requests waiting for their turn or their owner's worker place end unanswered.
    std::unordered_set<Connection*> waiting;
    {
        std::lock_guard lock(mutex_);
        waiting.swap(waiting_);
        for (auto& [owner, connections] : queued_) {
            waiting.insert(connections.begin(), connections.end());
        }
        queued_.clear();
    }
    for (Connection* c : waiting) {
        close(c);
    }
    // Requests in progress end; event streams end with the service's event hub.
    workers_->shutdown();
    // Connections parked by workers after the receiver ended.
    std::lock_guard lock(mutex_);
    for (Connection* c : incoming_) {
        ::close(c->fd);
        delete c;
        --open_;
    }
    incoming_.clear();
}

}  // namespace svc
