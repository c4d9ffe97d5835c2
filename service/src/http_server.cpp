#include "http_server_connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

// The connections' life (accepted, handed between the threads, closed, ended at a stop) and their
// shares of the workers.
namespace svc {

namespace {

// New connections let in past the cap at once, each closing an idle one.
constexpr std::size_t kEvictionsAtOnce = 64;

using StepHook = std::function<void(ServerStep, const std::string&, std::size_t)>;
std::atomic<bool> stepHooked{false};
std::mutex stepHookMutex;
std::shared_ptr<const StepHook> stepHook;

}  // namespace

void setServerHookForTests(StepHook hook)
{
    std::lock_guard lock(stepHookMutex);
    stepHook = hook ? std::make_shared<const StepHook>(std::move(hook)) : nullptr;
    stepHooked = stepHook != nullptr;
}

void serverStep(ServerStep step, const std::string& owner, std::size_t bytes)
{
    if (!stepHooked) {
        return;
    }
    std::shared_ptr<const StepHook> hook;
    {
        std::lock_guard lock(stepHookMutex);
        hook = stepHook;
    }
    if (hook) {
        (*hook)(step, owner, bytes);
    }
}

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
    stopSignal_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || wake_ < 0 || stopSignal_ < 0) {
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
    ::close(stopSignal_);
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
    serverStep(ServerStep::WaitsForTurn, c->owner);
    c->turn->whenReady([this, c] {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;  // it stays among the waiting, freed once no worker runs
            }
            waiting_.erase(c);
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
    std::string owner;
    {
        std::lock_guard lock(mutex_);
        std::size_t& n = onWorkers_[c->owner];
        if (n < limits_.perOwnerWorkers) {
            ++n;
            c->onWorker = true;
            return true;
        }
        queued_[c->owner].push_back(c);
        // Once queued, another worker may take it up at once.
        owner = c->owner;
    }
    serverStep(ServerStep::WaitsForPlace, owner);
    return false;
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
        // At a stop the queued stay queued, freed once no worker runs.
        if (!stopping_ && waiting != queued_.end() && !waiting->second.empty()) {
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

void HttpServer::shutdownConnections()
{
    {
        std::lock_guard lock(mutex_);
        if (shutDown_) {
            return;
        }
        shutDown_ = true;
        stopping_ = true;
    }
    // Workers waiting on their clients (a slow body, an answer not read) give them up at once.
    std::uint64_t one = 1;
    [[maybe_unused]] auto stopped = ::write(stopSignal_, &one, sizeof one);
    [[maybe_unused]] auto woken = ::write(wake_, &one, sizeof one);
    // It closes the connections it holds, which no worker can reach.
    if (receiver_.joinable()) {
        receiver_.join();
    }
    serverStep(ServerStep::StopWaitsForWorkers);
    // Requests in progress end; event streams end with the service's event hub and renders are given
    // up. A worker may still queue a connection for its turn or place, or park it, meanwhile.
    workers_->shutdown();
    // Now no worker can reach them: requests waiting for their turn or their owner's worker place
    // end unanswered, with the connections parked after the receiving thread ended.
    std::vector<Connection*> left;
    {
        std::lock_guard lock(mutex_);
        left.assign(waiting_.begin(), waiting_.end());
        waiting_.clear();
        for (auto& [owner, connections] : queued_) {
            left.insert(left.end(), connections.begin(), connections.end());
        }
        queued_.clear();
        left.insert(left.end(), incoming_.begin(), incoming_.end());
        incoming_.clear();
    }
    // Outside the lock: a closed one's turn may hand a render slot to another, whose call sees the stop.
    for (Connection* c : left) {
        close(c);
    }
}

}  // namespace svc
