#pragma once

#include "events.h"
#include "http_server.h"
#include "idempotency.h"
#include "shop_gate.h"
#include "sign_in_repeats.h"
#include "storage.h"
#include "unknown_numbers.h"
#include "util.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// A path answered 403 by the test switches; page 0 means every page.
struct ForbiddenPath {
    std::string path;
    int page = 0;
};

struct Options {
    int port = 8787;
    std::string dataPath = "mintora-service.db";
    // Test switches, all off by default.
    std::string fixedOtp;
    std::set<std::string> blockedPhones;
    int accessTtlSeconds = 15 * 60;
    std::vector<ForbiddenPath> forbidden;
    std::set<std::string> failingPaths;  // answered 200 with "success" false
    // Answered after `slowSeconds`: "PATH" or "METHOD PATH", "*" standing for any one segment.
    std::set<std::string> slowPaths;
    int slowSeconds = 35;
    bool refuseStream = false;
    // Open event streams in all (well below the workers' count, so ordinary requests always find one).
    int streamCap = 48;
    // Seconds a request's headers and body may take to arrive.
    int requestSeconds = 5;
    // Seconds an answer may go without its reader taking any of it before it is given up (a test
    // that holds answers unread for longer sets more).
    int writeSeconds = 10;
    // The data file's size limit in pages (0: none); a full disk without one.
    int maxDbPages = 0;
    // One-time codes per phone: one per interval, so many an hour; wrong codes an hour across codes.
    int otpIntervalSeconds = 30;
    int otpPerHour = 5;
    int otpWrongPerHour = 10;
    // A just-replaced refresh token is taken once more within this time (a lost renewal answer).
    int refreshGraceSeconds = 30;
    // Customers (and suppliers) a shop may hold.
    std::int64_t partyLimit = 100000;
    // A PDF render that draws exactly this text waits there until its client goes or the service stops.
    std::string holdRenderText;
    // Requests one shop may have in flight at once (429 past it).
    std::size_t shopInFlight = 32;
    // Connections held open at once (past it the longest-idle one makes room), and the seconds a
    // kept-alive connection may wait for its next request.
    std::size_t maxConnections = ConnectionLimits{}.maxConnections;
    int idleSeconds = 5;
    // What one shop's kept idempotency answers may hold in all.
    std::size_t keyBudgetBytes = IdempotencyKeys::kShopBudget;
    // POST /api/app/test/clock?forwardSeconds=N moves the service's clock forward, so that a test
    // in another process reaches an expiry or a pace without waiting for it.
    bool testClock = false;
};

// Event streams one session may hold open (windows on one keyring share a session, and a
// reconnect can arrive before a half-open stream is noticed).
constexpr int kStreamsPerSession = 4;
// And one shop (two programs' sessions): a few shops never take every place.
constexpr int kStreamsPerShop = 8;
// Requests for uploaded files in flight at once, all readers together: they never hold the workers
// or the memory the shops' requests need.
constexpr std::size_t kFilesInFlight = 16;

constexpr std::size_t kMaxUploadBytes = 5242880;
// A request body (uploads of several files included).
constexpr std::size_t kMaxBodyBytes = 8 * kMaxUploadBytes;
// Arrays and objects in a request body nest no deeper.
constexpr int kMaxJsonDepth = 64;

// A refusal with its status; the handler's changes are rolled back.
struct ApiError : std::runtime_error {
    ApiError(int status, const std::string& message, std::string code = {})
        : std::runtime_error(message), status(status), code(std::move(code))
    {}
    int status;
    std::string code;
};

class Service;

// A raw answer (a PDF, a CSV file, a hand-built JSON text) made after the storage lock is released.
struct Download {
    std::string contentType;
    std::string body;
    // Set instead of `body` for a long answer: each call appends the next part of it and answers
    // whether more follows; the parts are written as they come.
    std::function<bool(std::string&)> next;
};

// One request as the route handlers see it.
struct Ctx {
    const httplib::Request& req;
    httplib::Response& res;
    Service& service;
    Storage& store;
    std::string path;  // after "/api/app"
    json body = json::object();
    // Signed-in caller (empty for the public paths).
    std::string shop;
    UserRow user;
    std::string sessionId;
    // Set by list handlers: copied into "data" and onto the envelope.
    json pagination;
    std::string message = "OK";
    int status = 200;
    // Published once the request's changes are committed.
    std::vector<StreamEvent> events;
    // Set by the store lists instead of returning their items: the page's stored record texts (of
    // storage kind `rawListKind`), answered under `rawListKey` in "data" as they are, so a long
    // list's pages cost no parse and dump of every record; those that cannot be read are left out
    // as the answer is written (after the storage lock).
    std::string rawListKey;
    std::string rawListKind;
    std::vector<std::string> rawList;
    // Set by download routes: reads are done under the lock, this renders the answer after it.
    std::function<Download()> render;
    // When the request arrived, and the earliest time its answer may leave (a check whose time
    // must not tell what it found; the wait is outside the storage lock).
    std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point answerNotBefore{};

    bool multipart() const { return req.is_multipart_form_data(); }
    // A path segment the route matched, with an encoded "/" in it given back as "/".
    std::string match(std::size_t i) const { return decodedSegment(req.matches[i].str()); }
    // Page and limit of a list request (page from 1, limit 1..1000, default 100).
    std::pair<std::int64_t, std::int64_t> paging() const;
    // Stores an uploaded file under a generated name; answers its served URL.
    std::string storeUpload(const httplib::MultipartFormData& file, bool allowPdf);
    // Creates a notice for the shop and announces it on the event stream.
    json notify(const std::string& type, const std::string& title, const std::string& body, const json& data);
    void announceUnread();
    // Tells the shop's open event streams that sessions ended, so that theirs end with them.
    void announceSessionsEnded();
};

json listPagination(std::int64_t page, std::int64_t limit, std::int64_t total);

class Service {
public:
    using Handler = std::function<json(Ctx&)>;
    enum class Access { Public, Token };

    explicit Service(Options options);
    ~Service();

    // Binds to 127.0.0.1 (port 0: any free port); answers the port.
    int bind();
    // Serves until stop().
    void listen();
    void stop();
    int port() const { return port_; }

    const Options& options() const { return options_; }
    Storage& store() { return store_; }
    EventHub& hub() { return hub_; }
    // Answers kept under clients' idempotency keys; used under the storage lock.
    IdempotencyKeys& keys() { return keys_; }
    std::string fileUrl(const std::string& name) const;

    // Where the console lines go (the one-time codes); stdout by default.
    std::function<void(const std::string&)> console;
    // Prints a line on the console with its control characters escaped.
    void print(const std::string& line) { console(printable(line)); }

    void route(const std::string& method, const std::string& pattern, Access access, Handler handler);

    // What the receiving thread learns of a request from its headers: its body bound (small without
    // sign-in: a public path, no token or one that names no session), its shop (whose share of the
    // service it takes) and whether it waits for a render slot.
    RequestClass classify(std::string_view method, std::string_view target, std::string_view bearer,
                          std::size_t bodyBytes) const;

    // Requests made with this bearer token print no console line (the seeding's own requests).
    void quietFor(const std::string& token);
    // Where a shop's requests wait for the storage lock and its unread answers are counted.
    ShopGate& shopGate() { return shopGate_; }

private:
    void registerAuthRoutes();
    void registerRecordRoutes();
    void registerMiscRoutes();
    void registerQueryRoutes();
    // The steps of a request (see dispatch): each answers false (or the refusal) once it answered.
    struct KeyedChange {
        std::string key;  // empty: no key sent
        std::string fingerprint;
    };
    void dispatch(const httplib::Request& req, httplib::Response& res, Access access, const Handler& handler);
    bool readBody(Ctx& ctx);
    std::optional<SessionRow> signedInSession(Ctx& ctx);
    bool replayKept(Ctx& ctx, KeyedChange& change);
    bool testRefusal(Ctx& ctx);
    bool runRoute(Ctx& ctx, const Handler& handler, const KeyedChange& change, json& data,
                  std::optional<std::string>& text);
    void answer(Ctx& ctx, json data, std::optional<std::string> text);
    std::optional<SessionRow> authenticate(const httplib::Request& req);
    bool publicRoute(std::string_view method, std::string_view target) const;
    // Whether the test switch --slow holds this request up.
    bool slow(const httplib::Request& req, const std::string& path);
    friend void registerStreamRoute(Service&);

    Options options_;
    Storage store_;
    EventHub hub_;
    IdempotencyKeys keys_;
    // Used under the storage lock, by the sign-in routes.
    SignInRepeats signInRepeats_;
    UnknownNumbers unknownNumbers_;
    StreamSlots streams_;
    // The paths that need no sign-in, by method: their bodies are small.
    std::vector<std::pair<std::string, std::regex>> publicRoutes_;
    // Before the server: its connections tell the gate of their unsent answers until they end.
    ShopGate shopGate_;
    HttpServer server_;
    int port_ = 0;
    std::mutex quietMutex_;
    std::set<std::string> quietTokens_;
};

// Tests only: runs `hook` with the path of each request whose JSON body is about to be checked and
// parsed, on that request's thread, where the parse would run; none after a call without one.
void setBeforeBodyParseForTests(std::function<void(const std::string& path)> hook = {});
// Tests only: runs `beforeLock` as a shop's request, past its shop's gate, is about to wait for the
// storage lock, and `underLock` once it holds it; none after a call without them.
void setStorageLockHooksForTests(std::function<void(const std::string& shop)> beforeLock = {},
                                 std::function<void(const std::string& shop)> underLock = {});

// Whether a --slow pattern names this request.
bool slowPathMatches(const std::string& pattern, const std::string& method, const std::string& path);

// Envelope writers.
void sendEnvelope(httplib::Response& res, int status, bool success, const std::string& message, const json& data,
                  const json& pagination = nullptr, const std::string& code = {});

// Creates a shop and its owner (used by registration and by the seeds).
UserRow createAccount(Storage& store, const std::string& phone, const std::string& name,
                      const std::string& businessName);

}  // namespace svc
