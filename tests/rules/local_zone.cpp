// This binary runs in a zone east of UTC with a half-hour offset, so a time sent without its
// conversion to UTC, or a calendar day taken in the wrong zone, shows in the tests.
#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

const bool zoneInForce = [] {
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    return true;
}();

TEST(LocalZone, TestsRunInIndianTime)
{
    ASSERT_TRUE(zoneInForce);
    EXPECT_EQ(QDateTime(QDate(2026, 3, 5), QTime(12, 0)).offsetFromUtc(), 5 * 3600 + 1800);
}

}  // namespace
