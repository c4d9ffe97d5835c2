/*
 * Prepares a product detail's figures and texts: margin, expiry and stock history. For the
 * history, historyReasons builds the choices, effectiveReason settles the chosen one against them,
 * and movementsWithReason filters by the result.
 */
#include "features/products/detail_model.h"

#include "i18n/i18n.h"
#include "ui/tokens/format.h"

#include <cmath>

namespace products {

std::optional<Margin> marginOf(double salePrice, double purchasePrice)
{
    // Guards the division below; a free or negative cost has no percent.
    if (purchasePrice <= 0)
        return std::nullopt;
    // Subtracted as Money, then turned back to rupees for the percent: 90 over a cost of 80 is 10,
    // or 12.5%, which rounds to 13.
    const double amount = (Money::fromRupees(salePrice) - Money::fromRupees(purchasePrice)).rupees();
    return Margin{amount, std::llround(amount / purchasePrice * 100)};
}

QString marginText(const Margin& margin)
{
    return trText(QStringLiteral("%1 (%2% on cost)")).arg(formatMoney(margin.amount), QString::number(margin.percent));
}

QString expiryText(const ProductExtras& extras)
{
    if (!extras.expiryDate)
        return trText(QStringLiteral("Not set"));
    const QString date = formatDate(*extras.expiryDate);
    // Tested before "expiring soon", so an expired product never gets the milder text.
    if (extras.isExpired())
        return trText(QStringLiteral("%1 (Expired)")).arg(date);
    if (extras.isExpiringSoon())
        return trText(QStringLiteral("%1 (Expiring soon)")).arg(date);
    return date;
}

QStringList historyReasons(const QList<StockMovement>& movements)
{
    // "All" is both a choice and the value movementsWithReason tests for, so it stays untranslated
    // here.
    QStringList reasons{QStringLiteral("All")};
    for (const StockMovement& movement : movements) {
        if (!reasons.contains(movement.reason))
            reasons.append(movement.reason);
    }
    return reasons;
}

QString effectiveReason(const QString& chosen, const QStringList& choices)
{
    return choices.contains(chosen) ? chosen : QStringLiteral("All");
}

QList<StockMovement> movementsWithReason(const QList<StockMovement>& movements, const QString& reason)
{
    if (reason == QLatin1String("All"))
        return movements;
    QList<StockMovement> kept;
    for (const StockMovement& movement : movements) {
        if (movement.reason == reason)
            kept.append(movement);
    }
    return kept;
}

QString changeText(qint64 quantity, const QString& unit)
{
    // The number brings its own minus, so only the plus is added; zero reads "+0".
    return (quantity >= 0 ? QStringLiteral("+") : QString()) + QString::number(quantity) + QLatin1Char(' ') + unit;
}

}  // namespace products
