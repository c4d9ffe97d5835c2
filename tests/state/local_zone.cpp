// This binary runs in a zone west of UTC, so a reader that drops or mixes up zones moves dates
// by a day or by hours and the tests see it.
#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

const bool zoneInForce = [] {
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
    return true;
}();

TEST(LocalZone, TestsRunWestOfUtc)
{
    ASSERT_TRUE(zoneInForce);
    EXPECT_EQ(QDateTime(QDate(2026, 3, 5), QTime(12, 0)).offsetFromUtc(), -3 * 3600);
}

}  // namespace
