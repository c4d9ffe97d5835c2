// The short formats, read against a fixed clock at India's +05:30 offset (the binary's zone).
#include "platform/services.h"
#include "support/platform_doubles.h"
#include "ui/tokens/format.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace {

// Builds a local time; parts left out are zero, so a bare date means midnight.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// One reading: value is formatted while the clock stands at now. The what text names the case when
// it fails.
struct Case {
    const char* what;
    QDateTime now;
    QDateTime value;
    const char* expected;
};

class ShortFormats : public testing::Test {
protected:
    // Each test gets a new fixture and so a new clock, which has to be installed before any
    // formatter asks for the time.
    void SetUp() override { platform::setClock(clock); }

    void check(const std::function<QString(const QDateTime&)>& format, std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            // The clock moves before each case, so neighbouring cases may be read on different
            // days or years.
            clock->set(c.now);
            EXPECT_EQ(format(c.value), QString::fromUtf8(c.expected)) << c.what;
        }
    }

    // The same object is held here and by the platform, so setting it here changes what the
    // formatters read.
    std::shared_ptr<testing_support::FixedClock> clock = std::make_shared<testing_support::FixedClock>();
};

const QDateTime kNoon = at(2026, 3, 5, 12, 0);

// Hours 0 and 12 both show as 12, told apart by AM and PM, and 13 shows as 1. The hour is not
// padded but the minute is.
TEST_F(ShortFormats, FmtTimeUsesTwelveHoursWithATwoDigitMinute)
{
    check(fmtTime,
          {
              {"midnight", kNoon, at(2026, 3, 5, 0, 0), "12:00 AM"},
              {"just after midnight", kNoon, at(2026, 3, 5, 0, 5), "12:05 AM"},
              {"noon", kNoon, at(2026, 3, 5, 12, 0), "12:00 PM"},
              {"a minute below ten", kNoon, at(2026, 3, 5, 13, 5), "1:05 PM"},
              {"morning", kNoon, at(2026, 3, 5, 9, 30), "9:30 AM"},
              {"last minute", kNoon, at(2026, 3, 5, 23, 59), "11:59 PM"},
          });
}

// What counts is the calendar year of the clock, not the distance: 23:59 on 31 December read
// eleven minutes later shows its year, while a date almost twelve months ahead in the same year
// does not. An invalid time gives a dash.
TEST_F(ShortFormats, FmtDateTimeShowsTheYearOnlyOutsideTheCurrentOne)
{
    check(fmtDateTime,
          {
              {"none", kNoon, QDateTime(), "-"},
              {"this year", kNoon, at(2026, 3, 5, 9, 30), "5 Mar, 9:30 AM"},
              {"last year", kNoon, at(2025, 3, 5, 9, 30), "5 Mar 2025, 9:30 AM"},
              {"31 December of last year, read on 1 January", at(2026, 1, 1, 0, 10), at(2025, 12, 31, 23, 59),
               "31 Dec 2025, 11:59 PM"},
              {"later this year, read on 1 January", at(2026, 1, 1, 0, 10), at(2026, 12, 31, 0, 0), "31 Dec, 12:00 AM"},
              // The value's own zone: a UTC evening stays that evening, not the next Indian morning.
              {"a UTC time", kNoon, QDateTime(QDate(2026, 3, 5), QTime(20, 0), Qt::UTC), "5 Mar, 8:00 PM"},
          });
}

// Even a date in the clock's own year keeps its year here, unlike in fmtDateTime.
TEST_F(ShortFormats, FmtDayAlwaysShowsTheYear)
{
    check(fmtDay,
          {
              {"none", kNoon, QDateTime(), "-"},
              {"this year", kNoon, at(2026, 3, 5, 23, 59), "5 Mar 2026"},
              {"another year", kNoon, at(2019, 12, 1), "1 Dec 2019"},
          });
}

// The label comes from the difference between the two dates with the time of day dropped. Three
// minutes across midnight is Tomorrow, while 23 hours 58 minutes within one day is Today. From 28
// February to 5 March 2026 is 5 days, as that February has 28.
TEST_F(ShortFormats, DueLabelCountsCalendarDaysNotHours)
{
    const QDateTime lateEvening = at(2026, 3, 5, 23, 58);
    const QDateTime earlyMorning = at(2026, 3, 5, 0, 1);
    check(dueLabel,
          {
              {"23:59 today, read at 23:58", lateEvening, at(2026, 3, 5, 23, 59), "Today"},
              {"00:01 tomorrow, three minutes away", lateEvening, at(2026, 3, 6, 0, 1), "Tomorrow"},
              {"23:59 today, almost a day away", earlyMorning, at(2026, 3, 5, 23, 59), "Today"},
              {"the day after tomorrow", earlyMorning, at(2026, 3, 7, 0, 0), "In 2 days"},
              {"yesterday, two minutes ago", earlyMorning, at(2026, 3, 4, 23, 59), "1 day overdue"},
              {"five days ago", lateEvening, at(2026, 2, 28, 12, 0), "5 days overdue"},
              {"thirty days ago", lateEvening, at(2026, 2, 3, 12, 0), "30 days overdue"},
              {"across the year boundary", at(2025, 12, 31, 22, 0), at(2026, 1, 1, 9, 0), "Tomorrow"},
              {"a year ahead", kNoon, at(2027, 3, 5), "In 365 days"},
          });
}

// Each span is cut down to whole units, never rounded up: 23 hours 59 minutes is 23h. From 30 days
// on the date is shown instead, day first and unpadded, so 5 March less 30 days is 3/2/2026. A
// time ahead of the clock reads as Just now, not as a negative span.
TEST_F(ShortFormats, TimeAgoCountsElapsedSpans)
{
    const QDateTime now = at(2026, 3, 5, 14, 0);
    check(timeAgo,
          {
              {"59 seconds", now, now.addSecs(-59), "Just now"},
              {"60 seconds", now, now.addSecs(-60), "1m ago"},
              {"59 minutes", now, now.addSecs(-59 * 60), "59m ago"},
              {"60 minutes", now, now.addSecs(-60 * 60), "1h ago"},
              {"23 hours 59 minutes", now, now.addSecs(-(23 * 60 + 59) * 60), "23h ago"},
              {"24 hours, across midnight", now, now.addDays(-1), "1d ago"},
              {"29 days 23 hours", now, now.addDays(-29).addSecs(-23 * 3600), "29d ago"},
              {"30 days: the plain date", now, now.addDays(-30), "3/2/2026"},
              {"ten minutes ahead", now, now.addSecs(600), "Just now"},
          });
}

// Rounding to two decimals comes first, and the decimals are dropped if nothing is left of them:
// 2.999 becomes 3.00 and then 3, while 1500.5 keeps both digits. There is no symbol or grouping,
// negative zero loses its sign, and values that are not finite give 0.
TEST(PlainAmount, TwoDecimalsOnlyWithAFraction)
{
    struct AmountCase {
        double value;
        const char* expected;
    };
    const AmountCase cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.5, "0.50"},
        {1e6, "1000000"},
        {1500.456, "1500.46"},
        {1500.5, "1500.50"},
        {-250, "-250"},
        {0.125, "0.13"},  // an exact half rounds away from zero
        {1.005, "1.01"},  // on the decimal, not on the double just below it
        {2.999, "3"},  // rounds to whole rupees, so no decimals
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const AmountCase& c : cases)
        EXPECT_EQ(plainAmount(c.value), QString::fromUtf8(c.expected)) << c.value;
}

}  // namespace
