#pragma once

#include <QCoroTask>
#include <QImage>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace platform {

// Loads a picture from a URL for display (avatars, the shop logo, product photos). The URL can
// name any host, so the request carries nothing of the service's: no token, no client headers,
// no cookies. Any failure gives a null image.
class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    virtual QCoro::Task<QImage> load(QUrl url) = 0;
};

// A plain GET over http or https, at most `maxBytes` of body, 30 seconds for the whole exchange.
class NetworkImageLoader final : public ImageLoader {
public:
    static constexpr qint64 maxBytes = 5'242'880;
    static constexpr int timeoutMs = 30'000;

    NetworkImageLoader();
    ~NetworkImageLoader() override;
    QCoro::Task<QImage> load(QUrl url) override;

    // Whether a URL may be fetched at all (http or https with a host).
    static bool isFetchable(const QUrl& url);

private:
    std::unique_ptr<QNetworkAccessManager> network_;
};

// The process-wide loader; the network one unless start-up or a test installed another.
ImageLoader& imageLoader();
std::shared_ptr<ImageLoader> imageLoaderHandle();
void setImageLoader(std::shared_ptr<ImageLoader> loader);

}  // namespace platform
