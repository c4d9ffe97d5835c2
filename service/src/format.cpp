/*
 * Turns amounts, rates, quantities, epoch times and CSV cells into text. Money is split from whole
 * paise with integer arithmetic, while rates and GST numbers start from doubles and take more care
 * with decimals. Signs are set aside before digits are grouped or rounded, and the formatter that
 * needs one puts it back. Calendar texts depend on the process's local time zone. For CSV, a cell
 * is first marked as quoted or bare, and csvLine then acts on that mark.
 */
#include "format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace svc::fmt {

namespace {

// The exact decimal value of |value| rounded to two decimals, halves away from zero:
// printf rounds an exact tie to even, the client does not (0.125 gives 0.13).
std::string twoDecimals(double value)
{
    // Room for the largest double: 309 digits, the point and 60 decimals.
    char exact[400];
    std::snprintf(exact, sizeof exact, "%.60f", std::fabs(value));
    std::string text = exact;
    auto point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string paise = text.substr(point + 1, 2);
    // The third decimal alone decides, since halves go up: 0.125 becomes 0.13, while 2.675, stored
    // slightly below that, has a 4 here and stays 2.67.
    bool up = text[point + 3] >= '5';
    if (up) {
        // Rounds up on the digits as text, carrying through nines: 9.999 gives "999", which turns
        // to "000", gains a leading 1 and is split again into "10" and "00".
        std::string digits = whole + paise;
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i--] = '0';
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i];
        }
        whole = digits.substr(0, digits.size() - 2);
        paise = digits.substr(digits.size() - 2);
    }
    return whole + "." + paise;
}

// Takes bare digits without a sign. The last three stay together and the rest is cut in pairs from
// the right: "1234567" gives head "1234", then "12,34", then "12,34,567".
std::string indianGrouping(const std::string& digits)
{
    if (digits.size() <= 3) {
        return digits;
    }
    std::string head = digits.substr(0, digits.size() - 3);
    std::string out;
    int count = 0;
    for (auto it = head.rbegin(); it != head.rend(); ++it) {
        if (count > 0 && count % 2 == 0) {
            out.insert(out.begin(), ',');
        }
        out.insert(out.begin(), *it);
        ++count;
    }
    return out + "," + digits.substr(digits.size() - 3);
}

const char* kOnes[] = {"",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
                       "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
                       "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// Words of a number below 2000, each group ending in one blank.
std::string three(std::uint64_t n)
{
    std::string out;
    if (n >= 100) {
        // kOnes ends at nineteen, which sets the bound of 2000: 1999 reads "Nineteen Hundred
        // Ninety Nine ".
        out += std::string(kOnes[n / 100]) + " Hundred ";
        n %= 100;
    }
    if (n >= 20) {
        out += std::string(kTens[n / 10]) + " ";
        if (n % 10) {
            out += std::string(kOnes[n % 10]) + " ";
        }
    } else if (n > 0) {
        out += std::string(kOnes[n]) + " ";
    }
    return out;
}

// Indian grouping in words; from 2,000 crore on the crore count is itself grouped.
std::string words(std::uint64_t n)
{
    // 12345678 splits into 1 crore, 23 lakh, 45 thousand and 678.
    std::uint64_t crores = n / 10000000, lakhs = n % 10000000 / 100000, thousands = n % 100000 / 1000, rest = n % 1000;
    std::string out;
    if (crores > 0) {
        // three() cannot take 2000 or more, so 25000 crore goes through words() again and reads
        // "Twenty Five Thousand Crore ".
        out += (crores < 2000 ? three(crores) : words(crores)) + "Crore ";
    }
    if (lakhs > 0) {
        out += three(lakhs) + "Lakh ";
    }
    if (thousands > 0) {
        out += three(thousands) + "Thousand ";
    }
    out += three(rest);
    return out;
}

std::tm localTm(std::int64_t millis)
{
    // Rounds down for times before 1970 as well: -1 ms belongs to second -1, where plain division
    // would give 0.
    std::time_t secs = static_cast<std::time_t>(millis >= 0 ? millis / 1000 : (millis - 999) / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return tm;
}

// Decides by the first character that is not a blank or line break, so " =1" is caught too; a tab
// or carriage return before it is enough by itself. A text "-5" is also guarded, which is why
// amounts use bare cells.
bool guarded(const std::string& text)
{
    for (char c : text) {
        if (c == '\t' || c == '\r') {
            return true;
        }
        if (c == ' ' || c == '\n' || c == '\f' || c == '\v') {
            continue;
        }
        return c == '=' || c == '+' || c == '-' || c == '@';
    }
    return false;
}

}  // namespace

namespace {

// "1234567" and "50" of 12,34,567.50.
std::pair<std::string, std::string> rupeesAndPaise(Money amount)
{
    // The sign is dropped here, so callers read it from the amount: -5 paise gives "0" and "05",
    // from which money() makes "-₹0.05".
    std::uint64_t paise = static_cast<std::uint64_t>(amount.paise() < 0 ? -amount.paise() : amount.paise());
    char cents[3];
    std::snprintf(cents, sizeof cents, "%02u", static_cast<unsigned>(paise % 100));
    return {std::to_string(paise / 100), cents};
}

}  // namespace

std::string money(Money amount, bool fixedPaise)
{
    auto [rupees, paise] = rupeesAndPaise(amount);
    std::string out = amount.paise() < 0 ? "-₹" : "₹";
    out += indianGrouping(rupees);
    if (fixedPaise || paise != "00") {
        out += "." + paise;
    }
    return out;
}

std::string amountInWords(Money amount)
{
    std::uint64_t all = static_cast<std::uint64_t>(amount.paise() < 0 ? -amount.paise() : amount.paise());
    std::uint64_t rupees = all / 100, paise = all % 100;
    if (rupees == 0 && paise == 0) {
        return "Zero Rupees Only";
    }
    std::string out = trim(words(rupees));
    // Below one rupee words() gives nothing, so 50 paise reads "Fifty Paise Only".
    if (!out.empty()) {
        out += " Rupees";
    }
    if (paise > 0) {
        out += out.empty() ? "" : " and ";
        out += trim(three(paise)) + " Paise";
    }
    return out + " Only";
}

std::string gstNumber(double value)
{
    if (value == std::floor(value)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    return twoDecimals(value).insert(0, value < 0 ? "-" : "");
}

std::string quantity(double value)
{
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating zero, so its end pointer sets the length.
    return std::string(buf, result.ptr);
}

std::string rate(double value)
{
    if (!std::isfinite(value)) {
        return "₹0.00";
    }
    // The shortest fixed text that reads back as the double: the decimal the rate was sent as.
    char buf[400];
    // Fixed notation keeps an exponent out of the text, which is split at the point below.
    auto result = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string text(buf, result.ptr);
    const std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    // Pads but never cuts: 99.5 gets "50", 99.995 keeps "995".
    if (fraction.size() < 2) {
        fraction.append(2 - fraction.size(), '0');
    }
    const bool negative = value < 0 && text != "0";
    return (negative ? "-₹" : "₹") + indianGrouping(whole) + "." + fraction;
}

std::string date(std::int64_t millis)
{
    std::tm tm = localTm(millis);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    return buf;
}

std::string isoDate(std::int64_t millis)
{
    std::tm tm = localTm(millis);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

std::string dateTime(std::int64_t millis)
{
    std::tm tm = localTm(millis);
    // Seconds are not looked at: 00:00:30 also shows the date alone.
    if (tm.tm_hour == 0 && tm.tm_min == 0) {
        return date(millis);
    }
    char buf[48];
    // Hours 0 and 12 both show as 12, with AM and PM; 13 shows as 1 PM.
    std::snprintf(buf, sizeof buf, ", %d:%02d %s", tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, tm.tm_min,
                  tm.tm_hour < 12 ? "AM" : "PM");
    return date(millis) + buf;
}

std::int64_t millisOf(const json& value, std::int64_t fallback)
{
    if (value.is_string()) {
        if (auto ms = parseIsoMillis(value.get<std::string>())) {
            return *ms;
        }
    }
    return fallback;
}

CsvCell csvText(const std::string& text)
{
    return {text, true};
}

// Written as it stands, so the text must hold no comma, quote or line break.
CsvCell csvBare(const std::string& text)
{
    return {text, false};
}

CsvCell csvAmount(Money amount)
{
    // Left ungrouped, because a comma would split the unquoted cell.
    auto [rupees, paise] = rupeesAndPaise(amount);
    return {(amount.paise() < 0 ? "-" : "") + rupees + (paise == "00" ? "" : "." + paise), false};
}

std::string csvLine(const std::vector<CsvCell>& cells)
{
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        if (!cells[i].quoted) {
            line += cells[i].text;
            continue;
        }
        // A leading formula character would make a spreadsheet evaluate the cell.
        std::string text = guarded(cells[i].text) ? "'" + cells[i].text : cells[i].text;
        line += '"';
        for (char c : text) {
            line += c;
            // A quote inside a cell is doubled, so that it does not end the cell.
            if (c == '"') {
                line += '"';
            }
        }
        line += '"';
    }
    return line + "\n";
}

std::size_t utf8Length(const std::string& text)
{
    // Counts each byte that is not a continuation byte (10xxxxxx): the three bytes of "₹" count
    // once.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string title(const std::string& text)
{
    std::string out = text;
    for (auto& c : out) {
        if (c == '_') {
            c = ' ';
        }
    }
    if (!out.empty()) {
        // toupper is undefined for negative values, which a plain char of a UTF-8 text can have.
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    }
    return out;
}

}  // namespace svc::fmt
