#pragma once

#include "i18n/ui_text.h"
#include "state/product_meta.h"
#include "state/records.h"

#include <QList>
#include <QString>

class DemoStore;

namespace products {

enum class StockFilter { all, ok, low, out, notTracked };

inline constexpr const char* kAllCategories = "All categories";

QList<StockFilter> stockFilters();
UiText stockFilterLabel(StockFilter filter);

// What narrows the catalogue's list.
struct CatalogFilters {
    QString search;
    QString category = QString::fromLatin1(kAllCategories);
    StockFilter stock = StockFilter::all;

    // Any search text at all (blanks count), a category or a stock level.
    bool isFiltered() const;
};

// The four figures over every product of the shop, whatever the filters.
struct CatalogStats {
    int total = 0;
    int low = 0;  // tracked products only
    int out = 0;
    double value = 0;  // stock times sale price, tracked or not
};

CatalogStats catalogStats(const DemoStore& store);

// The products the filters keep, sorted by lower-cased name. Products read their extras from
// the product meta.
QList<ProductPtr> visibleProducts(const QList<ProductPtr>& products, const CatalogFilters& filters);

// A category as shown: the names of the catalogue's own list (the shop's categories from the
// service, else the built-in ones) through the translations, any other as the shop typed it.
UiText categoryLabel(const DemoStore& store, const QString& category);

// The product's "imageUrl" as text; empty when absent.
QString productImageUrl(const Product& product);

// The grid: whole columns of 230 from the width, 2 to 6, and each card's width with 14 between.
inline constexpr int kGridGap = 14;
int gridColumns(int width);
int gridCardWidth(int width);

// The table's line under a product's name about its batch and expiry ("Batch B1  •  Exp 3 Jan
// 2027"), translated; empty when it has neither.
QString expiryLine(const ProductExtras& extras);

}  // namespace products
