#include "features/products/product_thumb.h"

#include "platform/image_loader.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/app_colors.h"

#include <QCoroTask>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

namespace products {

ProductThumb::ProductThumb(int size, qreal radius, const QString& imageUrl, QWidget* parent)
    : QWidget(parent), size_(size), radius_(radius)
{
    setFixedSize(size, size);
    setImageUrl(imageUrl);
}

void ProductThumb::setImageUrl(const QString& url)
{
    url_ = url.trimmed();
    picture_ = QImage();
    load();
}

void ProductThumb::setImageBytes(const QByteArray& bytes)
{
    loads_.drop();  // a load still running must not replace the picked photo
    loading_ = false;
    picture_ = QImage::fromData(bytes);
    update();
}

void ProductThumb::load()
{
    loading_ = !url_.isEmpty();
    update();
    if (!loading_) {
        loads_.drop();  // no picture: a load still running must not bring the last one back
        return;
    }
    const quint64 generation = loads_.start();
    auto loader = platform::imageLoaderHandle();
    QPointer<ProductThumb> self(this);
    QCoro::connect(loader->load(QUrl(url_)), this, [self, generation, loader](QImage image) {
        if (!LatestLoad::wins(self, &ProductThumb::loads_, generation))
            return;
        self->loading_ = false;
        self->picture_ = image;  // a null image: the icon takes its place
        self->update();
    });
}

void ProductThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, size_, size_);
    QPainterPath shape;
    shape.addRoundedRect(box, radius_, radius_);
    painter.fillPath(shape, AppColors::brandSoft);
    if (!picture_.isNull()) {
        painter.setClipPath(shape);
        const QImage scaled = picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint origin((size_ - scaled.width()) / 2, (size_ - scaled.height()) / 2);
        painter.drawImage(origin, scaled);
        return;
    }
    if (loading_)
        return;  // the square stays empty while the picture loads
    icons::paint(painter, box, AppIcon("inventory_2"), iconSize(), AppColors::brand);
}

}  // namespace products
