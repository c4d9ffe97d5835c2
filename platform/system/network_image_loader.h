#pragma once

#include "platform/image_loader.h"

#include <memory>

class QNetworkAccessManager;

namespace platform {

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

}  // namespace platform
