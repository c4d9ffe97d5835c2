#pragma once

#include "state/records.h"

#include <QList>
#include <QWidget>

#include <functional>

class AppCard;

namespace products {

// The catalogue as cards: whole columns of 230 from the width (2 to 6), 14 apart, in list order.
// A card opens its product; the grid has no other actions.
class ProductGrid : public QWidget {
    Q_OBJECT
public:
    // `categoryLabel` gives the category as shown.
    ProductGrid(std::function<void(const ProductPtr&)> onOpen, std::function<QString(const QString&)> categoryLabel,
                QWidget* parent = nullptr);

    void setProducts(const QList<ProductPtr>& products);
    const QList<AppCard*>& cards() const { return cards_; }
    int columnCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AppCard* tile(const ProductPtr& product);
    int arrange(int width, bool apply) const;

    std::function<void(const ProductPtr&)> onOpen_;
    std::function<QString(const QString&)> categoryLabel_;
    QList<AppCard*> cards_;
};

}  // namespace products
