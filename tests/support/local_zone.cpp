// Runs the test binary in the time zone its CMake names (MINTORA_TEST_ZONE), set before any test
// reads a local time. The store's tests run west of UTC, so a reader that drops or mixes up zones
// moves dates by a day or by hours; the rules and the end-to-end tests run at India's half-hour
// offset, so a time sent without its conversion to UTC, or a calendar day taken in the wrong zone,
// shows.
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#ifndef MINTORA_TEST_ZONE
#error "MINTORA_TEST_ZONE names the zone the binary runs in"
#endif

namespace {

const bool zoneInForce = [] {
    setenv("TZ", MINTORA_TEST_ZONE, 1);
    tzset();
    return true;
}();

TEST(LocalZone, TestsRunInTheirZone)
{
    ASSERT_TRUE(zoneInForce);
    const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0));
    EXPECT_EQ(noon.offsetFromUtc(), QTimeZone(MINTORA_TEST_ZONE).offsetFromUtc(noon));
    EXPECT_NE(noon.offsetFromUtc(), 0);
}

}  // namespace
