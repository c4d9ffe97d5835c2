/*
 * Keeps product attributes in a table beside the store, keyed by product id, and converts them to
 * and from the product JSON. A reload can read the new table first with read, swap it in with
 * replaceQuietly and announce it later; hydrate does all three at once. The rest derives what the
 * screens show from these values: expiry, stock state, tax split and category choices. An
 * attribute added to the struct has to be added to fromJson, toJson and operator== too.
 */
#include "state/product_meta.h"

#include "platform/services.h"
#include "state/demo_store.h"
#include "state/json_values.h"

#include <QLocale>

#include <cmath>

std::optional<qint64> ProductExtras::daysToExpiry() const
{
    if (!expiryDate)
        return std::nullopt;
    // With today at 10 March, an expiry of 8 March gives -2 and one of 12 March gives 2.
    return platform::clock().today().daysTo(*expiryDate);
}

bool ProductExtras::isExpired() const
{
    const auto days = daysToExpiry();
    // The expiry day itself counts as 0 days, so the product is not yet expired on it.
    return days && *days < 0;
}

bool ProductExtras::isExpiringSoon() const
{
    const auto days = daysToExpiry();
    // Starts at 0, where isExpired stops, so a product is never both. At 31 days it is neither.
    return days && *days >= 0 && *days <= 30;
}

ProductExtras ProductExtras::fromJson(const QJsonObject& o)
{
    const auto text = [&](const char* key) { return json::str(o.value(QLatin1String(key))); };
    ProductExtras e;
    e.description = text("description");
    e.sku = text("sku");
    e.hsn = text("hsnCode");
    e.barcode = text("barcode");
    const QJsonValue unit = o.value(QLatin1String("unit"));
    // The default covers a missing or null unit only; a unit saved as empty text does not fall
    // back to it.
    e.unit = unit.isUndefined() || unit.isNull() ? QStringLiteral("unit") : json::str(unit);
    e.gst = json::num(o.value(QLatin1String("gstRate")));
    e.purchasePrice = json::num(o.value(QLatin1String("purchasePrice")));
    // Only a literal false switches tracking off. A missing key compares as undefined, which
    // differs from false, so such products are tracked.
    e.trackStock = o.value(QLatin1String("trackStock")) != QJsonValue(false);
    e.batchNumber = text("batchNumber");
    e.expiryDate = json::parseCalendarDay(o.value(QLatin1String("expiryDate")));
    return e;
}

QJsonObject ProductExtras::toJson() const
{
    QJsonObject body;
    body[QStringLiteral("description")] = description;
    body[QStringLiteral("sku")] = sku;
    body[QStringLiteral("hsnCode")] = hsn;
    body[QStringLiteral("barcode")] = barcode.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(barcode);
    body[QStringLiteral("unit")] = unit;
    body[QStringLiteral("gstRate")] = gst;
    body[QStringLiteral("purchasePrice")] = purchasePrice;
    body[QStringLiteral("trackStock")] = trackStock;
    body[QStringLiteral("batchNumber")] = batchNumber;
    body[QStringLiteral("expiryDate")] =
        expiryDate ? QJsonValue(expiryDate->toString(QStringLiteral("yyyy-MM-dd"))) : QJsonValue(QJsonValue::Null);
    return body;
}

bool operator==(const ProductExtras& a, const ProductExtras& b)
{
    return a.description == b.description && a.sku == b.sku && a.hsn == b.hsn && a.barcode == b.barcode &&
        a.unit == b.unit && a.gst == b.gst && a.purchasePrice == b.purchasePrice && a.trackStock == b.trackStock &&
        a.batchNumber == b.batchNumber && a.expiryDate == b.expiryDate;
}

StockState stockState(const Product& product, const ProductExtras& extras)
{
    // The order decides the result. With lowStockAt at 5, a stock of 0 is out, 5 is low and 6 is
    // ok; zero has to be tested before the threshold or it would read as low.
    if (!extras.trackStock)
        return StockState::notTracked;
    if (product.stock <= 0)
        return StockState::out;
    if (product.stock <= product.lowStockAt)
        return StockState::low;
    return StockState::ok;
}

ProductMeta& ProductMeta::instance()
{
    static ProductMeta* meta = new ProductMeta();  // lives for the process
    return *meta;
}

ProductExtras ProductMeta::of(const QString& productId)
{
    auto it = extras_.find(productId);
    if (it == extras_.end())
        it = extras_.insert(productId, ProductExtras());
    // A copy is returned, so an edit takes effect only once it is passed to save.
    return *it;
}

QHash<QString, ProductExtras> ProductMeta::read(const QList<ProductPtr>& products)
{
    QHash<QString, ProductExtras> extras;
    // Should an id occur twice, the later product's extras win.
    for (const ProductPtr& product : products)
        extras.insert(product->id, ProductExtras::fromJson(product->raw));
    return extras;
}

void ProductMeta::hydrate(const QList<ProductPtr>& products)
{
    replaceQuietly(read(products));
    notifyListeners();
}

void ProductMeta::replaceQuietly(QHash<QString, ProductExtras> extras)
{
    // The whole table is replaced, so ids absent from the new one are dropped, defaults made by of
    // included. No signal is sent; the caller has to call notifyListeners afterwards.
    extras_ = std::move(extras);
}

QJsonObject ProductMeta::body(const QString& productId)
{
    // An unknown id yields the default attributes, and of stores them under that id.
    return of(productId).toJson();
}

void ProductMeta::save(const QString& productId, ProductExtras extras)
{
    extras_.insert(productId, std::move(extras));
    notifyListeners();
}

void ProductMeta::remove(const QString& productId)
{
    extras_.remove(productId);
    notifyListeners();
}

QString compactNumber(double value)
{
    // Infinity equals its own truncation, so it has to be ruled out first. Whole numbers are
    // handled apart because the 'g' format below may write a large one with an exponent.
    if (std::isfinite(value) && value == std::trunc(value))
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString gstBreakdown(double gstRate)
{
    // Halving can leave a fraction: a rate of 5 gives "CGST 2.5% + SGST 2.5%".
    const QString half = compactNumber(gstRate / 2);
    return QStringLiteral("CGST ") + half + QStringLiteral("% + SGST ") + half + QStringLiteral("%");
}

QStringList productCategories(const DemoStore& store, const std::optional<QString>& current)
{
    QStringList choices = store.categories();
    if (choices.isEmpty()) {
        choices = {QStringLiteral("Grocery"),
                   QStringLiteral("Food & Beverages"),
                   QStringLiteral("Electronics"),
                   QStringLiteral("Mobiles"),
                   QStringLiteral("Smart phones"),
                   QStringLiteral("Basic phones"),
                   QStringLiteral("Mobile accessories"),
                   QStringLiteral("Clothing"),
                   QStringLiteral("Stationery"),
                   QStringLiteral("Hardware"),
                   QStringLiteral("Other")};
    }
    for (const ProductPtr& product : store.products()) {
        // The comparison is case-sensitive, so "grocery" is listed beside "Grocery".
        if (!choices.contains(product->category))
            choices.append(product->category);
    }
    if (current && !current->isEmpty() && !choices.contains(*current))
        choices.append(*current);
    return choices;
}
