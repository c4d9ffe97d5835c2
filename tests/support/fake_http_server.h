#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <memory>

class QTcpSocket;

namespace testing_support {

class FakeHold;

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body.
struct FakePart {
    QString name;
    QString fileName;  // empty for a text part
    QByteArray contentType;  // empty when the part had none
    QByteArray bytes;
    bool isFile() const { return !fileName.isEmpty(); }
};

// One request as the server received it.
struct FakeRequest {
    QByteArray method;
    QString path;  // decoded, without the query
    QByteArray rawQuery;  // exactly as sent
    QList<QPair<QString, QString>> query;  // form-decoded pairs in order
    RawHeaders headers;  // in the order sent
    QByteArray body;
    QList<FakePart> parts;  // for multipart/form-data bodies

    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;  // case-insensitive; empty when absent
    QJsonObject json() const;  // the body as a JSON object
};

struct FakeChunk {
    QByteArray bytes;
    std::chrono::milliseconds pauseBefore{0};
};

// What the server does with one request.
struct FakeResponse {
    enum class Kind { answer, hang, drop, truncate, stream };

    Kind kind = Kind::answer;
    int status = 200;
    RawHeaders headers;
    QByteArray body;
    std::chrono::milliseconds delay{0};  // before anything is sent
    QList<FakeChunk> chunks;  // stream: chunked body, each chunk after its pause
    bool keepOpen = false;  // stream: never end the body after the chunks
    bool cutOff = false;  // stream: close after the chunks without ending the body
    std::shared_ptr<FakeHold> hold;  // this answer waits until the hold is released

    // {"success": true, "data": data}
    static FakeResponse ok(const QJsonValue& data = QJsonValue::Null);
    // {"success": false, "message": message} under the status
    static FakeResponse refuse(int status, const QString& message);
    static FakeResponse json(int status, const QJsonValue& body);
    static FakeResponse raw(int status, const QByteArray& body,
                            const QByteArray& contentType = "application/octet-stream");
    static FakeResponse hang();  // never answers
    static FakeResponse drop();  // closes the connection unanswered
    static FakeResponse truncated(int status, const QByteArray& body);  // promises more than it sends
    static FakeResponse stream(QList<FakeChunk> chunks, bool keepOpen = false, int status = 200);
    static FakeResponse redirect(int status, const QByteArray& location);

    FakeResponse& after(std::chrono::milliseconds wait)
    {
        delay = wait;
        return *this;
    }
    FakeResponse& heldBy(std::shared_ptr<FakeHold> until)
    {
        hold = std::move(until);
        return *this;
    }
    FakeResponse& withHeader(const QByteArray& name, const QByteArray& value);
};

// A scripted HTTP/1.1 server on 127.0.0.1 for tests. Every answer closes its connection, unless
// keep-alive is switched on. Unscripted requests get 404 with a refusing envelope.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const FakeRequest&)>;

    FakeHttpServer();
    ~FakeHttpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    QString origin() const;  // "http://127.0.0.1:<port>"

    // How to answer one method and path (as sent, without the query); replaces what was set.
    void on(const QByteArray& method, const QString& path, FakeResponse response);
    void on(const QByteArray& method, const QString& path, Handler handler);
    // Answers used in turn; the last one repeats.
    void onSequence(const QByteArray& method, const QString& path, QList<FakeResponse> responses);

    const QList<FakeRequest>& requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QString& path) const;
    int countOf(const QByteArray& method, const QString& path) const;
    int openConnections() const { return m_sockets.size(); }
    // Answers keep their connection open for further requests, as a service with keep-alive does
    // (only the client closes it then).
    void setKeepAlive(bool on) { m_keepAlive = on; }
    bool waitForRequests(int count, std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Closes the connections that hang() held so far, unanswered: their clients see the connection
    // dropped, so a test ends the requests it held before it goes.
    void dropHeld();
    void clearRequests() { m_requests.clear(); }

private:
    struct Route {
        QList<FakeResponse> queued;
        Handler handler;
    };

    void onConnection();
    void onData(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const FakeRequest& request);
    void send(QTcpSocket* socket, const FakeResponse& response);
    void sendChunks(QTcpSocket* socket, FakeResponse response, int next);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;  // "METHOD path"
    QList<FakeRequest> m_requests;
    QList<QTcpSocket*> m_sockets;
    QList<QPointer<QTcpSocket>> m_held;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    bool m_keepAlive = false;
};

}  // namespace testing_support
