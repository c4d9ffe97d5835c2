/*
 * Holds the form's rules apart from its widgets: starting values, number reading, validators,
 * pricing hints and the product built for a save. readDecimal() and readWhole() are the base the
 * validators, hints and productFrom() share, so a text means the same number in each of them.
 * Validators return a message or nothing, while the readers used for hints and saving fall back to
 * defaults instead of reporting.
 */
#include "features/products/product_form_rules.h"

#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "ui/tokens/format.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace products {
namespace {

// Inclusive: 100,000,000 passes checkStock() and one more is refused.
constexpr qint64 kMaxStock = 100'000'000;

}  // namespace

const QStringList& productUnits()
{
    static const QStringList units{"unit", "pcs", "kg", "g", "ltr", "ml", "pkt", "btl", "box", "dz"};
    return units;
}

// Counts in a hash and keeps a separate list of first appearances, because QHash has no stable
// order to settle ties with. For Rice, Oil, Oil, Rice both reach 2 and Rice wins.
QString mostUsedCategory(const DemoStore& store)
{
    QHash<QString, int> counts;
    QStringList order;  // by first appearance
    for (const ProductPtr& product : store.products()) {
        // The postfix increment tests the old count, so a category joins the list the first time
        // it is met and not again.
        if (counts[product->category]++ == 0)
            order.append(product->category);
    }
    QString best = QStringLiteral("Other");
    int bestCount = 0;
    for (const QString& category : order) {
        if (counts.value(category) > bestCount) {  // strictly more: the first met wins a tie
            bestCount = counts.value(category);
            best = category;
        }
    }
    return best;
}

ProductFields initialFields(const DemoStore& store, const Product* existing)
{
    ProductFields fields;
    if (!existing) {
        fields.category = mostUsedCategory(store);
        return fields;
    }
    // The record holds name, barcode, price, stock, alert level and category; the rest comes from
    // the extras kept under the product's id.
    const ProductExtras extras = ProductMeta::instance().of(existing->id);
    fields.name = existing->name;
    fields.description = extras.description;
    fields.sku = extras.sku;
    fields.hsn = extras.hsn;
    fields.batchNumber = extras.batchNumber;
    fields.expiryDate = extras.expiryDate;
    fields.barcode = existing->barcode;
    fields.salePrice = compactNumber(existing->price);
    // Zero stands for no purchase price, so the field opens empty and the margin line stays
    // hidden.
    fields.purchasePrice = extras.purchasePrice == 0 ? QString() : compactNumber(extras.purchasePrice);
    fields.gst = compactNumber(extras.gst);
    fields.stock = QString::number(existing->stock);
    fields.lowStockAt = QString::number(existing->lowStockAt);
    fields.category = existing->category;
    // A stored unit outside the form's list would match no dropdown item, so it becomes "unit".
    fields.unit = productUnits().contains(extras.unit) ? extras.unit : QStringLiteral("unit");
    fields.track = extras.trackStock;
    return fields;
}

// Accepts "5", "5." and ".5" after trimming; refuses ".", "-1", "1,000" and "1e3". With no sign
// allowed, a result is never negative.
std::optional<double> readDecimal(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    const double value = trimmed.toDouble();
    // A long enough run of digits matches the pattern yet overflows a double; it counts as
    // unreadable.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Digits beyond the qint64 range pass the pattern but fail the conversion, so they give no value
// instead of a wrapped one.
std::optional<qint64> readWhole(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<UiText> checkName(const QString& text)
{
    if (text.trimmed().isEmpty())
        return UiText(u"Product name is required");
    return std::nullopt;
}

// Zero is a valid sale price; an empty one is not.
std::optional<UiText> checkSalePrice(const QString& text)
{
    if (text.trimmed().isEmpty())
        return UiText(u"Required");
    if (!readDecimal(text))
        return UiText(u"Invalid");
    return std::nullopt;
}

std::optional<UiText> checkPurchasePrice(const QString& text)
{
    if (!text.trimmed().isEmpty() && !readDecimal(text))
        return UiText(u"Invalid number");
    return std::nullopt;
}

std::optional<UiText> checkGst(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const auto gst = readDecimal(text);
    if (!gst)
        return UiText(u"Invalid");
    // No lower bound is needed, since readDecimal() cannot return a negative.
    if (*gst > 100)
        return UiText(u"Enter 0 to 100");
    return std::nullopt;
}

std::optional<UiText> checkStock(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const auto stock = readWhole(text);
    if (!stock || *stock > kMaxStock)
        return UiText(u"Enter a valid quantity");
    return std::nullopt;
}

// Refuses the control characters, codes 0 to 31 and 127. An empty barcode passes, as the field is
// optional.
std::optional<UiText> checkBarcode(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return UiText(u"Enter a valid product code.");
    }
    return std::nullopt;
}

double gstRead(const QString& text)
{
    return readDecimal(text).value_or(0);
}

// Each half is the rate divided by two: 18 gives 9% and 9%, 5 gives 2.5% and 2.5%.
UiText gstSplitLine(const QString& gstText)
{
    const double gst = gstRead(gstText);
    if (gst <= 0)
        return {};
    const QString half = compactNumber(gst / 2);
    return UiText(u"GST (CGST %1% + SGST %1%)").arg(half);
}

// The percentage is on cost, not on the sale price: sale 120 and purchase 100 give a margin of 20
// and 20%. Selling at 90 gives -10 and -10%. A purchase price of zero shows no line, which also
// keeps the division below valid.
UiText marginLine(const QString& saleText, const QString& purchaseText, const QString& unit)
{
    const auto sale = readDecimal(saleText);
    const auto purchase = readDecimal(purchaseText);
    if (!sale || !purchase || *purchase <= 0)
        return {};
    const double margin = (Money::fromRupees(*sale) - Money::fromRupees(*purchase)).rupees();
    const qint64 percent = std::llround(margin / *purchase * 100);
    return UiText(u"Margin %1 per %2 (%3% on cost)").arg(formatMoney(margin)).arg(unit).arg(percent);
}

// Texts that cannot be read fall back to 0, or to 5 for the alert level, so validation has to come
// first. SKU, HSN, GST, unit and the other extras are not part of this record.
Product productFrom(const ProductFields& fields, const QString& id)
{
    Product product(fields.category, id, fields.name.trimmed(), readDecimal(fields.salePrice).value_or(0),
                    readWhole(fields.stock).value_or(0), readWhole(fields.lowStockAt).value_or(5),
                    fields.barcode.trimmed());
    return product;
}

}  // namespace products
