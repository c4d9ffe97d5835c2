#pragma once

#include "core/latest_load.h"

#include <QImage>
#include <QString>
#include <QWidget>

namespace products {

// A product's picture in a rounded square on the brand tint; the inventory icon, half the side,
// stands in without a picture and when it fails to load. Pictures come through the platform's
// image loader (http and https only, nothing of the service's sent with them).
class ProductThumb : public QWidget {
    Q_OBJECT
public:
    ProductThumb(int size, qreal radius, const QString& imageUrl = {}, QWidget* parent = nullptr);

    void setImageUrl(const QString& url);
    // Shows these bytes (a picked photo) in place of any address.
    void setImageBytes(const QByteArray& bytes);

    int side() const { return size_; }
    int iconSize() const { return size_ / 2; }
    // The fallback icon is drawn: no address, an empty one, or one whose picture failed to load
    // (while it loads the square stays empty).
    bool showsIcon() const { return picture_.isNull() && !loading_; }
    bool showsPicture() const { return !picture_.isNull(); }
    bool isLoading() const { return loading_; }

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    int size_;
    qreal radius_;
    QString url_;
    QImage picture_;
    bool loading_ = false;
    LatestLoad loads_;
};

}  // namespace products
