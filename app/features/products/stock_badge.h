#pragma once

#include "state/product_meta.h"
#include "ui/status_badge.h"
#include "ui/tokens/badge_tone.h"

#include <QString>

namespace products {

// The text and tone of a stock state, as the badge and the table's cells show it.
UiText stockStateLabel(StockState state);
BadgeTone stockStateTone(StockState state);

// A product's stock state as a pill with a dot before it.
class StockBadge : public StatusBadge {
    Q_OBJECT
public:
    explicit StockBadge(StockState state, QWidget* parent = nullptr);
    void setState(StockState state);
    StockState state() const { return state_; }

private:
    StockState state_;
};

}  // namespace products
