/*
 * Maps a product's stock state to the words and colour of its badge, and keeps a badge's text,
 * tone and stored state in step when that state changes.
 */
#include "features/products/stock_badge.h"

namespace products {

UiText stockStateLabel(StockState state)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a state added later.
    switch (state) {
    case StockState::ok: return u"In stock";
    case StockState::low: return u"Low stock";
    case StockState::out: return u"Out of stock";
    case StockState::notTracked: break;
    }
    return u"Not tracked";
}

BadgeTone stockStateTone(StockState state)
{
    switch (state) {
    case StockState::ok: return BadgeTone::success;
    case StockState::low: return BadgeTone::warning;
    case StockState::out: return BadgeTone::danger;
    case StockState::notTracked: break;
    }
    return BadgeTone::neutral;
}

StockBadge::StockBadge(StockState state, QWidget* parent)
    : StatusBadge(stockStateLabel(state), stockStateTone(state), parent), state_(state)
{
    setDot(true);
}

void StockBadge::setState(StockState state)
{
    state_ = state;
    setLabel(stockStateLabel(state));
    setTone(stockStateTone(state));
}

}  // namespace products
