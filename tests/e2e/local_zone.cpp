// This binary and the services it starts run in a zone with a half-hour offset, so a side that
// writes or reads a zone-less time as UTC moves it by hours and the round trips show it.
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

TEST(LocalZone, TestsRunAtAHalfHourOffset)
{
    ASSERT_TRUE(zoneInForce);
    EXPECT_EQ(QDateTime(QDate(2026, 3, 5), QTime(12, 0)).offsetFromUtc(), 5 * 3600 + 1800);
}

}  // namespace
