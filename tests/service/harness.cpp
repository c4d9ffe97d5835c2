#include "harness.h"

#include <fstream>
#include <random>

namespace svctest {

namespace fs = std::filesystem;

RunningService::RunningService(svc::Options options)
{
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("mintora-service-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
    options.port = 0;
    options.dataPath = (dir_ / "service.db").string();
    service_ = std::make_unique<svc::Service>(options);
    service_->console = [this](const std::string& line) {
        std::lock_guard lock(mutex_);
        console_.push_back(line);
    };
    port_ = service_->bind();
    if (port_ <= 0) {
        throw std::runtime_error("service did not bind");
    }
    thread_ = std::thread([this] { service_->listen(); });
    // Wait until it answers.
    httplib::Client probe("127.0.0.1", port_);
    for (int i = 0; i < 200; ++i) {
        if (probe.Get("/api/app/legal/privacy_policy")) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

RunningService::~RunningService()
{
    stop();
    service_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void RunningService::stop()
{
    service_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::string RunningService::storedBytes()
{
    std::string all;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        std::ifstream in(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

std::vector<std::string> RunningService::consoleLines()
{
    std::lock_guard lock(mutex_);
    return console_;
}

std::string RunningService::lastCode(const std::string& phone)
{
    std::lock_guard lock(mutex_);
    const std::string prefix = "One-time code for " + phone + ": ";
    for (auto it = console_.rbegin(); it != console_.rend(); ++it) {
        if (it->rfind(prefix, 0) == 0) {
            return it->substr(prefix.size());
        }
    }
    return {};
}

Reply Api::send(httplib::Request& req)
{
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    for (const auto& [name, value] : headers_) {
        req.set_header(name, value);
    }
    Reply reply;
    auto result = client.send(req);
    if (!result) {
        return reply;
    }
    reply.status = result->status;
    reply.raw = result->body;
    reply.contentType = result->get_header_value("Content-Type");
    reply.body = json::parse(result->body, nullptr, false);
    if (reply.body.is_discarded()) {
        reply.body = nullptr;
    }
    return reply;
}

Reply Api::call(const std::string& method, const std::string& path, const json* body, const std::string& authToken)
{
    httplib::Request req;
    req.method = method;
    req.path = path.rfind("/files/", 0) == 0 ? path : "/api/app" + path;
    req.set_header("Accept", "application/json");
    req.set_header("X-Client", "web");
    req.set_header("X-Platform", "desktop");
    std::string bearer = authToken == "\x01" ? token_ : authToken;
    if (!bearer.empty()) {
        req.set_header("Authorization", "Bearer " + bearer);
    }
    if (body) {
        req.set_header("Content-Type", "application/json");
        req.body = body->dump();
    }
    return send(req);
}

Reply Api::raw(const std::string& method, const std::string& path, const std::string& body,
               const std::string& contentType)
{
    httplib::Request req;
    req.method = method;
    req.path = "/api/app" + path;
    if (!token_.empty()) {
        req.set_header("Authorization", "Bearer " + token_);
    }
    if (!contentType.empty()) {
        req.set_header("Content-Type", contentType);
    }
    req.body = body;
    return send(req);
}

Reply Api::multipart(const std::string& method, const std::string& path, const std::vector<Part>& parts)
{
    const std::string boundary = "----mintoraTestBoundary7MA4YWxkTrZu0gW";
    std::string body;
    for (const auto& p : parts) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + p.name + "\"";
        if (!p.filename.empty()) {
            body += "; filename=\"" + p.filename + "\"\r\nContent-Type: " + p.contentType;
        }
        body += "\r\n\r\n" + p.content + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return raw(method, path, body, "multipart/form-data; boundary=" + boundary);
}

Reply Api::fetch(const std::string& url)
{
    const std::string origin = "http://127.0.0.1:" + std::to_string(port_);
    if (url.rfind(origin, 0) != 0) {
        return {};
    }
    httplib::Client client("127.0.0.1", port_);
    Reply reply;
    auto result = client.Get(url.substr(origin.size()));
    if (result) {
        reply.status = result->status;
        reply.raw = result->body;
        reply.contentType = result->get_header_value("Content-Type");
    }
    return reply;
}

json signUp(int port, const std::string& phone, const std::function<std::string()>& codeOf, const std::string& name,
            const std::string& business)
{
    Api api(port);
    auto reg = api.post("/auth/register",
                        {{"phone", phone},
                         {"name", name},
                         {"businessName", business},
                         {"platform", "desktop"},
                         {"deviceName", "Mintora panel"}});
    EXPECT_EQ(reg.status, 200) << reg.raw;
    auto verify = api.post("/auth/verify-otp",
                           {{"phone", phone},
                            {"otp", codeOf()},
                            {"purpose", "verify_phone"},
                            {"platform", "desktop"},
                            {"deviceName", "Mintora panel"}});
    EXPECT_EQ(verify.status, 200) << verify.raw;
    return verify.body.value("data", json::object());
}

json signUp(RunningService& service, const std::string& phone, const std::string& name, const std::string& business)
{
    return signUp(
        service.port(), phone, [&] { return service.lastCode(phone); }, name, business);
}

Api signedIn(RunningService& service, const std::string& phone)
{
    json tokens = signUp(service, phone);
    return Api(service.port(), tokens.value("accessToken", ""));
}

Api signedIn(int port, const std::string& phone)
{
    json tokens = signUp(port, phone, [] { return kTestCode; });
    return Api(port, tokens.value("accessToken", ""));
}

int statusOf(const std::string& answer)
{
    std::smatch m;
    if (std::regex_search(answer, m, std::regex("^HTTP/1\\.[01] ([0-9]{3})"))) {
        return std::stoi(m[1]);
    }
    return 0;
}

json makeCustomer(Api& api, const std::string& name, const std::string& phone)
{
    auto r = api.post("/customers", {{"name", name}, {"phone", phone}, {"openingBalance", 0}});
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.ok() ? r.data()["customer"] : json::object();
}

json created(Api& api, const std::string& path, const std::string& key, const json& body)
{
    auto r = api.post(path, body);
    EXPECT_EQ(r.status, 201) << path << " " << r.raw;
    return r.ok() ? r.data()[key] : json::object();
}

json partyRef(const json& party, const std::string& type)
{
    return {{"partyId", party.value("_id", "")},
            {"partyType", type},
            {"name", party.value("name", "")},
            {"phone", party.value("phone", "")}};
}

std::string pngBytes(std::size_t size)
{
    std::string bytes = "\x89PNG\r\n\x1A\n";
    bytes.resize(std::max(size, bytes.size()), '\0');
    return bytes;
}

int openStream(RawConnection& c, const std::string& token)
{
    c.send("GET /api/app/notifications/stream HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n"
           "Authorization: Bearer " +
           token + "\r\n\r\n");
    return statusOf(c.read("\r\n\r\n", std::chrono::seconds(5)));
}

}  // namespace svctest
