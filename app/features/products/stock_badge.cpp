#include "features/products/stock_badge.h"

namespace products {

QString stockStateLabel(StockState state)
{
    switch (state) {
    case StockState::ok:
        return QStringLiteral("In stock");
    case StockState::low:
        return QStringLiteral("Low stock");
    case StockState::out:
        return QStringLiteral("Out of stock");
    case StockState::notTracked:
        break;
    }
    return QStringLiteral("Not tracked");
}

BadgeTone stockStateTone(StockState state)
{
    switch (state) {
    case StockState::ok:
        return BadgeTone::success;
    case StockState::low:
        return BadgeTone::warning;
    case StockState::out:
        return BadgeTone::danger;
    case StockState::notTracked:
        break;
    }
    return BadgeTone::neutral;
}

StockBadge::StockBadge(StockState state, QWidget* parent)
    : StatusBadge(UiText(stockStateLabel(state)), stockStateTone(state), parent), state_(state)
{
    setDot(true);
}

void StockBadge::setState(StockState state)
{
    state_ = state;
    setLabel(UiText(stockStateLabel(state)));
    setTone(stockStateTone(state));
}

}  // namespace products
