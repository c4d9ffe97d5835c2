#pragma once

#include <QCoroTask>
#include <QImage>
#include <QUrl>

#include <memory>

namespace platform {

// Loads a picture from a URL for display (avatars, the shop logo, product photos). The URL can
// name any host, so the request carries nothing of the service's: no token, no client headers,
// no cookies. Any failure gives a null image.
class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    virtual QCoro::Task<QImage> load(QUrl url) = 0;
};

// The process-wide loader; the network one unless start-up or a test installed another.
ImageLoader& imageLoader();
std::shared_ptr<ImageLoader> imageLoaderHandle();
void setImageLoader(std::shared_ptr<ImageLoader> loader);

}  // namespace platform
