// The service's own money texts, words, CSV writers and instants (not shared with the application).
#include "format.h"
#include "util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace svc;

// Digits are grouped by the last three and then in twos, so 1234567890 paise is 12345678 rupees
// and 90 paise, written ₹1,23,45,678.90.
TEST(ServiceFormat, MoneyTextUsesIndianGroupingOfThePaise)
{
    struct Case {
        std::int64_t paise;
        // When true, ".00" is written even for whole rupees. When false, whole rupees drop it, but
        // any paise still take two digits, as 50 gives ₹0.50.
        bool fixedPaise;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{{0, false, "₹0"},
                                           {0, true, "₹0.00"},
                                           {50, false, "₹0.50"},
                                           {100000, false, "₹1,000"},
                                           {10000000, false, "₹1,00,000"},
                                           {1000000000, false, "₹1,00,00,000"},
                                           {1234567890, false, "₹1,23,45,678.90"},
                                           {-250000, false, "-₹2,500"},
                                           {-1, false, "-₹0.01"},
                                           {309, true, "₹3.09"},
                                           {11800050, true, "₹1,18,000.50"},
                                           {100000000000000, true, "₹10,00,00,00,00,000.00"}}) {
        // The sign goes before the currency symbol and must survive when the rupee part is zero,
        // as in -₹0.01.
        EXPECT_EQ(fmt::money(Money::fromPaise(c.paise), c.fixedPaise), c.text) << c.paise;
    }
}

// Above a crore the count of crores is itself put into words: 1250000000000 paise is 1250 crore,
// read "Twelve Hundred Fifty Crore", and 100000 crore becomes "One Lakh Crore". Zero paise are
// left out, zero rupees are left out when there are paise, and a negative amount reads without its
// sign.
TEST(ServiceFormat, AmountInWordsReadsThePaise)
{
    for (const auto& [paise, words] : std::vector<std::pair<std::int64_t, std::string>>{
             {0, "Zero Rupees Only"},
             {10500, "One Hundred Five Rupees Only"},
             {309, "Three Rupees and Nine Paise Only"},
             {1072, "Ten Rupees and Seventy Two Paise Only"},
             {123456750, "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven Rupees and Fifty Paise Only"},
             {1000000000, "One Crore Rupees Only"},
             {1250000000000, "Twelve Hundred Fifty Crore Rupees Only"},
             {20000000000000, "Twenty Thousand Crore Rupees Only"},
             {99999999999,
              "Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine Rupees "
              "and Ninety Nine Paise Only"},
             {100000000000000, "One Lakh Crore Rupees Only"},
             {50, "Fifty Paise Only"},
             {-118000, "One Thousand One Hundred Eighty Rupees Only"}}) {
        EXPECT_EQ(fmt::amountInWords(Money::fromPaise(paise)), words) << paise;
    }
}

// A spreadsheet may run a cell starting with =, +, - or @ as a formula, so such text gets a
// leading apostrophe. Leading spaces do not hide the sign, and a leading tab is guarded whatever
// follows it. Inner quotes are doubled, and empty text still becomes a quoted cell.
TEST(ServiceFormat, CsvTextCellsAreQuotedAndGuardedAgainstFormulas)
{
    for (const auto& [cell, written] :
         std::vector<std::pair<std::string, std::string>>{{"=SUM(A1)", "\"'=SUM(A1)\""},
                                                          {"+1", "\"'+1\""},
                                                          {"-2", "\"'-2\""},
                                                          {"@x", "\"'@x\""},
                                                          {"  =x", "\"'  =x\""},
                                                          {"\tx", "\"'\tx\""},
                                                          {"He said \"hi\"", "\"He said \"\"hi\"\"\""},
                                                          {"राजेश कुमार", "\"राजेश कुमार\""},
                                                          {"Ramesh Patil", "\"Ramesh Patil\""},
                                                          {"", "\"\""}}) {
        EXPECT_EQ(fmt::csvLine({fmt::csvText(cell)}), written + "\n") << cell;
    }
    // Dates and amounts stay bare so spreadsheets still sum them.
    EXPECT_EQ(fmt::csvLine({fmt::csvBare("2026-03-07"), fmt::csvAmount(Money::fromPaise(250000)),
                            fmt::csvAmount(Money::fromPaise(9950)), fmt::csvAmount(Money::fromPaise(-5000)),
                            fmt::csvAmount(Money::fromPaise(-50)), fmt::csvAmount(Money::fromPaise(100000000000000))}),
              "2026-03-07,2500,99.50,-50,-0.50,1000000000000\n");
}

// Instants before 1970 must round down: -1 ms is the last millisecond of 1969, where plain
// division toward zero would give second 0 with -1 ms left over.
TEST(ServiceFormat, InstantsAreWrittenToTheMillisecondInUtcOrLocalTime)
{
    for (const auto& [millis, utc] :
         std::vector<std::pair<std::int64_t, std::string>>{{0, "1970-01-01T00:00:00.000Z"},
                                                           {-1, "1969-12-31T23:59:59.999Z"},
                                                           {1700000000123, "2023-11-14T22:13:20.123Z"}}) {
        EXPECT_EQ(isoFromMillis(millis), utc) << millis;
    }
    const char* zone = std::getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer getenv returned. An unset
    // variable is kept apart from an empty one so that it can be unset again.
    const std::optional<std::string> was = zone ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "Asia/Kolkata", 1);
    // Makes the C library read the changed variable; without it the conversions could keep using
    // the earlier zone.
    tzset();
    // India is 5:30 ahead, so 22:13:20 UTC becomes 03:43:20 on the next day. Local text carries no
    // trailing Z.
    EXPECT_EQ(localIsoFromMillis(1700000000123), "2023-11-15T03:43:20.123");
    EXPECT_EQ(localIsoFromMillis(-1), "1970-01-01T05:29:59.999");
    if (was)
        setenv("TZ", was->c_str(), 1);
    else
        unsetenv("TZ");
    // The zone belongs to the whole process, so it is put back for tests that run later. The
    // checks above are non-fatal, so this is reached even when they fail.
    tzset();
}
