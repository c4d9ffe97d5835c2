#pragma once

// Texts the service writes for people: money, amounts in words, dates, CSV cells.
#include "money.h"
#include "util.h"

#include <cstdint>
#include <string>
#include <vector>

namespace svc::fmt {

// "₹12,34,567.50", "-₹2,500", "₹0": Indian grouping, paise hidden when ".00" unless `fixedPaise`.
std::string money(Money amount, bool fixedPaise = false);
// In Indian English words, from the same paise ("One Hundred Five Rupees and Nine Paise Only").
std::string amountInWords(Money amount);
// "18" for 18, "2.50" for 2.5.
std::string gstNumber(double value);
// Shortest decimal form of a quantity: "3", "2.5", "0.125".
std::string quantity(double value);
// A rate as written, never rounded: its shortest decimal form with at least two decimals, with
// "₹" and Indian grouping ("₹99.995", "₹100.00", "₹1,20,000.125").
std::string rate(double value);

// Local calendar date of an epoch time in milliseconds: "05/03/2026", and "2026-03-05".
std::string date(std::int64_t millis);
std::string isoDate(std::int64_t millis);
// "05/03/2026, 9:30 AM" (the date alone at midnight).
std::string dateTime(std::int64_t millis);
// Epoch milliseconds of a stored date text; `fallback` when it cannot be read.
std::int64_t millisOf(const json& value, std::int64_t fallback);

// One CSV line (cells joined by ",", ending in a line feed).
struct CsvCell {
    std::string text;
    bool quoted;  // text cells are quoted and guarded; dates and amounts stay bare
};
CsvCell csvText(const std::string& text);
CsvCell csvBare(const std::string& text);
// "1500" or "1500.50".
CsvCell csvAmount(Money amount);
std::string csvLine(const std::vector<CsvCell>& cells);

// Characters (code points) of a UTF-8 text.
std::size_t utf8Length(const std::string& text);

// `_title`: "_" to blanks and the first character upper-cased ("bank_transfer" -> "Bank transfer").
std::string title(const std::string& text);

}  // namespace svc::fmt
