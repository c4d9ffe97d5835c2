#pragma once

#include "core/money.h"

#include <QString>

// A short rupee text for axis labels, tooltips and summary lines: "₹999", "₹1.5k", "₹12k",
// "₹2.5L", "₹2.5Cr", "-₹2.5k". Decimals are cut by the money rule on the amount's whole paise, a
// tie away from zero (1,250 gives "₹1.3k", 9,950 gives "₹10.0k"). An amount that rounds to no
// paise, and a value that is not finite, read "₹0".
QString compactMoney(double value);
QString compactMoney(Money amount);
