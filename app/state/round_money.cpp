#include "state/round_money.h"

#include <QString>

#include <cmath>

double roundMoney(double value)
{
    if (!std::isfinite(value))
        return value;
    // QString::number formats the exact binary value and rounds halves away from zero.
    return QString::number(value, 'f', 2).toDouble();
}
