// What the pickers list for a search, and the quick-add form's rules.
#include "i18n/i18n.h"
#include "features/billing/pickers.h"

#include "state/demo_store.h"
#include "state/json_values.h"

#include <QRegularExpression>

#include <cmath>

namespace billing {

CustomerRows customerRows(const DemoStore& store, const QString& query)
{
    const QString trimmed = query.trimmed();
    const QString key = trimmed.toLower();
    CustomerRows rows;
    bool nameTaken = false;
    for (const PartyPtr& party : store.parties()) {
        // Any party of that exact name, a supplier too, makes a one-off of the same name pointless.
        if (!key.isEmpty() && party->name.toLower() == key)
            nameTaken = true;
        // Suppliers are skipped only after the name test above. If a supplier is called "Asha",
        // typing "asha" offers no one-off name although the supplier is not listed.
        if (party->kind != PartyKind::customer)
            continue;
        // The joining space lets a search run from the name into the phone: "asha 98" finds Asha
        // with 9812.
        if (key.isEmpty() || (party->name + QLatin1Char(' ') + party->phone).toLower().contains(key))
            rows.customers.append(party);
    }
    if (!key.isEmpty() && !nameTaken)
        rows.oneOffName = trimmed;
    return rows;
}

ProductRows productRows(const DemoStore& store, const QString& query)
{
    const QString trimmed = query.trimmed();
    const QString key = trimmed.toLower();
    ProductRows rows;
    for (const ProductPtr& product : store.products()) {
        const QString sku = json::str(product->raw.value(QLatin1String("sku")));
        // The spaces stop a match from running two fields together: name "Tea" with category
        // "Cups" is not found by "teac".
        const QString haystack = product->name + QLatin1Char(' ') + product->category + QLatin1Char(' ') +
            product->barcode + QLatin1Char(' ') + sku;
        if (key.isEmpty() || haystack.toLower().contains(key))
            rows.products.append(product);
    }
    // Unlike the one-off customer, this is offered even when a product has that exact name.
    if (!key.isEmpty())
        rows.customName = trimmed;
    return rows;
}

std::optional<Message> quickAddNameError(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Message{trKey(QStringLiteral("Enter a product name"))};
    return std::nullopt;
}

std::optional<Message> quickAddPriceError(const QString& text)
{
    const std::optional<double> price = parseDecimal(text);
    // Zero passes; empty text does not parse and is refused.
    if (!price || !std::isfinite(*price) || *price < 0)
        return Message{trKey(QStringLiteral("Enter a valid price"))};
    return std::nullopt;
}

std::optional<Message> quickAddStockError(const QString& text)
{
    // Fifteen digits fit a 64-bit integer, so toLongLong in quickAddProduct cannot overflow, and
    // they stay below 2^53, so a JSON number holds them exactly. "+5" passes, "-5" and "2.5" do
    // not.
    static const QRegularExpression whole(QStringLiteral("^\\+?[0-9]{1,15}$"));
    if (!whole.match(text.trimmed()).hasMatch())
        return Message{trKey(QStringLiteral("Enter a whole number"))};
    return std::nullopt;
}

ProductPtr quickAddProduct(DemoStore& store, const QString& name, const QString& price, const QString& stock)
{
    // Expects texts that passed the checks above; otherwise a price or stock that does not parse
    // becomes 0. It takes an id from the store but does not add the product there.
    return std::make_shared<Product>(QStringLiteral("General"), store.nextId(), name.trimmed(),
                                     parseDecimal(price).value_or(0), stock.trimmed().toLongLong());
}

}  // namespace billing
