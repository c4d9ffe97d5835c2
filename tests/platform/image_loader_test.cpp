/*
 * Exercises the network image loader over real HTTP on the loopback interface. answer() builds a
 * raw response, OneAnswerServer sends it to whoever connects, and load() runs one request to its
 * end and returns the picture. A failure shows up as a null QImage, so the tests check for null
 * and not for an error code. Server and loader share the test's thread: the server answers only
 * while runSync() is turning the event loop, and it must stay alive until load() returns.
 */
#include "platform/system/network_image_loader.h"
#include "support/run_sync.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// One canned answer for every connection; keeps the raw requests it saw.
class OneAnswerServer {
public:
    // Port 0 lets the system choose a free port, which url() reads back, so tests running side by
    // side don't collide.
    explicit OneAnswerServer(QByteArray answer) : answer_(std::move(answer))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Each connection has its own buffer, because a request may arrive in several
                // pieces. It is freed when the socket disconnects.
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    // The blank line ends the headers, and a GET has no body, so the request is
                    // complete here.
                    requests << *buffer;
                    socket->write(answer_);
                    // Closes only after the pending bytes are written. For an answer without a
                    // length, this close is what marks the end of the body.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
            }
        });
    }
    QUrl url(const QString& path = "/logo.png") const
    {
        return QUrl(QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    QList<QByteArray> requests;

private:
    QTcpServer server_;
    QByteArray answer_;
};

QByteArray pngBytes(QSize size = QSize(8, 8))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// With withLength false the client can't know the size in advance and has to count the bytes as
// they arrive.
QByteArray answer(int status, const QByteArray& body, bool withLength = true)
{
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: image/png\r\nConnection: close\r\n";
    if (withLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

// The loader is local, which works because runSync() blocks until the task is done.
QImage load(const QUrl& url)
{
    platform::NetworkImageLoader loader;
    return testing_support::runSync(loader.load(url));
}

}  // namespace

TEST(NetworkImageLoader, LoadsAPictureWithAPlainGet)
{
    OneAnswerServer server(answer(200, pngBytes()));
    const QImage image = load(server.url("/u/logo.png?v=2"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(8, 8));
    ASSERT_EQ(server.requests.size(), 1);
    // Header names are case-insensitive, so the request is lowered before the search. The line
    // break put before each name below keeps it from matching inside another header or a value.
    const QByteArray request = server.requests.first().toLower();
    EXPECT_TRUE(request.startsWith("get /u/logo.png?v=2 http/1.1\r\n"));
    for (const char* header : {"authorization", "x-client", "x-platform", "cookie"})
        EXPECT_FALSE(request.contains(QByteArray("\r\n") + header + ":")) << header;
}

TEST(NetworkImageLoader, FailuresGiveANullImage)
{
    struct Case {
        const char* what;
        QByteArray answer;
    };
    // One byte over the cap, the smallest size that must be refused. It is sent both with and
    // without an announced length.
    const QByteArray atCap(platform::NetworkImageLoader::maxBytes + 1, 'x');
    // The 404 and 500 answers carry a valid PNG, so the status alone has to make the result null.
    const Case cases[] = {
        {"not found", answer(404, pngBytes())},
        {"server error", answer(500, pngBytes())},
        {"not a picture", answer(200, "<html>hello</html>")},
        {"announced too large", answer(200, atCap)},
        {"too large without a length", answer(200, atCap, false)},
    };
    for (const Case& c : cases) {
        OneAnswerServer server(c.answer);
        EXPECT_TRUE(load(server.url()).isNull()) << c.what;
    }
}

TEST(NetworkImageLoader, AcceptsABodyOfExactlyTheCap)
{
    // A PNG padded to the cap with trailing bytes still decodes.
    QByteArray body = pngBytes();
    // The padding fills the body to exactly maxBytes, and no length is sent, so the limit on
    // received bytes must let the last one through.
    body.append(QByteArray(platform::NetworkImageLoader::maxBytes - body.size(), '\0'));
    OneAnswerServer server(answer(200, body, false));
    EXPECT_FALSE(load(server.url()).isNull());
}

TEST(NetworkImageLoader, FetchesOnlyHttpAndHttps)
{
    using platform::NetworkImageLoader;
    EXPECT_TRUE(NetworkImageLoader::isFetchable(QUrl("https://cdn.example.com/a.png")));
    EXPECT_TRUE(NetworkImageLoader::isFetchable(QUrl("HTTP://cdn.example.com/a.png")));
    // Besides other schemes, the list holds a relative path, an empty string and an https address
    // without a host. Each also goes through load(), which shows that the loader itself gives a
    // null image for them.
    for (const char* url : {"file:///etc/passwd", "ftp://h/a.png", "data:image/png;base64,AAAA", "qrc:/fonts/x",
                            "/relative/a.png", "", "https:///nohost.png"}) {
        EXPECT_FALSE(NetworkImageLoader::isFetchable(QUrl(url))) << url;
        EXPECT_TRUE(load(QUrl(url)).isNull()) << url;
    }
}

TEST(NetworkImageLoader, DoesNotFollowARedirectOutOfHttp)
{
    // The first address is plain http and is fetched; only the redirect's target has a scheme
    // outside http and https.
    OneAnswerServer server(
        "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(load(server.url()).isNull());
}
