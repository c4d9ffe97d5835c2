#include "http_server_connection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

// The workers: a whole request runs on one, reading it from and writing its answer to the
// connection's stream.
namespace svc {

namespace {

thread_local bool closeAfterThisAnswer = false;
// A connection's receive buffer past this size is let go once the library has read all of it.
constexpr std::size_t kKeptBufferBytes = 256 * 1024;
thread_local int currentClient = -1;

// Waits up to `timeout` for `events` on the socket; false at once when `stop` (the server's stop
// signal, or -1) is readable.
bool waitFor(int fd, short events, std::chrono::milliseconds timeout, int stop = -1)
{
    pollfd p[2] = {{fd, events, 0}, {stop, POLLIN, 0}};
    for (;;) {
        int n = ::poll(p, 2, static_cast<int>(std::max<std::int64_t>(0, timeout.count())));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0 && p[1].revents == 0 && (p[0].revents & (events | POLLHUP | POLLERR)) != 0;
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

bool HttpServer::ConnectionStream::is_readable() const
{
    return c_.offset < c_.buffer.size() || waitFor(c_.fd, POLLIN, std::chrono::milliseconds(0));
}

bool HttpServer::ConnectionStream::is_writable() const
{
    if (!makeRoom()) {
        return false;
    }
    // A client that went away reads as end of stream.
    char byte;
    ssize_t n = ::recv(c_.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

ssize_t HttpServer::ConnectionStream::read(char* ptr, size_t size)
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
        // A stop reads no more of a request: its answer would not be written.
        if (!waitFor(c_.fd, POLLIN, left, server_.stopSignal_) && server_.stopping_) {
            return -1;
        }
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

ssize_t HttpServer::ConnectionStream::write(const char* ptr, size_t size)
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

ssize_t HttpServer::ConnectionStream::sendNow(int fd, const char* ptr, std::size_t size)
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

void HttpServer::ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    lookUpAddresses();
    ip = c_.remoteIp;
    port = c_.remotePort;
}

void HttpServer::ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    lookUpAddresses();
    ip = c_.localIp;
    port = c_.localPort;
}

bool HttpServer::ConnectionStream::makeRoom() const
{
    while (c_.unsent() > limits_.unsentPartsBytes) {
        serverStep(ServerStep::WaitsForReader, c_.owner, c_.unsent());
        // A stop gives the answer up at once, whatever its reader does.
        if (!waitFor(c_.fd, POLLOUT, limits_.writeTime, server_.stopSignal_) || !HttpServer::writeSome(limits_, c_)) {
            return false;
        }
    }
    return true;
}

void HttpServer::ConnectionStream::lookUpAddresses() const
{
    if (!c_.addressed) {
        addressOf(c_.fd, true, c_.remoteIp, c_.remotePort);
        addressOf(c_.fd, false, c_.localIp, c_.localPort);
        c_.addressed = true;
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
        ConnectionStream stream(*this, *c);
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
            serverStep(ServerStep::AnswerUnread, c->owner, c->unsent());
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
    ConnectionStream stream(*this, *c);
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
        if (left.count() <= 0 || !waitFor(c->fd, POLLIN, std::min(left, std::chrono::milliseconds(100)), stopSignal_)) {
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
    return waitFor(c.fd, POLLIN, limits_.lingerTime, stopSignal_) && !stopping_;
}

}  // namespace svc
