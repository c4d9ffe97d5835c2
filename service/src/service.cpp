#include "service.h"

#include "answers.h"
#include "checks.h"
#include "money.h"
#include "pdf.h"
#include "records.h"
#include "util.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <iostream>
#include <thread>

namespace svc {

namespace {

const std::string kApi = "/api/app";
// Whose share the readers of uploaded files take (no shop's id looks like it).
const std::string kFilesOwner = "\x01files";

std::string dump(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// What the uploaded bytes are, from their first bytes (never from the client's name or type).
std::string sniffType(const std::string& bytes)
{
    auto starts = [&](std::string_view prefix) { return bytes.compare(0, prefix.size(), prefix) == 0; };
    if (starts("\xFF\xD8\xFF")) {
        return "image/jpeg";
    }
    if (starts("\x89PNG\r\n\x1A\n")) {
        return "image/png";
    }
    if (bytes.size() >= 12 && starts("RIFF") && bytes.compare(8, 4, "WEBP") == 0) {
        return "image/webp";
    }
    if (starts("%PDF-")) {
        return "application/pdf";
    }
    return {};
}

std::string extensionFor(const std::string& type)
{
    if (type == "image/jpeg") {
        return ".jpg";
    }
    if (type == "image/png") {
        return ".png";
    }
    if (type == "image/webp") {
        return ".webp";
    }
    return ".pdf";
}

// What an idempotency key was sent with: a repeat must be the same change. JSON bodies compare by
// value (their keys sorted), multipart ones by their parts, whatever boundary separates them.
std::string requestFingerprint(const httplib::Request& req, const json& body)
{
    std::string text = req.method + '\n' + req.path + '\n';
    if (req.is_multipart_form_data()) {
        for (const auto& [name, part] : req.files) {
            text += name + '\0' + part.filename + '\0' + part.content_type + '\0' + sha256Hex(part.content) + '\n';
        }
    } else {
        text += dump(body);
    }
    return sha256Hex(text);
}

// A read transaction a request opens before its route; ended unchanged unless the route takes it on.
struct ReadTransaction {
    Db& db;
    bool open = false;
    ReadTransaction(Db& db, bool read) : db(db), open(read)
    {
        if (open) {
            db.exec("BEGIN");
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    ~ReadTransaction()
    {
        if (open) {
            try {
                db.exec("ROLLBACK");
            } catch (const std::exception&) {}
        }
    }
};

}  // namespace

json listPagination(std::int64_t page, std::int64_t limit, std::int64_t total)
{
    std::int64_t pages = std::max<std::int64_t>(1, (total + limit - 1) / limit);
    return {{"page", page}, {"limit", limit}, {"total", total}, {"pages", pages}, {"totalPages", pages}};
}

std::pair<std::int64_t, std::int64_t> Ctx::paging() const
{
    auto read = [&](const char* key, std::int64_t fallback, std::int64_t max) {
        if (!req.has_param(key)) {
            return fallback;
        }
        std::string text = req.get_param_value(key);
        if (!isDigits(text) || text.size() > 9 || std::stoll(text) < 1) {
            throw ApiError(400, std::string("\"") + key + "\" must be a whole number of at least 1.", "INVALID_QUERY");
        }
        return std::min<std::int64_t>(std::stoll(text), max);
    };
    return {read("page", 1, 1000000000), read("limit", 100, 1000)};
}

std::string Ctx::storeUpload(const httplib::MultipartFormData& file, bool allowPdf)
{
    if (file.content.size() > kMaxUploadBytes) {
        throw ApiError(413, "The file is larger than 5 MB.", "FILE_TOO_LARGE");
    }
    std::string type = sniffType(file.content);
    if (type.empty() || (type == "application/pdf" && !allowPdf)) {
        throw ApiError(415,
                       allowPdf ? "Only JPG, PNG, WebP or PDF files can be uploaded."
                                : "Only JPG, PNG or WebP images can be uploaded.",
                       "UNSUPPORTED_FILE");
    }
    // 192 random bits: the name is the only key to the file.
    std::string name = randomHex(24) + extensionFor(type);
    store.putFile(name, shop, type, file.content);
    return service.fileUrl(name);
}

json Ctx::notify(const std::string& type, const std::string& title, const std::string& text, const json& data)
{
    // The owner's notification settings decide which notices are kept.
    json prefs = user.body.value("notificationPreferences", json::object());
    if ((type == "reminder" || type == "payment_due") && prefs.value("paymentReminders", json(true)) == false) {
        return nullptr;
    }
    if (type == "defaulter" && prefs.value("defaulterAlerts", json(true)) == false) {
        return nullptr;
    }
    json notice = {{"_id", newId()},  {"title", title}, {"body", text},         {"type", type},
                   {"isRead", false}, {"data", data},   {"createdAt", nowIso()}};
    store.insertRecord(shop, "notifications", notice);
    events.push_back(StreamEvent{0, shop, "notification", notice});
    return notice;
}

void Ctx::announceUnread()
{
    events.push_back(StreamEvent{0, shop, "unread", json::object()});
}

void Ctx::announceSessionsEnded()
{
    events.push_back(StreamEvent{0, shop, kSessionsEndedEvent, json::object()});
}

namespace {

// A request's log line in one write: the unbuffered standard error stream writes a line's end
// apart from its text, and a request costs only a few system calls. One write also keeps the
// lines of requests served side by side whole.
void writeLogLine(std::string line)
{
    line += '\n';
    for (std::size_t at = 0; at < line.size();) {
        ssize_t n = ::write(STDERR_FILENO, line.data() + at, line.size() - at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        at += static_cast<std::size_t>(n);
    }
}

std::string bearerToken(const httplib::Request& req)
{
    std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) {
        return {};
    }
    return trim(header.substr(prefix.size()));
}

// A render's turn: a render slot of its shop, waited for without a worker.
class RenderTurn : public Turn {
public:
    explicit RenderTurn(const std::string& shop) : reservation_(shop) {}
    void whenReady(std::function<void()> go) override { reservation_.whenReady(std::move(go)); }
    void enter() override { reservation_.enter(); }
    void leave() override { reservation_.leave(); }

private:
    pdf::Reservation reservation_;
};

ConnectionLimits connectionLimits(const Options& options, const Service& service)
{
    ConnectionLimits limits;
    limits.requestTime = std::chrono::seconds(options.requestSeconds);
    limits.idleTime = std::chrono::seconds(options.idleSeconds);
    limits.writeTime = std::chrono::seconds(options.writeSeconds);
    limits.maxConnections = options.maxConnections;
    limits.maxBodyBytes = kMaxBodyBytes;
    limits.perOwner = options.shopInFlight;
    limits.unsent = [&service](const std::string& owner, std::int64_t bytes) {
        const_cast<Service&>(service).shopGate().unsent(owner, bytes);
    };
    limits.classify = [&service](std::string_view method, std::string_view target, std::string_view bearer,
                                 std::size_t bodyBytes) { return service.classify(method, target, bearer, bodyBytes); };
    limits.turnFor = [](const std::string& shop) { return std::make_shared<RenderTurn>(shop); };
    return limits;
}

}  // namespace

Service::Service(Options options)
    : options_(std::move(options)),
      store_(options_.dataPath),
      keys_(store_.db(), options_.keyBudgetBytes),
      // Streams never take every worker.
      unknownNumbers_(kOtpWindowSeconds),
      streams_(kStreamsPerSession, kStreamsPerShop, std::min(options_.streamCap, ConnectionLimits{}.workers - 16)),
      server_(connectionLimits(options_, *this))
{
    console = [](const std::string& line) { logLine(std::cout, line); };
    pdf::setHoldText(options_.holdRenderText);
    if (options_.maxDbPages > 0) {
        store_.db().exec("PRAGMA max_page_count = " + std::to_string(options_.maxDbPages));
    }
    server_.set_payload_max_length(kMaxBodyBytes);
    server_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        std::string message = "Request failed.";
        if (res.status == 404) {
            message = "Not found.";
        } else if (res.status == 413) {
            message = "The request is too large.";
        } else if (res.status == 400) {
            message = "Bad request.";
        }
        sendEnvelope(res, res.status, false, message, nullptr, nullptr, "HTTP_" + std::to_string(res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));
    // Bodies are refused from their headers, unread, and the connection closes after the answer, so an
    // unread body cannot be taken for the next request. Every client of this service states its
    // body's length: a chunked one could be of any size.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const std::string length = req.get_header_value("Content-Length");
        if (req.has_header("Transfer-Encoding")) {
            sendEnvelope(res, 413, false, "The request body must state its length.", nullptr, nullptr,
                         "LENGTH_REQUIRED");
        } else if (!length.empty() && (!isDigits(length) || length.size() > 15)) {
            sendEnvelope(res, 400, false, "Bad request.", nullptr, nullptr, "HTTP_400");
        } else if (length.empty() && (req.method == "POST" || req.method == "PUT" || req.method == "PATCH")) {
            sendEnvelope(res, 411, false, "The request must state its body's length (Content-Length).", nullptr,
                         nullptr, "LENGTH_REQUIRED");
        } else if (!bearerToken(req).empty() && req.path.rfind(kApi + "/", 0) == 0 &&
                   !store_.sessionIndex().shopOf(bearerToken(req)) && !publicRoute(req.method, req.path)) {
            // A token that names no session: refused from the headers, whatever the body.
            sendEnvelope(res, 401, false, "Your session has expired. Please sign in again.", nullptr, nullptr,
                         "UNAUTHORIZED");
        } else if (!length.empty() && std::stoull(length) > kMaxPublicBodyBytes &&
                   (bearerToken(req).empty() || publicRoute(req.method, req.path))) {
            sendEnvelope(res, 413, false, "The request is too large.", nullptr, nullptr, "HTTP_413");
        } else {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        // A body left unread cannot be told from the next request: the connection ends, and the
        // answer says so, so that the client sends its next request on another. Without a body
        // (a 401 to a GET, say) it stays open.
        if (!length.empty() ? length != "0"
                            : (req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                               req.has_header("Transfer-Encoding"))) {
            res.set_header("Connection", "close");
            HttpServer::closeAfterAnswer();
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    server_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        sendEnvelope(res, 500, false, "Something went wrong on the service.", nullptr, nullptr, "INTERNAL");
    });
    server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        {
            std::lock_guard lock(quietMutex_);
            if (!quietTokens_.empty() && quietTokens_.count(bearerToken(req))) {
                return;
            }
        }
        writeLogLine(requestLogLine(req.method, req.path, res.status));
    });

    // Served uploads: no token, the generated name is the key.
    server_.Get(R"(/files/([0-9a-f]{32,64}\.(jpg|png|webp|pdf)))",
                [this](const httplib::Request& req, httplib::Response& res) {
                    std::optional<FileRow> file;
                    // Readers of files take their own place at the storage lock, as one shop's requests do.
                    ShopGate::Pass pass(shopGate_, kFilesOwner);
                    {
                        std::lock_guard lock(store_.db().mutex());
                        file = store_.file(req.matches[1].str());
                    }
                    pass.leave();
                    if (!file) {
                        sendEnvelope(res, 404, false, "File not found.", nullptr, nullptr, "NOT_FOUND");
                        return;
                    }
                    res.set_header("X-Content-Type-Options", "nosniff");
                    res.set_header("Cache-Control", "private, max-age=86400");
                    res.set_content(file->bytes, file->contentType);
                });

    registerAuthRoutes();
    // Before the record routes: "/defaulters" with a name search is answered here.
    registerQueryRoutes();
    registerRecordRoutes();
    registerMiscRoutes();
    keys_.setRecordNames(records::notFoundText);
}

Service::~Service()
{
    stop();
}

int Service::bind()
{
    port_ = server_.bindLoopback(options_.port);
    return port_;
}

void Service::listen()
{
    server_.listen_after_bind();
}

void Service::stop()
{
    hub_.shutdown();
    // Requests waiting for their shop's room wait no more: the answers they wait on go unread.
    shopGate_.stop();
    server_.stop();
}

std::string Service::fileUrl(const std::string& name) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/files/" + name;
}

bool Service::publicRoute(std::string_view method, std::string_view target) const
{
    // As the routes see it: without its query, decoded.
    const std::string path = httplib::detail::decode_url(std::string(target.substr(0, target.find('?'))), false);
    for (const auto& [routeMethod, pattern] : publicRoutes_) {
        if (routeMethod == method && std::regex_match(path, pattern)) {
            return true;
        }
    }
    return false;
}

RequestClass Service::classify(std::string_view method, std::string_view target, std::string_view bearer,
                               std::size_t bodyBytes) const
{
    RequestClass request;
    std::optional<std::string> shop = store_.sessionIndex().shopOf(bearer);
    const std::string_view path = target.substr(0, target.find('?'));
    // A request no session makes (no token, or one that names none) carries a small body; one whose
    // token names no session on a path that needs one is answered 401 with none read.
    if (!shop) {
        request.bodyLimit = bearer.empty() || publicRoute(method, target) ? kMaxPublicBodyBytes : 0;
    } else {
        request.bodyLimit =
            bodyBytes <= kMaxPublicBodyBytes || !publicRoute(method, target) ? kMaxBodyBytes : kMaxPublicBodyBytes;
    }
    // Uploaded files are read without a token (by the system's viewer, which can send none): their
    // readers share a bound of their own.
    if (path.rfind("/files/", 0) == 0) {
        request.owner = kFilesOwner;
        request.inFlight = kFilesInFlight;
        request.busyCode = "FILES_BUSY";
        request.busyMessage = "Too many files are being read. Please try again in a moment.";
        return request;
    }
    // Event streams are bounded apart (per session, per shop and in all) and are not counted here.
    if (shop && path.rfind(kApi + "/", 0) == 0 && path != kApi + "/notifications/stream") {
        request.owner = std::move(*shop);
        request.waits = method == "GET" && path.size() > 4 && path.substr(path.size() - 4) == "/pdf";
    }
    return request;
}

std::optional<SessionRow> Service::authenticate(const httplib::Request& req)
{
    std::string token = bearerToken(req);
    if (token.empty()) {
        return std::nullopt;
    }
    return store_.sessionByAccess(token);
}

bool Service::slow(const httplib::Request& req, const std::string& path)
{
    if (options_.slowPaths.empty()) {
        return false;
    }
    {
        // The seeding's own requests are not held up.
        std::lock_guard lock(quietMutex_);
        if (quietTokens_.count(bearerToken(req))) {
            return false;
        }
    }
    for (const std::string& pattern : options_.slowPaths) {
        if (slowPathMatches(pattern, req.method, path)) {
            return true;
        }
    }
    return false;
}

namespace {
std::mutex bodyParseHookMutex;
std::shared_ptr<const std::function<void(const std::string&)>> bodyParseHook;
std::shared_ptr<const std::function<void(const std::string&)>> lockHooks[2];

void beforeBodyParse(const std::string& path)
{
    std::shared_ptr<const std::function<void(const std::string&)>> hook;
    {
        std::lock_guard lock(bodyParseHookMutex);
        hook = bodyParseHook;
    }
    if (hook) {
        (*hook)(path);
    }
}

void storageLockHook(bool under, const std::string& shop)
{
    std::shared_ptr<const std::function<void(const std::string&)>> hook;
    {
        std::lock_guard lock(bodyParseHookMutex);
        hook = lockHooks[under ? 1 : 0];
    }
    if (hook && !shop.empty()) {
        (*hook)(shop);
    }
}
}  // namespace

void setStorageLockHooksForTests(std::function<void(const std::string& shop)> beforeLock,
                                 std::function<void(const std::string& shop)> underLock)
{
    std::lock_guard lock(bodyParseHookMutex);
    lockHooks[0] =
        beforeLock ? std::make_shared<const std::function<void(const std::string&)>>(std::move(beforeLock)) : nullptr;
    lockHooks[1] =
        underLock ? std::make_shared<const std::function<void(const std::string&)>>(std::move(underLock)) : nullptr;
}

void setBeforeBodyParseForTests(std::function<void(const std::string& path)> hook)
{
    std::lock_guard lock(bodyParseHookMutex);
    bodyParseHook = hook ? std::make_shared<const std::function<void(const std::string&)>>(std::move(hook)) : nullptr;
}

bool slowPathMatches(const std::string& pattern, const std::string& method, const std::string& path)
{
    std::string_view wanted = pattern;
    const std::size_t space = wanted.find(' ');
    if (space != std::string_view::npos) {
        if (wanted.substr(0, space) != method) {
            return false;
        }
        wanted.remove_prefix(space + 1);
    }
    std::string_view rest = path;
    // Segment by segment; "*" stands for any one segment.
    while (!wanted.empty() && !rest.empty()) {
        const std::size_t w = std::min(wanted.find('/', 1), wanted.size());
        const std::size_t r = std::min(rest.find('/', 1), rest.size());
        if (wanted.substr(0, w) != "/*" && wanted.substr(0, w) != rest.substr(0, r)) {
            return false;
        }
        wanted.remove_prefix(w);
        rest.remove_prefix(r);
    }
    return wanted.empty() && rest.empty();
}

void Service::quietFor(const std::string& token)
{
    std::lock_guard lock(quietMutex_);
    quietTokens_.insert(token);
}

void Service::route(const std::string& method, const std::string& pattern, Access access, Handler handler)
{
    auto fn = [this, access, handler](const httplib::Request& req, httplib::Response& res) {
        dispatch(req, res, access, handler);
    };
    std::string full = kApi + pattern;
    if (access == Access::Public) {
        publicRoutes_.emplace_back(method, std::regex(full));
    }
    if (method == "GET") {
        server_.Get(full, fn);
    } else if (method == "POST") {
        server_.Post(full, fn);
    } else if (method == "PUT") {
        server_.Put(full, fn);
    } else if (method == "PATCH") {
        server_.Patch(full, fn);
    } else if (method == "DELETE") {
        server_.Delete(full, fn);
    }
}

// A request runs through these steps, each of which may answer it and end it there: the checks of
// its body, its session, the replay of a kept answer for its key, the test switches' refusals, and
// then its route in a transaction, whose answer is kept under the key with the change.
void Service::dispatch(const httplib::Request& req, httplib::Response& res, Access access, const Handler& handler)
{
    Ctx ctx{req,  res, *this, store_, req.path.substr(kApi.size()), json::object(), {}, {}, {}, nullptr,
            "OK", 200, {},    {}};

    if (slow(req, ctx.path) && !hub_.sleepFor(std::chrono::seconds(options_.slowSeconds))) {
        sendEnvelope(res, 503, false, "The service is stopping.", nullptr, nullptr, "STOPPING");
        return;
    }
    // Outside the storage lock: a large body holds up no one else.
    if (!readBody(ctx)) {
        return;
    }
    // One shop's many requests queue apart, not in front of another shop's.
    const std::string shop =
        access == Access::Token ? store_.sessionIndex().shopOf(bearerToken(req)).value_or("") : std::string();
    ShopGate::Pass pass(shopGate_, shop);
    storageLockHook(false, shop);
    std::unique_lock lock(store_.db().mutex());
    while (!shopGate_.roomFor(shop)) {
        lock.unlock();
        shopGate_.waitForRoom(shop);
        lock.lock();
    }
    if (shopGate_.stopped()) {
        // Nothing more is read for an answer that will not be written.
        lock.unlock();
        sendEnvelope(res, 503, false, "The service is stopping.", nullptr, nullptr, "STOPPING");
        return;
    }
    storageLockHook(true, shop);
    // A read takes a read transaction (with the disk full, reads still answer). A GET checks its
    // session in it too, so a list page costs one transaction where it cost three; an answer that
    // ends before the route runs ends it unchanged.
    ReadTransaction early{store_.db(), req.method == "GET"};
    std::optional<SessionRow> session;
    if (access == Access::Token && !(session = signedInSession(ctx))) {
        return;
    }
    KeyedChange change;
    if (session && req.method != "GET" && req.has_header("Idempotency-Key") && !replayKept(ctx, change)) {
        return;
    }
    if (testRefusal(ctx)) {
        return;
    }
    early.open = false;  // the route's now: committed or rolled back by runRoute
    std::optional<std::string> text;
    json data;
    if (!runRoute(ctx, handler, change, data, text)) {
        return;
    }
    if (session) {
        try {
            store_.touchSession(*session);
        } catch (const std::exception& e) {
            // Only a note of when the device was last seen: the request itself succeeded.
            logLine(std::clog, "error: cannot record the session's last use: " + printable(e.what()));
        }
    }
    // What was read for the answer counts against the shop's share of answer memory until it is
    // handed to the connection, which counts what it has not yet written.
    std::size_t bytes = text ? text->size() : 0;
    for (const std::string& item : ctx.rawList) {
        bytes += item.size();
    }
    pass.hold(static_cast<std::int64_t>(bytes));
    lock.unlock();
    pass.leave();
    answer(ctx, std::move(data), std::move(text));
}

bool Service::readBody(Ctx& ctx)
{
    const httplib::Request& req = ctx.req;
    httplib::Response& res = ctx.res;
    if (!ctx.multipart() && !req.body.empty()) {
        // A web page can post text/plain to any local port without asking; JSON must say it is JSON.
        if (!isJsonType(req.get_header_value("Content-Type"))) {
            sendEnvelope(res, 415, false, "Send the request body as JSON (application/json).", nullptr, nullptr,
                         "UNSUPPORTED_MEDIA");
            return false;
        }
        beforeBodyParse(ctx.path);
        // Counted before the tree is built: a body of many small values costs many times its size as a tree.
        const BodyScan scan = scanJsonBody(req.body, kMaxJsonDepth, jsonValueLimit(ctx.path));
        if (scan == BodyScan::TooDeep) {
            sendEnvelope(res, 400, false, "The request body is nested too deeply.", nullptr, nullptr, "INVALID_JSON");
            return false;
        }
        if (scan == BodyScan::TooManyValues) {
            sendEnvelope(res, 413, false, "The request body holds more values than this path takes.", nullptr, nullptr,
                         "HTTP_413");
            return false;
        }
        try {
            ctx.body = json::parse(req.body);
        } catch (const json::exception&) {
            sendEnvelope(res, 400, false, "The request body is not valid JSON.", nullptr, nullptr, "INVALID_JSON");
            return false;
        }
        if (!ctx.body.is_object()) {
            sendEnvelope(res, 400, false, "The request body must be a JSON object.", nullptr, nullptr, "INVALID_JSON");
            return false;
        }
    }
    // Every upload route alike: a file name with a control character is refused, and so is a part whose
    // name the library could not read (a line break in a quoted name ends its header line early).
    if (ctx.multipart()) {
        for (const auto& [name, part] : req.files) {
            const bool control = std::any_of(part.filename.begin(), part.filename.end(),
                                             [](unsigned char c) { return c < 0x20 || c == 0x7F; });
            if (name.empty() || control) {
                sendEnvelope(res, 400, false,
                             "A file name or part name of the upload holds a line break or another control character.",
                             nullptr, nullptr, "INVALID_FILE_NAME");
                return false;
            }
        }
    }
    return true;
}

std::optional<SessionRow> Service::signedInSession(Ctx& ctx)
{
    std::optional<SessionRow> session = authenticate(ctx.req);
    std::optional<UserRow> user;
    if (session) {
        user = store_.user(session->user);
    }
    if (!session || !user) {
        sendEnvelope(ctx.res, 401, false, "Your session has expired. Please sign in again.", nullptr, nullptr,
                     "UNAUTHORIZED");
        return std::nullopt;
    }
    ctx.shop = session->shop;
    ctx.user = *user;
    ctx.sessionId = session->id;
    return session;
}

bool Service::replayKept(Ctx& ctx, KeyedChange& change)
{
    const std::string key = ctx.req.get_header_value("Idempotency-Key");
    if (!validIdempotencyKey(key)) {
        sendEnvelope(ctx.res, 400, false, "The Idempotency-Key header must be 16 to 128 visible characters.", nullptr,
                     nullptr, "INVALID_IDEMPOTENCY_KEY");
        return false;
    }
    change.key = key;
    change.fingerprint = requestFingerprint(ctx.req, ctx.body);
    // A change sent again under its key gets its first answer, before any other check is made.
    IdempotencyKeys::Found found = keys_.find(ctx.sessionId, key, change.fingerprint);
    if (found.match == IdempotencyKeys::Match::Same) {
        ctx.res.status = found.answer.status;
        ctx.res.set_content(std::move(found.answer.body), found.answer.contentType);
        return false;
    }
    if (found.match == IdempotencyKeys::Match::Different) {
        sendEnvelope(ctx.res, 422, false, "This Idempotency-Key was already used for a different change.", nullptr,
                     nullptr, "IDEMPOTENCY_KEY_REUSED");
        return false;
    }
    return true;
}

bool Service::testRefusal(Ctx& ctx)
{
    for (const auto& f : options_.forbidden) {
        if (f.path == ctx.path &&
            (f.page == 0 || (ctx.req.has_param("page") && ctx.req.get_param_value("page") == std::to_string(f.page)))) {
            sendEnvelope(ctx.res, 403, false, "You do not have access to this.", nullptr, nullptr, "FORBIDDEN");
            return true;
        }
    }
    if (options_.failingPaths.count(ctx.path)) {
        sendEnvelope(ctx.res, 200, false, "The service could not complete this request.", nullptr, nullptr,
                     "TEST_FAILURE");
        return true;
    }
    return false;
}

bool Service::runRoute(Ctx& ctx, const Handler& handler, const KeyedChange& change, json& data,
                       std::optional<std::string>& text)
{
    const httplib::Request& req = ctx.req;
    if (req.method != "GET") {
        store_.db().exec("BEGIN IMMEDIATE");
    }
    // SQLite may have ended the transaction itself (a full disk does).
    bool keeping = false;
    auto rollback = [&] {
        try {
            store_.db().exec("ROLLBACK");
        } catch (const std::exception&) {}
        store_.forgetCaches();
        store_.forgetDroppedFiles();
        if (keeping) {
            try {
                keys_.reload();
            } catch (const std::exception&) {}
        }
    };
    try {
        data = handler(ctx);
        store_.deleteUnreferencedFiles(ctx.shop);
        // Kept in the change's own transaction: a repeat after a restart finds it, and a change that
        // never committed left no key. A repeat waiting for the lock finds it too.
        if (!change.key.empty() && !ctx.render) {
            text = answerText(ctx, std::move(data));
            keeping = true;
            keys_.keep(ctx.shop, ctx.sessionId, change.key, change.fingerprint,
                       KeptAnswer{ctx.status, kJsonType, *text});
        }
        store_.db().exec("COMMIT");
        return true;
    } catch (const ApiError& e) {
        rollback();
        sendEnvelope(ctx.res, e.status, false, e.what(), nullptr, nullptr, e.code);
    } catch (const StorageFull& e) {
        rollback();
        logLine(std::clog,
                "error: cannot store data, the data file's disk is full: " + requestLogLine(req.method, req.path, 507) +
                    ": " + printable(e.what()));
        sendEnvelope(ctx.res, 507, false, "The service cannot store data right now: its disk is full.", nullptr,
                     nullptr, "STORAGE_FULL");
    } catch (const std::exception& e) {
        rollback();
        logLine(std::clog, "error: " + requestLogLine(req.method, req.path, 500) + ": " + printable(e.what()));
        sendEnvelope(ctx.res, 500, false, "Something went wrong on the service.", nullptr, nullptr, "INTERNAL");
    }
    return false;
}

void Service::answer(Ctx& ctx, json data, std::optional<std::string> text)
{
    if (ctx.answerNotBefore > std::chrono::steady_clock::now()) {
        std::this_thread::sleep_until(ctx.answerNotBefore);
    }
    for (const auto& e : ctx.events) {
        hub_.publish(e.shop, e.name, e.data);
    }
    if (ctx.render) {
        sendDownload(ctx.res, ctx);
        return;
    }
    sendText(ctx.res, ctx.status, text ? std::move(*text) : answerText(ctx, std::move(data)));
}

}  // namespace svc
