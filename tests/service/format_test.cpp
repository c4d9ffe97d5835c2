// The service's own money, words and CSV writers (not shared with the application).
#include "format.h"

#include <gtest/gtest.h>

using namespace svc;

TEST(ServiceFormat, MoneyUsesIndianGroupingAndRoundsHalvesAwayFromZero)
{
    struct Case {
        double value;
        bool fixedPaise;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{{0, false, "₹0"},
                                           {0, true, "₹0.00"},
                                           {0.5, false, "₹0.50"},
                                           {1000, false, "₹1,000"},
                                           {100000, false, "₹1,00,000"},
                                           {10000000, false, "₹1,00,00,000"},
                                           {12345678.9, false, "₹1,23,45,678.90"},
                                           {-2500, false, "-₹2,500"},
                                           {2.999, false, "₹3"},
                                           {-0.004, false, "-₹0"},
                                           {-0.0, false, "₹0"},
                                           {0.125, false, "₹0.13"},
                                           {123.456, false, "₹123.46"},
                                           {118000.5, true, "₹1,18,000.50"}}) {
        EXPECT_EQ(fmt::money(c.value, c.fixedPaise), c.text) << c.value;
    }
    EXPECT_EQ(fmt::roundMoney(1.005), 1.0);
    EXPECT_EQ(fmt::roundMoney(0.125), 0.13);
}

TEST(ServiceFormat, AmountInWordsFollowsTheInvoiceEditor)
{
    for (const auto& [amount, words] : std::vector<std::pair<double, std::string>>{
             {0, "Zero Rupees Only"},
             {105, "One Hundred Five Rupees Only"},
             {1234567.5, "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven Rupees and Fifty Paise Only"},
             {10000000, "One Crore Rupees Only"},
             {12500000000, "Twelve Hundred Fifty Crore Rupees Only"},
             {200000000000, "Twenty Thousand Crore Rupees Only"},
             {38.9994, "Thirty Nine Rupees Only"},
             {0.5, "Fifty Paise Only"},
             {-1180, "One Thousand One Hundred Eighty Rupees Only"},
             {1e15, "1000000000000000 Rupees Only"}}) {
        EXPECT_EQ(fmt::amountInWords(amount), words) << amount;
    }
}

TEST(ServiceFormat, CsvTextCellsAreQuotedAndGuardedAgainstFormulas)
{
    for (const auto& [cell, written] : std::vector<std::pair<std::string, std::string>>{
             {"=SUM(A1)", "\"'=SUM(A1)\""},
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
    EXPECT_EQ(fmt::csvLine({fmt::csvBare("2026-03-07"), fmt::csvAmount(2500), fmt::csvAmount(99.5),
                            fmt::csvAmount(-50), fmt::csvAmount(-0.5)}),
              "2026-03-07,2500,99.50,-50,-0.50\n");
}
