/*
 * Answers HTTP requests on loopback sockets from scripted routes and logs them for tests to
 * inspect. Bytes gather per socket until a whole request is there; it is then parsed, logged and
 * matched to a route by method and path. The chosen response passes the route's hold, its own hold
 * and its delay, in that order, before it is written. All of this runs from socket signals, timers
 * and releases, so a test has to keep the event loop turning for requests to arrive. Route holds
 * live in a table outside the server, keyed by its address.
 */
#include "support/fake_http_server.h"

#include "support/fake_hold.h"
#include "support/run_sync.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace testing_support {
namespace {

// Plus signs become spaces before the percent escapes are decoded, so an escaped plus survives:
// "a%2Bb+c" gives "a+b c".
QString formDecode(QByteArray text)
{
    return QUrl::fromPercentEncoding(text.replace('+', ' '));
}

// The first match wins when a header is repeated.
QByteArray headerOf(const RawHeaders& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// The name has to follow the start or a semicolon, so looking for "name" does not match inside
// "filename=". It goes into the pattern unescaped and must be plain text.
QByteArray parameter(const QByteArray& header, const char* name)
{
    const QRegularExpression pattern(
        QStringLiteral("(?:^|;)\\s*%1=(?:\"([^\"]*)\"|([^;\\s]*))").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(header));
    if (!match.hasMatch())
        return {};
    // Group 1 starts at -1 when the value was not quoted; testing its start instead of its text
    // keeps a quoted empty value apart from an unquoted one.
    return (match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2)).toUtf8();
}

// Walks from delimiter to delimiter, with `at` on the dashes of the current one. A part with no
// delimiter after it is left out.
QList<FakePart> parseMultipart(const QByteArray& body, const QByteArray& boundary)
{
    QList<FakePart> parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        qsizetype start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;  // the closing delimiter
        start += 2;  // CRLF after the delimiter
        // The CRLF before a delimiter belongs to the delimiter, so it is searched for as well and
        // stays out of the part's bytes; a line break that ends the content itself is kept.
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray raw = body.mid(start, next - start);
        const qsizetype split = raw.indexOf("\r\n\r\n");
        FakePart part;
        RawHeaders headers;
        for (const QByteArray& line : raw.left(split).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        const QByteArray disposition = headerOf(headers, "Content-Disposition");
        part.name = QString::fromUtf8(parameter(disposition, "name"));
        part.fileName = QString::fromUtf8(parameter(disposition, "filename"));
        part.contentType = headerOf(headers, "Content-Type");
        part.bytes = split < 0 ? QByteArray() : raw.mid(split + 4);
        parts.append(part);
        // Steps over that CRLF to land on the next delimiter's dashes.
        at = next + 2;
    }
    return parts;
}

// Decodes from the start on each call and sets `complete` only once the zero-size chunk and its
// ending are there. For "4\r\nWiki\r\n0\r\n\r\n" the first size line ends at 1, "Wiki" is taken,
// and `at` moves to 1 + 2 + 4 + 2 = 9, where the zero chunk starts.
QByteArray dechunk(const QByteArray& body, bool* complete)
{
    QByteArray out;
    qsizetype at = 0;
    *complete = false;
    while (true) {
        const qsizetype lineEnd = body.indexOf("\r\n", at);
        if (lineEnd < 0)
            return out;
        bool ok = false;
        // Sizes are hexadecimal, and anything after a semicolon is a chunk extension, which is
        // ignored.
        const qsizetype size = body.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return out;
        if (size == 0) {
            *complete = body.indexOf("\r\n\r\n", lineEnd) >= 0 || body.size() >= lineEnd + 4;
            return out;
        }
        // Waits for the chunk's bytes and the CRLF behind them; a partly received chunk adds
        // nothing to the output.
        if (body.size() < lineEnd + 2 + size + 2)
            return out;
        out += body.mid(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
}

QByteArray statusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + (status < 400 ? " OK" : " Refused") + "\r\n";
}

// Has to give the same text as the keys built for m_routes, such as "GET /api/app/profile".
QString routeKey(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method) + u' ' + path;
}

// The holds of each server, by route: kept here so that a hold needs nothing of the server's own.
QHash<const FakeHttpServer*, QHash<QString, std::shared_ptr<FakeHold>>>& holds()
{
    static QHash<const FakeHttpServer*, QHash<QString, std::shared_ptr<FakeHold>>> all;
    return all;
}

}  // namespace

// Tells an absent header from an empty one, which header() returns alike.
bool FakeRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray FakeRequest::header(const QByteArray& name) const
{
    return headerOf(headers, name);
}

// A body that is not a JSON object, or not JSON, gives an empty object.
QJsonObject FakeRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeResponse FakeResponse::ok(const QJsonValue& data)
{
    return json(200, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}});
}

FakeResponse FakeResponse::refuse(int status, const QString& message)
{
    return json(status, QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}});
}

// A value that is neither array nor object, null included, is written as {}.
FakeResponse FakeResponse::json(int status, const QJsonValue& body)
{
    const QByteArray text = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                           : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return raw(status, text, "application/json");
}

FakeResponse FakeResponse::raw(int status, const QByteArray& body, const QByteArray& contentType)
{
    FakeResponse response;
    response.status = status;
    response.body = body;
    response.headers.append({QByteArray("Content-Type"), contentType});
    return response;
}

FakeResponse FakeResponse::hang()
{
    FakeResponse response;
    response.kind = Kind::hang;
    return response;
}

FakeResponse FakeResponse::drop()
{
    FakeResponse response;
    response.kind = Kind::drop;
    return response;
}

FakeResponse FakeResponse::truncated(int status, const QByteArray& body)
{
    FakeResponse response = raw(status, body);
    response.kind = Kind::truncate;
    return response;
}

FakeResponse FakeResponse::stream(QList<FakeChunk> chunks, bool keepOpen, int status)
{
    FakeResponse response;
    response.kind = Kind::stream;
    response.status = status;
    response.chunks = std::move(chunks);
    response.keepOpen = keepOpen;
    response.headers.append({QByteArray("Content-Type"), QByteArray("text/event-stream")});
    return response;
}

FakeResponse FakeResponse::redirect(int status, const QByteArray& location)
{
    FakeResponse response = raw(status, {});
    response.headers.append({QByteArray("Location"), location});
    return response;
}

// Adds without replacing: a name already set, such as the Content-Type from raw(), is then sent
// twice.
FakeResponse& FakeResponse::withHeader(const QByteArray& name, const QByteArray& value)
{
    headers.append({name, value});
    return *this;
}

FakeHttpServer::FakeHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
    // Port 0 lets the system pick a free port, so servers running side by side do not collide.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("fake server: cannot listen on 127.0.0.1");
}

FakeHttpServer::~FakeHttpServer()
{
    // Without this a later server made at the same address would inherit these holds.
    holds().remove(this);
    for (QTcpSocket* socket : std::as_const(m_sockets)) {
        // Cut off first, because abort() emits disconnected and its handler would change m_sockets
        // during this loop.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

QString FakeHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeHttpServer::on(const QByteArray& method, const QString& path, FakeResponse response)
{
    onSequence(method, path, {std::move(response)});
}

// Clears the handler, which respond() would otherwise prefer to the queue. An empty list leaves
// the route answering 404.
void FakeHttpServer::onSequence(const QByteArray& method, const QString& path, QList<FakeResponse> responses)
{
    Route& route = m_routes[QString::fromLatin1(method) + u' ' + path];
    route.handler = nullptr;
    route.queued = std::move(responses);
}

void FakeHttpServer::on(const QByteArray& method, const QString& path, Handler handler)
{
    Route& route = m_routes[QString::fromLatin1(method) + u' ' + path];
    route.queued.clear();
    route.handler = std::move(handler);
}

QList<FakeRequest> FakeHttpServer::requestsTo(const QString& path) const
{
    QList<FakeRequest> found;
    for (const FakeRequest& request : m_requests)
        if (request.path == path)
            found.append(request);
    return found;
}

int FakeHttpServer::countOf(const QByteArray& method, const QString& path) const
{
    int count = 0;
    for (const FakeRequest& request : m_requests)
        count += request.method == method && request.path == path;
    return count;
}

// `count` is the total in the log since it was last cleared, not the number of further requests.
bool FakeHttpServer::waitForRequests(int count, std::chrono::milliseconds limit)
{
    return spinUntil([&] { return m_requests.size() >= count; }, limit);
}

void FakeHttpServer::dropHeld()
{
    // The list is emptied before any socket closes; entries whose socket is already deleted are
    // null and skipped.
    for (const QPointer<QTcpSocket>& socket : std::exchange(m_held, {}))
        if (socket)
            socket->disconnectFromHost();
}

void FakeHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_sockets.removeAll(socket);
            m_buffers.remove(socket);
            // Deleted later, since the socket is still emitting this very signal.
            socket->deleteLater();
        });
    }
}

// Runs for each arrival of bytes. Until the request is whole it returns with the buffer kept, and
// the next arrival parses again from the start; nothing is logged before that.
void FakeHttpServer::onData(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    FakeRequest request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        return;
    request.method = requestLine.at(0);
    const QByteArray target = requestLine.at(1);
    const qsizetype question = target.indexOf('?');
    // Percent escapes in the path stay as sent, unlike those in the query, so a route must be
    // scripted with them.
    request.path = QString::fromUtf8(question < 0 ? target : target.left(question));
    if (question >= 0) {
        request.rawQuery = target.mid(question + 1);
        for (const QByteArray& pair : request.rawQuery.split('&')) {
            const qsizetype equals = pair.indexOf('=');
            request.query.append(
                {formDecode(pair.left(equals)), equals < 0 ? QString() : formDecode(pair.mid(equals + 1))});
        }
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
    }

    const QByteArray rest = buffer.mid(headEnd + 4);
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        bool complete = false;
        request.body = dechunk(rest, &complete);
        if (!complete)
            return;
    } else {
        // An absent Content-Length reads as 0, so a plain GET is whole as soon as its head is.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (rest.size() < length)
            return;
        request.body = rest.left(length);
    }
    const QByteArray contentType = request.header("Content-Type");
    if (contentType.startsWith("multipart/form-data"))
        request.parts = parseMultipart(request.body, parameter(contentType, "boundary"));

    // The next request on a kept connection starts with an empty buffer; bytes that came after
    // this request's body are dropped with it.
    m_buffers.remove(socket);
    if (!m_keepAlive)
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);  // one request per connection
    // Logged before it is answered, so a held, hung or dropped request counts too, and a handler
    // already finds its own request in the log.
    m_requests.append(request);
    respond(socket, request);
}

void FakeHttpServer::respond(QTcpSocket* socket, const FakeRequest& request)
{
    FakeResponse response = FakeResponse::refuse(404, QStringLiteral("Not found"));
    auto route = m_routes.find(QString::fromLatin1(request.method) + u' ' + request.path);
    // A queue is used up to its last answer, which stays: A, B answers A, B, B and so on.
    if (route != m_routes.end()) {
        if (route->handler)
            response = route->handler(request);
        else if (!route->queued.isEmpty())
            response = route->queued.size() > 1 ? route->queued.takeFirst() : route->queued.first();
    }
    // Holds its own copy of the response, as it may run long after this call. The socket is the
    // timer's context, so the delayed send is cancelled if the socket is deleted first.
    std::function<void()> go = [this, socket, response] {
        if (response.delay.count() > 0)
            QTimer::singleShot(response.delay, socket, [this, socket, response] { send(socket, response); });
        else
            send(socket, response);
    };
    // The answer's own hold, after the route's.
    if (response.hold) {
        // A hold can outlive both server and socket, so each is checked at the release. The delay
        // inside `send` starts only then.
        go = [self = QPointer<FakeHttpServer>(this), alive = QPointer<QTcpSocket>(socket), own = response.hold,
              send = go] {
            own->whenReleased([self, alive, send] {
                if (self && alive)
                    send();
            });
        };
    }
    // Looked up when the request arrives: a hold set afterwards does not catch an answer already
    // on its way.
    const std::shared_ptr<FakeHold> hold = holds().value(this).value(routeKey(request.method, request.path));
    if (!hold) {
        go();
        return;
    }
    hold->whenReleased([self = QPointer<FakeHttpServer>(this), alive = QPointer<QTcpSocket>(socket), go] {
        if (self && alive)
            go();
    });
}

// Replaces the route's earlier hold, though answers already waiting stay with that one. Scripting
// the route again with on() keeps the hold, and an unscripted route's 404 is held as well.
void holdAnswers(FakeHttpServer& server, const QByteArray& method, const QString& path, std::shared_ptr<FakeHold> hold)
{
    holds()[&server].insert(routeKey(method, path), std::move(hold));
}

void FakeHttpServer::send(QTcpSocket* socket, const FakeResponse& response)
{
    using Kind = FakeResponse::Kind;
    // The connection stays open and silent until dropHeld(), the client or the destructor ends it.
    if (response.kind == Kind::hang) {
        m_held.append(socket);
        return;
    }
    if (response.kind == Kind::drop) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = statusLine(response.status);
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // Only a plain answer can keep its connection; truncated and streamed ones need the close to
    // show how they end.
    const bool keepOpen = m_keepAlive && response.kind == Kind::answer;
    if (!keepOpen)
        head += "Connection: close\r\n";
    if (response.kind == Kind::stream) {
        socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
        // Sends the head now, so the client can see the status before the first chunk's pause is
        // over.
        socket->flush();
        sendChunks(socket, response, 0);
        return;
    }
    // A truncated answer claims 100 bytes too many: a body of 5 promises 105, and the close then
    // cuts it short.
    const qsizetype promised = response.body.size() + (response.kind == Kind::truncate ? 100 : 0);
    socket->write(head + "Content-Length: " + QByteArray::number(promised) + "\r\n\r\n" + response.body);
    if (!keepOpen)
        socket->disconnectFromHost();  // after the written bytes are sent
}

// Sends one chunk per call and schedules the next, with the response copied along because the
// timers outlast the caller. After the last chunk `cutOff` wins over `keepOpen`; a stream kept
// open is not among the held sockets, so dropHeld() does not close it.
void FakeHttpServer::sendChunks(QTcpSocket* socket, FakeResponse response, int next)
{
    if (next >= response.chunks.size()) {
        if (response.cutOff) {
            socket->disconnectFromHost();
        } else if (!response.keepOpen) {
            // The zero-size chunk is what marks the body as properly ended.
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
        }
        return;
    }
    const FakeChunk chunk = response.chunks.at(next);
    QTimer::singleShot(chunk.pauseBefore, socket, [this, socket, response, next, chunk] {
        // An empty chunk serves as a pause only; written out, its size of 0 would end the body.
        // Sizes go out in hexadecimal, so 16 bytes are announced as "10".
        if (!chunk.bytes.isEmpty()) {
            socket->write(QByteArray::number(chunk.bytes.size(), 16) + "\r\n" + chunk.bytes + "\r\n");
            socket->flush();
        }
        sendChunks(socket, response, next + 1);
    });
}

}  // namespace testing_support
