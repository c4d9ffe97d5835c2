// How list searches write amounts: shortest decimals that never take an exponent.
#include "features/common/search_amount.h"

#include "support/gtest_printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(SearchAmount, ShortestDecimalsWithoutExponents)
{
    const std::pair<double, const char*> cases[] = {
        {500, "500.0"},      {1234.5, "1234.5"}, {0.1, "0.1"},
        {250.5, "250.5"},    {0, "0.0"},         {1e21, "1000000000000000000000.0"},
        {1e-7, "0.0000001"}, {-0.0, "0.0"},      {std::numeric_limits<double>::quiet_NaN(), "0.0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(searchAmount(value), QString::fromUtf8(text)) << text;
}

}  // namespace
