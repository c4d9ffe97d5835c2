#pragma once

// Money to 2 decimals by the money rule (core/money.h): the decimal a double stands for, a half
// away from zero (1.005 gives 1.01, 0.125 gives 0.13). Infinities and not-a-number pass unchanged.
double roundMoney(double value);
