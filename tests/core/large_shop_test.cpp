/*
 * Checks that an override of the mark lasts as long as its object and then restores the value it
 * replaced, so overrides can nest.
 */
#include "core/large_shop.h"

#include <gtest/gtest.h>

TEST(LargeShop, AnOverrideOfTheMarkPutsBackTheOneItFoundSoOverridesNest)
{
    // The mark itself counts as reached: 4999 is below it, 5000 on it.
    EXPECT_FALSE(large_shop::readsAside(4999));
    EXPECT_TRUE(large_shop::readsAside(5000));
    {
        const large_shop::ReadsAsideFrom fixture(0);
        EXPECT_TRUE(large_shop::readsAside(0));
        {
            const large_shop::ReadsAsideFrom test(10);
            EXPECT_FALSE(large_shop::readsAside(9));
            EXPECT_TRUE(large_shop::readsAside(10));
        }
        EXPECT_TRUE(large_shop::readsAside(0)) << "the fixture's mark again, not the shipped one";
    }
    EXPECT_FALSE(large_shop::readsAside(4999));
    EXPECT_TRUE(large_shop::readsAside(5000));
}
