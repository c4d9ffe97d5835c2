/*
 * Rounds by a trip through Money and back, taken for finite values alone.
 */
#include "state/round_money.h"

#include "core/money.h"

#include <cmath>

double roundMoney(double value)
{
    if (!std::isfinite(value))
        return value;
    return Money::fromRupees(value).rupees();
}
