/*
 * Checks that amounts, held as whole paise, are rounded as decimals with halves going away from
 * zero, whether they come from doubles, products, percentages or typed text. The tables pair
 * inputs with results; the remaining checks cover the far ends, where values saturate, and the way
 * back through a JSON number.
 */
#include "core/money.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Every expected figure below is worked out by hand in decimal.

TEST(Money, ReadsTheDecimalAJsonNumberStandsForAndRoundsHalvesAwayFromZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double rupees;
        std::int64_t paise;
    } cases[] = {
        {0, 0},
        {-0.0, 0},
        {0.004, 0},
        {0.005, 1},  // an exact half goes up
        {-0.005, -1},  // and away from zero below it
        {1.005, 101},  // the double lies just below 1.005; its decimal does not
        {2.675, 268},  // likewise
        {-2.675, -268},
        {0.125, 13},
        {1.115, 112},
        {0.29, 29},
        {1.1, 110},
        {463477.99, 46347799},
        {999999999.99, 99999999999},  // 99,99,99,999.99
        {1e12, 100'000'000'000'000},  // the largest amount the service takes
        {1e12 + 0.01, 100'000'000'000'001},
        {1e-300, 0},
        {inf, 0},
        {-inf, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Infinities and NaN stand for no amount and are expected as 0, as is 1e-300, which lies far
    // under half a paisa.
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromRupees(c.rupees).paise(), c.paise) << c.rupees;
}

// Rounding has to come last and only once: 3 x 33.333 is 99.999 and gives 10000 paise, while a
// price rounded to 33.33 beforehand would give 9999.
TEST(Money, MultipliesQuantityByPriceExactlyAndRoundsOnce)
{
    const struct {
        double quantity;
        double price;
        std::int64_t paise;
    } cases[] = {
        {0.25, 12.34, 309},  // 3.085
        {0.5, 2.01, 101},  // 1.005
        {-0.5, 2.01, -101}, {3, 33.333, 10000},  // 99.999
        {0.125, 0.04, 1},  // 0.005
        {1.1, 1.1, 121},  // 1.21, where the doubles multiply to 1.2100000000000002
        {2, 250, 50000},    {0.001, 0.001, 0},  {1000000, 1000000, 100'000'000'000'000},
        {0.3, 3, 90},  // the doubles multiply to 0.8999999999999999
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::times(c.quantity, c.price).paise(), c.paise) << c.quantity << " x " << c.price;

    // Far beyond any amount it saturates instead of wrapping, and stays out of the service's range.
    const Money huge = Money::times(1e300, 1e300);
    // A saturated amount lies beyond the limit on purpose, so that inServiceRange can still refuse
    // it.
    EXPECT_GT(huge, Money::fromPaise(Money::kLimitPaise));
    EXPECT_FALSE(huge.inServiceRange());
    // Saturation keeps the sign: a product far below zero must not come out positive.
    EXPECT_LT(Money::times(-1e300, 1e300), Money());
    // Adding saturates too: if the sum of two such amounts wrapped, it would turn negative and
    // fall below huge less one paisa.
    EXPECT_GT(huge + huge, huge - Money::fromPaise(1));
}

TEST(Money, TaxAtARateAndAtHalfTheRate)
{
    const struct {
        std::int64_t base;
        double rate;
        std::int64_t whole;
        std::int64_t half;
    } cases[] = {
        {1020, 5, 51, 26},  // 10.20: 0.51 at 5 %; 0.255 -> 0.26 at 2.5 %
        {25, 18, 5, 2},  // 0.25: 0.045 -> 0.05; 0.0225 -> 0.02
        {100000, 18, 18000, 9000},
        {2010, 5, 101, 50},  // 20.10: 1.005 -> 1.01; 0.5025 -> 0.50
        {3333, 12.5, 417, 208},  // 33.33: 4.16625 -> 4.17; 2.083125 -> 2.08
        {-1020, 5, -51, -26},
        {1000, 0, 0, 0},
        {1000, 0.125, 1, 1},  // 10.00: 0.0125 -> 0.01; 0.00625 -> 0.01
    };
    // The half rate is worked out from the base, not by halving the rounded whole: 1020 paise at 5
    // % is 51, and half of that rate is 25.5, which rounds to 26. Two halves may therefore add up
    // to 52 where the whole is 51.
    for (const auto& c : cases) {
        const Money base = Money::fromPaise(c.base);
        EXPECT_EQ(base.percent(c.rate).paise(), c.whole) << c.base << " at " << c.rate;
        EXPECT_EQ(base.halfPercent(c.rate).paise(), c.half) << c.base << " at half of " << c.rate;
    }
}

TEST(Money, WholeRupeesAndTexts)
{
    const struct {
        std::int64_t paise;
        std::int64_t whole;
        const char* fixed;
        const char* grouped;
    } cases[] = {
        {10040, 10000, "100.40", "100"},
        {10050, 10100, "100.50", "100"},
        {-10050, -10100, "-100.50", "100"},
        {49, 0, "0.49", "0"},
        {-45, 0, "-0.45", "0"},
        {5, 0, "0.05", "0"},
        {123456750, 123456800, "1234567.50", "12,34,567"},
        {99999999999, 100000000000, "999999999.99", "99,99,99,999"},
        {100'000'000'000'000, 100'000'000'000'000, "1000000000000.00", "10,00,00,00,00,000"},
    };
    // wholeRupees rounds to the nearest rupee, while groupedRupees drops both the paise and the
    // sign: -10050 paise gives -10100 from the first and "100" from the second. Grouping takes
    // three digits and then pairs, as in 12,34,567.
    for (const auto& c : cases) {
        const Money m = Money::fromPaise(c.paise);
        EXPECT_EQ(m.wholeRupees().paise(), c.whole) << c.paise;
        EXPECT_EQ(m.fixedText(), QString::fromLatin1(c.fixed)) << c.paise;
        EXPECT_EQ(m.groupedRupees(), QString::fromLatin1(c.grouped)) << c.paise;
    }
}

TEST(Money, TheJsonNumberReadsBackAsTheSameAmount)
{
    // The round trip holds because an amount up to the limit of either sign has at most 15
    // significant digits, which a double carries from decimal and back.
    for (const std::int64_t paise : {std::int64_t(29), std::int64_t(101), std::int64_t(-268), std::int64_t(46347799),
                                     std::int64_t(99999999999), Money::kLimitPaise, -Money::kLimitPaise}) {
        const Money m = Money::fromPaise(paise);
        EXPECT_EQ(Money::fromRupees(m.rupees()), m) << paise;
    }
}

TEST(Money, ParsesTypedTextAndTellsWhatAFieldMustRefuse)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> paise;
        MoneyFieldProblem problem;
    } cases[] = {
        {"12", 1200, MoneyFieldProblem::none},
        {" -0.5 ", -50, MoneyFieldProblem::none},
        {".5", 50, MoneyFieldProblem::none},
        {"7.", 700, MoneyFieldProblem::none},
        {"+3.10", 310, MoneyFieldProblem::none},
        {"0.29", 29, MoneyFieldProblem::none},
        {"463477.99", 46347799, MoneyFieldProblem::none},
        {"1.500", 150, MoneyFieldProblem::none},  // trailing zeros are the same amount
        {"1000000000000", 100'000'000'000'000, MoneyFieldProblem::none},
        {"-1000000000000", -100'000'000'000'000, MoneyFieldProblem::none},
        {"1000000000000.01", 100'000'000'000'001, MoneyFieldProblem::tooLarge},
        {"12.345", 1235, MoneyFieldProblem::tooManyDecimals},
        {"1.004", 100, MoneyFieldProblem::tooManyDecimals},
        {"", std::nullopt, MoneyFieldProblem::notNumber},
        {"-", std::nullopt, MoneyFieldProblem::notNumber},
        {".", std::nullopt, MoneyFieldProblem::notNumber},
        {"1e308", std::nullopt, MoneyFieldProblem::notNumber},
        {"12.3.4", std::nullopt, MoneyFieldProblem::notNumber},
        {"1,000", std::nullopt, MoneyFieldProblem::notNumber},
        {"inf", std::nullopt, MoneyFieldProblem::notNumber},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const std::optional<Money> parsed = Money::parse(text);
        // This ties the two optionals together, so c.paise is dereferenced below only when it
        // holds a value.
        ASSERT_EQ(parsed.has_value(), c.paise.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->paise(), *c.paise) << c.text;
        }
        // Parsing and refusing are separate answers: "12.345" still parses, to 1235, while the
        // field reports too many decimals. Text that gives no amount at all is reported as
        // notNumber.
        EXPECT_EQ(moneyFieldProblem(text), c.problem) << c.text;
    }
    // A run of digits no amount has saturates instead of wrapping round to a small one.
    EXPECT_EQ(moneyFieldProblem(QStringLiteral("99999999999999999999999999999999999999999")),
              MoneyFieldProblem::tooLarge);
}

}  // namespace
