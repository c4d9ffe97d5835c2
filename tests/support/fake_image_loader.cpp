#include "support/fake_image_loader.h"

#include <QCoroTimer>
#include <QTimer>

namespace testing_support {

QCoro::Task<QImage> FakeImageLoader::load(QUrl url)
{
    requested.append(url);
    const QImage image = images.value(url);
    // Answer on a later turn of the event loop, as the network does.
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(0);
    co_await tick;
    ++answered;
    co_return image;
}

std::shared_ptr<FakeImageLoader> installFakeImageLoader()
{
    auto loader = std::make_shared<FakeImageLoader>();
    platform::setImageLoader(loader);
    return loader;
}

}  // namespace testing_support
