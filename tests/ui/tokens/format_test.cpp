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

INSTANTIATE_TEST_SUITE_P(Cases, FormatMoney, testing::Values(
    MoneyCase{0, false, "₹0"},
    MoneyCase{0, true, "₹0.00"},
    MoneyCase{0.5, false, "₹0.50"},
    MoneyCase{0.125, false, "₹0.13"},       // an exact half rounds away from zero
    MoneyCase{-0.125, false, "-₹0.13"},
    MoneyCase{2.5e-3, false, "₹0"},
    MoneyCase{2.999, false, "₹3"},
    MoneyCase{2.999, true, "₹3.00"},
    MoneyCase{-0.004, false, "-₹0"},        // sign from the value before rounding
    MoneyCase{-0.0, false, "₹0"},
    MoneyCase{-2500, false, "-₹2,500"},
    MoneyCase{999, false, "₹999"},
    MoneyCase{1000, false, "₹1,000"},
    MoneyCase{10000, false, "₹10,000"},
    MoneyCase{1e5, false, "₹1,00,000"},
    MoneyCase{1e6, false, "₹10,00,000"},
    MoneyCase{1e7, false, "₹1,00,00,000"},
    MoneyCase{12345678.9, false, "₹1,23,45,678.90"},
    MoneyCase{1234567.5, true, "₹12,34,567.50"},
    MoneyCase{123.456, false, "₹123.46"},
    MoneyCase{1500, true, "₹1,500.00"}));

TEST(FormatMoneyLimits, NonFiniteShowsZero)
{
    EXPECT_EQ(formatMoney(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("₹0"));
    EXPECT_EQ(formatMoney(std::numeric_limits<double>::infinity()), QStringLiteral("₹0"));
    EXPECT_EQ(formatMoney(-std::numeric_limits<double>::infinity(), true), QStringLiteral("₹0"));
}

TEST(FormatMoneyLimits, HugeValuesKeepTheGrouping)
{
    // 10^21 and beyond: plain digits grouped the same way, no exponent.
    EXPECT_EQ(formatMoney(1e21), QStringLiteral("₹1,00,00,00,00,00,00,00,00,00,000"));
    for (double v : {1e25, -1e100, std::numeric_limits<double>::max()}) {
        const QString text = formatMoney(v);
        EXPECT_FALSE(text.contains(QLatin1Char('e'))) << qPrintable(text);
        EXPECT_TRUE(text.startsWith(v < 0 ? QStringLiteral("-₹") : QStringLiteral("₹"))) << qPrintable(text);
        QString digits = text;
        digits.remove(QLatin1Char(',')).remove(QStringLiteral("₹")).remove(QLatin1Char('-'));
        EXPECT_EQ(digits.size(), qsizetype(std::floor(std::log10(std::fabs(v)))) + 1) << qPrintable(text);
        static const QRegularExpression indian(QStringLiteral("^-?₹\\d{1,2}(,\\d{2})*,\\d{3}$"));
        EXPECT_TRUE(indian.match(text).hasMatch()) << qPrintable(text);
    }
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
