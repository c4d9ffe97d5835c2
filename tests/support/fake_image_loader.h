#pragma once

#include "platform/image_loader.h"

#include <QHash>
#include <QList>

#include <memory>

namespace testing_support {

// Pictures by URL; any other URL fails as a real load would. Records every URL asked for and
// counts the answers given.
class FakeImageLoader final : public platform::ImageLoader {
public:
    QCoro::Task<QImage> load(QUrl url) override;

    QHash<QUrl, QImage> images;
    QList<QUrl> requested;
    int answered = 0;
};

// Installs a fresh fake as the process-wide loader and returns it.
std::shared_ptr<FakeImageLoader> installFakeImageLoader();

}  // namespace testing_support
