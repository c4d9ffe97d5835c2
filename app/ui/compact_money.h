#pragma once

#include <QString>

// A short rupee text for axis labels, tooltips and summary lines: "₹999", "₹1.5k", "₹12k",
// "₹2.5L", "₹2.5Cr", "-₹2.5k". Decimals are cut by rounding the stored double, a tie away from
// zero (1,250 gives "₹1.3k"; 9,950 gives "₹9.9k" because 9.95 is stored just below). Negative
// zero and values that are not finite read "₹0".
QString compactMoney(double value);
