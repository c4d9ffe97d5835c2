#pragma once

#include "state/records.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class DemoStore;

// The product attributes that only the product screens edit, kept beside the store's products.
// Build with designated initialisers: ProductExtras{.sku = "A1", .gst = 18}.
struct ProductExtras {
    QString description{};
    QString sku{};
    QString hsn{};
    QString barcode{};
    QString unit = QStringLiteral("unit");
    double gst = 0;  // percent
    double purchasePrice = 0;
    bool trackStock = true;
    QString batchNumber{};
    std::optional<QDate> expiryDate{};  // the calendar day as written, never moved by a zone

    // Whole days from today to the expiry day; negative once past; none without an expiry.
    std::optional<qint64> daysToExpiry() const;
    bool isExpired() const;
    bool isExpiringSoon() const;  // 0 to 30 days ahead

    static ProductExtras fromJson(const QJsonObject& product);
    // The attribute object laid over a product's body when it is saved.
    QJsonObject toJson() const;
};

bool operator==(const ProductExtras& a, const ProductExtras& b);

enum class StockState { notTracked, out, low, ok };

StockState stockState(const Product& product, const ProductExtras& extras);

// The process-wide side store of product attributes, rebuilt by every reload of the store.
class ProductMeta : public QObject {
    Q_OBJECT
public:
    static ProductMeta& instance();

    // The id's extras; defaults are created and kept for an unknown id (no notification).
    ProductExtras of(const QString& productId);
    void hydrate(const QList<ProductPtr>& products);
    QJsonObject body(const QString& productId);
    void save(const QString& productId, ProductExtras extras);
    void remove(const QString& productId);

    // For the store's reload: swap in content read ahead, and notify once the store is whole.
    static QHash<QString, ProductExtras> read(const QList<ProductPtr>& products);
    void replaceQuietly(QHash<QString, ProductExtras> extras);
    void notifyListeners() { emit changed(); }

signals:
    void changed();

private:
    ProductMeta() = default;
    QHash<QString, ProductExtras> extras_;
};

// A whole number without decimals (18), any other in its shortest decimal form (2.5).
QString compactNumber(double value);
// "CGST 9% + SGST 9%" for 18.
QString gstBreakdown(double gstRate);

// The category choices of the product form: the store's categories (or the built-in list when it
// has none), then each product's category not yet listed, then `current` when not yet listed.
QStringList productCategories(const DemoStore& store, const std::optional<QString>& current = std::nullopt);
