/*
 * Fetches one picture over http or https and decodes it into a QImage; a refused URL, a failed
 * transfer and an undecodable body all end in a null image. load() checks the URL, starts the GET
 * and connects handlers to the reply for redirects, announced length, arriving bytes and the time
 * limit, and each of them can abort the transfer. The coroutine then waits for the reply to
 * finish, judges the result by the shared size flag, the body and the status, and decodes from
 * memory.
 */
#include "platform/system/network_image_loader.h"

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <QCoroNetworkReply>

Q_LOGGING_CATEGORY(lcImages, "mintora.platform.images")

namespace platform {

namespace {

bool isHttp(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

NetworkImageLoader::NetworkImageLoader() : network_(std::make_unique<QNetworkAccessManager>())
{
    // No cookie jar to fill or send, no disk cache: each picture is one plain request.
    network_->setCookieJar(nullptr);
    // Under this policy a redirect is held until redirectAllowed() is emitted, which lets load()
    // look at each target first.
    network_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

NetworkImageLoader::~NetworkImageLoader() = default;

bool NetworkImageLoader::isFetchable(const QUrl& url)
{
    return url.isValid() && isHttp(url) && !url.host().isEmpty();
}

QCoro::Task<QImage> NetworkImageLoader::load(QUrl url)
{
    if (!isFetchable(url))
        co_return QImage();

    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    // The reply belongs to the manager, so it can be destroyed during the wait; the null check
    // after co_await relies on QPointer noticing that.
    QPointer<QNetworkReply> reply = network_->get(request);
    auto tooLarge = std::make_shared<bool>(false);
    QByteArray body;

    // A redirect may only lead to another http(s) address.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (isHttp(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // Stop as soon as the body is known to exceed the cap, announced or not.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, tooLarge, &body] {
        body += reply->readAll();
        // Exactly 5,242,880 bytes still pass; one more aborts. This count also covers replies that
        // announce no length.
        if (body.size() > maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply] { reply->abort(); });
    timer.start(timeoutMs);

    // Waits 31 seconds against the timer's 30, so the timer's abort comes first and finishes the
    // reply.
    co_await qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(timeoutMs + 1000));
    timer.stop();
    if (!reply)
        co_return QImage();
    reply->deleteLater();
    if (!*tooLarge && reply->isOpen())
        body += reply->readAll();

    // Without an HTTP response the attribute is empty and toInt() gives 0, which the range test
    // below rejects.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (*tooLarge || body.size() > maxBytes || reply->error() != QNetworkReply::NoError || status < 200 ||
        status >= 300) {
        qCInfo(lcImages) << "picture not loaded: status" << status << "error" << reply->error()
                         << (*tooLarge ? "(too large)" : "");
        co_return QImage();
    }

    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture's metadata, so a rotated photo comes out
    // upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        qCInfo(lcImages) << "picture not decoded:" << reader.errorString();
    co_return image;
}

}  // namespace platform
