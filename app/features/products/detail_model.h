#pragma once

#include "state/product_meta.h"
#include "state/records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace products {

// The margin of a sale price over a purchase price above 0: the amount, and the percent on cost
// to the nearest whole number (halves away from zero).
struct Margin {
    double amount = 0;
    qint64 percent = 0;
};
std::optional<Margin> marginOf(double salePrice, double purchasePrice);
// "₹50 (50% on cost)", translated.
QString marginText(const Margin& margin);

// The detail's "Expiry date" value, translated: "Not set", the date with "(Expired)" or
// "(Expiring soon)", or the date alone.
QString expiryText(const ProductExtras& extras);

// The history filter's choices: "All", then each reason in the order it first occurs.
QStringList historyReasons(const QList<StockMovement>& movements);
// The chosen reason while it is among the choices, else "All".
QString effectiveReason(const QString& chosen, const QStringList& choices);
QList<StockMovement> movementsWithReason(const QList<StockMovement>& movements, const QString& reason);

// The "Change" column: "+3 kg", "-3 kg".
QString changeText(qint64 quantity, const QString& unit);

}  // namespace products
