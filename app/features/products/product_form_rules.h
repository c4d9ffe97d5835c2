#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class DemoStore;

namespace products {

// The product form's values, as the fields hold them.
struct ProductFields {
    QString name;
    QString description;
    QString sku;
    QString hsn;
    QString batchNumber;
    std::optional<QDate> expiryDate;
    QString barcode;
    QString salePrice;
    QString purchasePrice;
    QString gst = QStringLiteral("0");
    QString stock = QStringLiteral("0");
    QString lowStockAt = QStringLiteral("5");
    QString category;
    QString unit = QStringLiteral("unit");
    bool track = true;
};

// The ten units of the form, in order.
const QStringList& productUnits();

// The category most products of the store carry, the first met on a tie; "Other" without
// products.
QString mostUsedCategory(const DemoStore& store);

// What the form starts with: a new product (existing null) or the one being edited.
ProductFields initialFields(const DemoStore& store, const Product* existing);

// A decimal as the price fields take it (digits with at most one point, at least one digit).
std::optional<double> readDecimal(const QString& text);
// A whole number of digits only.
std::optional<qint64> readWhole(const QString& text);

// The validators of the form; each gives its message or none.
std::optional<UiText> checkName(const QString& text);
std::optional<UiText> checkSalePrice(const QString& text);
std::optional<UiText> checkPurchasePrice(const QString& text);
std::optional<UiText> checkGst(const QString& text);
std::optional<UiText> checkStock(const QString& text);
std::optional<UiText> checkBarcode(const QString& text);

// The pricing hints under the prices: the GST read (0 when empty or unreadable), its split line
// and the margin line; either empty when not shown.
double gstRead(const QString& text);
UiText gstSplitLine(const QString& gstText);
UiText marginLine(const QString& saleText, const QString& purchaseText, const QString& unit);

// The product a save sends, with the form's id.
Product productFrom(const ProductFields& fields, const QString& id);

}  // namespace products
