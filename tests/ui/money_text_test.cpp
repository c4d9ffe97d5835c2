/*
 * Checks which colour a MoneyText takes and how it writes its amount. The colour test runs once
 * for each ColorCase, and the rows set out the precedence: a given colour beats the sign, and the
 * sign beats the style. The label tests read the text back to check the plus sign, decimals, digit
 * grouping and the cut at a narrow width.
 */
#include "support/gtest_printers.h"

#include "i18n/i18n.h"
#include "ui/money_text.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"

#include <gtest/gtest.h>

namespace {

struct ColorCase {
    const char* what;
    double value;
    MoneyTextOptions options;
    QColor expected;
};

// GoogleTest finds this overload by the argument's type and names a failing case by its
// description instead of dumping its bytes.
void PrintTo(const ColorCase& c, std::ostream* os)
{
    *os << c.what;
}

class MoneyTextColor : public testing::TestWithParam<ColorCase> {};

TEST_P(MoneyTextColor, FollowsThePrecedence)
{
    const ColorCase& c = GetParam();
    MoneyText text(c.value, c.options);
    EXPECT_EQ(text.appliedStyle().color, c.expected);
    // The style only records the choice. The palette is what a label draws with, so both must
    // agree.
    EXPECT_EQ(text.palette().color(QPalette::WindowText), c.expected);
    EXPECT_TRUE(text.appliedStyle().tabularFigures);
}

INSTANTIATE_TEST_SUITE_P(Cases, MoneyTextColor,
                         testing::Values(ColorCase{"plain amount: the style's colour", 5, {}, AppColors::ink},
                                         ColorCase{"style colour", -5, {.style = AppText::caption()}, AppColors::muted},
                                         ColorCase{"by sign above zero", 1, {.colorBySign = true}, AppColors::success},
                                         ColorCase{"by sign below zero", -1, {.colorBySign = true}, AppColors::danger},
                                         ColorCase{"by sign at zero", 0, {.colorBySign = true}, AppColors::ink},
                                         ColorCase{"by sign at zero over a muted style",
                                                   0,
                                                   {.style = AppText::caption(), .colorBySign = true},
                                                   AppColors::ink},
                                         ColorCase{"given colour wins over the sign",
                                                   -1,
                                                   {.color = AppColors::info, .colorBySign = true},
                                                   AppColors::info},
                                         ColorCase{"given colour wins over the style",
                                                   1,
                                                   {.style = AppText::hero(), .color = AppColors::brand},
                                                   AppColors::brand}));

TEST(MoneyTextLabel, PlusOnlyAboveZeroAndPaiseAsAsked)
{
    EXPECT_EQ(MoneyText(500, {.showPlus = true}).text(), QStringLiteral("+₹500"));
    EXPECT_EQ(MoneyText(0, {.showPlus = true}).text(), QStringLiteral("₹0"));
    EXPECT_EQ(MoneyText(-20, {.showPlus = true}).text(), QStringLiteral("-₹20"));
    EXPECT_EQ(MoneyText(1500, {.fixedPaise = true, .showPlus = true}).text(), QStringLiteral("+₹1,500.00"));

    MoneyText amount(12345678.9);
    // Digits are grouped the Indian way, the last three and then pairs: 12345678.9 gives
    // 1,23,45,678. A fraction is written with two digits, .90, while the whole amount -2500 below
    // gets none.
    EXPECT_EQ(amount.text(), QStringLiteral("₹1,23,45,678.90"));
    EXPECT_EQ(amount.appliedStyle().size, AppText::bodyStrong().size);
    EXPECT_EQ(amount.appliedStyle().weight, AppText::bodyStrong().weight);
    amount.setValue(-2500);
    EXPECT_EQ(amount.text(), QStringLiteral("-₹2,500"));
}

TEST(MoneyTextLabel, StaysOnOneLineAndCutsWithAnEllipsis)
{
    MoneyText amount(123456789012.5, {.style = AppText::kpi()});
    EXPECT_FALSE(amount.wordWrap());
    // Far narrower than the amount needs, while the height stays that of one line, so the text can
    // only be cut, not wrapped.
    amount.resize(40, amount.sizeHint().height());
    ASSERT_EQ(amount.visibleLines().size(), 1);
    EXPECT_TRUE(amount.visibleLines()[0].endsWith(QStringLiteral("…")));
}

}  // namespace
