#pragma once

#include <QString>

// An amount as list searches match it: the shortest decimal that reads back to the same number,
// never with an exponent, and ".0" after a whole number (500 -> "500.0", 1234.5 -> "1234.5",
// 1e21 -> "1000000000000000000000.0"). So the needle "500" finds 500 and 1500 alike.
QString searchAmount(double value);
