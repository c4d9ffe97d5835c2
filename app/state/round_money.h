#pragma once

// Money to 2 decimals, halves away from zero on the exact value the double holds (1.005 is just
// below the half and gives 1.0; 0.125 gives 0.13). Infinities and not-a-number pass unchanged.
double roundMoney(double value);
