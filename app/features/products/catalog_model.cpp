/*
 * Turns the shop's products into what the catalogue shows: the stock filter's choices, the summary
 * figures, the filtered and sorted list, and the grid's measures. Stock levels come from
 * stockState, which takes the product together with its extras from the shared ProductMeta, so the
 * figures and the list judge a product the same way. Nothing is cached here: each call reads the
 * store or the given list afresh.
 */
#include "features/products/catalog_model.h"

#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "ui/tokens/format.h"

#include <QJsonValue>

#include <algorithm>

namespace products {
namespace {

constexpr int kGridUnit = 230;

bool matchesStock(StockFilter filter, StockState state)
{
    switch (filter) {
    case StockFilter::all: return true;
    case StockFilter::ok: return state == StockState::ok;
    case StockFilter::low: return state == StockState::low;
    case StockFilter::out: return state == StockState::out;
    case StockFilter::notTracked: return state == StockState::notTracked;
    }
    // Reached only by a value outside the enum, which then matches nothing.
    return false;
}

}  // namespace

QList<StockFilter> stockFilters()
{
    return {StockFilter::all, StockFilter::ok, StockFilter::low, StockFilter::out, StockFilter::notTracked};
}

UiText stockFilterLabel(StockFilter filter)
{
    switch (filter) {
    case StockFilter::all: return u"All stock levels";
    case StockFilter::ok: return u"In stock";
    case StockFilter::low: return u"Low stock";
    case StockFilter::out: return u"Out of stock";
    // Leaves the switch so that the function's closing return serves this case and a value outside
    // the enum.
    case StockFilter::notTracked: break;
    }
    return u"Not tracked";
}

bool CatalogFilters::isFiltered() const
{
    // The search is tested untrimmed, while visibleProducts trims it: a search of blanks counts as
    // filtered yet keeps every product the other filters let through.
    return !search.isEmpty() || category != QLatin1String(kAllCategories) || stock != StockFilter::all;
}

CatalogStats catalogStats(const DemoStore& store)
{
    CatalogStats stats;
    stats.total = int(store.products().size());
    stats.value = store.inventoryValue();
    for (const ProductPtr& product : store.products()) {
        const StockState state = stockState(*product, ProductMeta::instance().of(product->id));
        stats.low += state == StockState::low ? 1 : 0;
        stats.out += state == StockState::out ? 1 : 0;
    }
    return stats;
}

QList<ProductPtr> visibleProducts(const QList<ProductPtr>& products, const CatalogFilters& filters)
{
    const QString query = filters.search.trimmed().toLower();
    const bool anyCategory = filters.category == QLatin1String(kAllCategories);
    QList<ProductPtr> kept;
    for (const ProductPtr& product : products) {
        const ProductExtras extras = ProductMeta::instance().of(product->id);
        if (!matchesStock(filters.stock, stockState(*product, extras)))
            continue;
        if (!anyCategory && product->category != filters.category)
            continue;
        // The fields are joined with blanks, so a query can run across neighbours: "rice grain"
        // finds a product named "Rice" in the category "Grain". An empty query is contained in any
        // text and drops nothing.
        const QString haystack =
            QStringList{product->name, product->category, extras.sku, extras.hsn, extras.barcode, extras.batchNumber}
                .join(QLatin1Char(' '))
                .toLower();
        if (!haystack.contains(query))
            continue;
        kept.append(product);
    }
    // Stable, so products whose names differ only in case keep the order they came in.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ProductPtr& a, const ProductPtr& b) { return a->name.toLower() < b->name.toLower(); });
    return kept;
}

UiText categoryLabel(const DemoStore& store, const QString& category)
{
    constexpr int builtInCount = 11;  // the built-in list leads the choices when the shop has none
    const QStringList listed =
        store.categories().isEmpty() ? productCategories(store).mid(0, builtInCount) : store.categories();
    return listed.contains(category) ? UiText(category) : UiText::asIs(category);
}

QString productImageUrl(const Product& product)
{
    return json::str(product.raw.value(QStringLiteral("imageUrl")));
}

int gridColumns(int width)
{
    // A width of 1000 gives 4 columns; anything under 690 gives 2, and 6 is reached at 1380.
    return std::clamp(width / kGridUnit, 2, 6);
}

int gridCardWidth(int width)
{
    const int columns = gridColumns(width);
    // The gaps come off before dividing: at 1000 wide, 4 columns leave 1000 - 3 * 14 = 958, so
    // each card is 239 and the 2 left over stay unused.
    return (width - (columns - 1) * kGridGap) / columns;
}

QString expiryLine(const ProductExtras& extras)
{
    QStringList parts;
    if (!extras.batchNumber.isEmpty())
        parts.append(trText(QStringLiteral("Batch %1")).arg(extras.batchNumber));
    if (extras.expiryDate) {
        const QString date = formatDate(*extras.expiryDate);
        parts.append(extras.isExpired() ? trText(QStringLiteral("Expired %1")).arg(date)
                                        : trText(QStringLiteral("Exp %1")).arg(date));
    }
    return parts.join(QStringLiteral("  •  "));
}

}  // namespace products
