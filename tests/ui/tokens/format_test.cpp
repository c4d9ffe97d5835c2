#include "support/gtest_printers.h"
#include "ui/tokens/format.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct MoneyCase {
    double value;
    bool fixedPaise;
    const char* expected;
};

void PrintTo(const MoneyCase& c, std::ostream* os)
{
    *os << c.value << (c.fixedPaise ? " fixedPaise" : "");
}

class FormatMoney : public testing::TestWithParam<MoneyCase> {};

TEST_P(FormatMoney, RendersRupeesWithIndianGrouping)
{
    const MoneyCase c = GetParam();
    EXPECT_EQ(formatMoney(c.value, c.fixedPaise), QString::fromUtf8(c.expected))
        << "value " << c.value << (c.fixedPaise ? " fixedPaise" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatMoney,
    testing::Values(MoneyCase{0, false, "₹0"}, MoneyCase{0, true, "₹0.00"}, MoneyCase{0.5, false, "₹0.50"},
                    MoneyCase{0.125, false, "₹0.13"},  // an exact half rounds away from zero
                    MoneyCase{-0.125, false, "-₹0.13"}, MoneyCase{2.5e-3, false, "₹0"}, MoneyCase{2.999, false, "₹3"},
                    MoneyCase{2.999, true, "₹3.00"},
                    MoneyCase{1.005, false, "₹1.01"},  // the decimal 1.005, not the double just below it
                    MoneyCase{2.675, true, "₹2.68"}, MoneyCase{0.005, false, "₹0.01"},
                    MoneyCase{-0.005, false, "-₹0.01"},
                    // Kept as decided: the sign comes from the value before rounding, so a debt of less than
                    // half a paisa still reads as one. Records hold whole paise, so only a raw double shows it.
                    MoneyCase{-0.004, false, "-₹0"}, MoneyCase{-0.0, false, "₹0"}, MoneyCase{-2500, false, "-₹2,500"},
                    MoneyCase{999, false, "₹999"}, MoneyCase{1000, false, "₹1,000"}, MoneyCase{10000, false, "₹10,000"},
                    MoneyCase{1e5, false, "₹1,00,000"}, MoneyCase{1e6, false, "₹10,00,000"},
                    MoneyCase{1e7, false, "₹1,00,00,000"}, MoneyCase{12345678.9, false, "₹1,23,45,678.90"},
                    MoneyCase{1234567.5, true, "₹12,34,567.50"}, MoneyCase{123.456, false, "₹123.46"},
                    MoneyCase{1500, true, "₹1,500.00"}, MoneyCase{999999999.99, false, "₹99,99,99,999.99"},
                    MoneyCase{1e12, true, "₹10,00,00,00,00,000.00"}));

TEST(FormatMoneyOfMoney, ShowsTheSignOfWholePaise)
{
    EXPECT_EQ(formatMoney(Money()), QStringLiteral("₹0"));
    EXPECT_EQ(formatMoney(Money::fromPaise(-1)), QStringLiteral("-₹0.01"));
    EXPECT_EQ(formatMoney(Money::fromPaise(-250000)), QStringLiteral("-₹2,500"));
    EXPECT_EQ(formatMoney(Money::fromPaise(309), true), QStringLiteral("₹3.09"));
    EXPECT_EQ(plainAmount(Money::fromPaise(150050)), QStringLiteral("1500.50"));
    EXPECT_EQ(plainAmount(Money::fromPaise(-25000)), QStringLiteral("-250"));
}

TEST(FormatMoneyLimits, NonFiniteShowsZero)
{
    EXPECT_EQ(formatMoney(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("₹0"));
    EXPECT_EQ(formatMoney(std::numeric_limits<double>::infinity()), QStringLiteral("₹0"));
    EXPECT_EQ(formatMoney(-std::numeric_limits<double>::infinity(), true), QStringLiteral("₹0"));
}

TEST(FormatMoneyLimits, HugeValuesKeepTheGrouping)
{
    // Far beyond any amount the money type saturates: still grouped digits with the sign, no
    // exponent and no wrap-around to a small or negative figure.
    for (double v : {1e21, -1e100, std::numeric_limits<double>::max()}) {
        const QString text = formatMoney(v);
        EXPECT_FALSE(text.contains(QLatin1Char('e'))) << qPrintable(text);
        EXPECT_TRUE(text.startsWith(v < 0 ? QStringLiteral("-₹") : QStringLiteral("₹"))) << qPrintable(text);
        EXPECT_GT(text.size(), formatMoney(1e12).size()) << qPrintable(text);
        static const QRegularExpression indian(QStringLiteral("^-?₹\\d{1,2}(,\\d{2})*,\\d{3}$"));
        EXPECT_TRUE(indian.match(text).hasMatch()) << qPrintable(text);
    }
}

// A rate is shown as written: its own decimals, at least two, never rounded to the paisa.
TEST(FormatRate, ShowsTheRateAsWrittenWithAtLeastTwoDecimals)
{
    const struct {
        double rate;
        const char* expected;
    } cases[] = {
        {99.995, "₹99.995"},
        {100, "₹100.00"},
        {0.5, "₹0.50"},
        {10.2, "₹10.20"},
        {1.005, "₹1.005"},
        {0.125, "₹0.125"},
        {0.0001, "₹0.0001"},
        {120000.125, "₹1,20,000.125"},
        {12345678.9, "₹1,23,45,678.90"},
        {-0.5, "-₹0.50"},
        {-0.0, "₹0.00"},
        {0, "₹0.00"},
        {std::numeric_limits<double>::quiet_NaN(), "₹0.00"},
        {std::numeric_limits<double>::infinity(), "₹0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatRate(c.rate), QString::fromUtf8(c.expected)) << c.rate;
}

TEST(FormatDate, PadsDayAndMonthAndKeepsTheYear)
{
    EXPECT_EQ(formatDate(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    EXPECT_EQ(formatDate(QDate(2025, 12, 31)), QStringLiteral("31/12/2025"));
    EXPECT_EQ(formatDate(QDate(999, 1, 9)), QStringLiteral("09/01/999"));
    EXPECT_EQ(formatDate(QDate()), QString());
}

TEST(FormatDate, UsesTheDateTimesOwnFields)
{
    // Late evening UTC is already the next day in India: the UTC fields are shown as they stand.
    const QDateTime utc(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(formatDate(utc), QStringLiteral("05/03/2026"));
    const QDateTime local(QDate(2026, 3, 5), QTime(0, 5), Qt::LocalTime);
    EXPECT_EQ(formatDate(local), QStringLiteral("05/03/2026"));
}

}  // namespace
