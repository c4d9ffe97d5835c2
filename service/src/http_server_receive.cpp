#include "http_server_connection.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

// The receiving thread: it reads every request whole without holding a worker, writes the answers
// the workers handed back as their readers take them, and closes the connections that wait too long
// or make room at the cap.
namespace svc {

namespace {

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

}  // namespace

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
        // One whose answer is being written or whose request is arriving is not idle.
        const bool idle = !c->writing && !c->started;
        if (idle && c->idleSince < asked && (!oldest || c->idleSince < oldest->idleSince)) {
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
    // Stopping: what this thread holds (answers not read included) goes, its share counted off.
    {
        std::lock_guard lock(mutex_);
        held.insert(held.end(), incoming_.begin(), incoming_.end());
        incoming_.clear();
    }
    for (Connection* c : held) {
        close(c);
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

}  // namespace svc
