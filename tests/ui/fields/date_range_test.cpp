// The date-range picker: where it opens, its bounds, and an end that never comes before the start.
#include "platform/services.h"
#include "support/platform_doubles.h"
#include "ui/fields/date_range_dialog.h"

#include <QCalendarWidget>

#include <gtest/gtest.h>

namespace {

// Builds the date-range panel directly from a title, a first and last allowed day and an optional
// starting range, then reads back chosen() and the two calendars. The fixture sets the platform
// clock to 15 August 2026 before each test, so a panel given no range has a known today, and
// installs the platform doubles again afterwards. The tests check how the starting range is
// settled and how moving the start changes what the end may be.
class DateRangePicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setClock(std::make_shared<testing_support::FixedClock>(QDateTime(QDate(2026, 8, 15), QTime(18, 45))));
    }
    void TearDown() override { testing_support::installPlatformDoubles(); }
};

TEST_F(DateRangePicker, OpensOnTodayOrTheGivenRangeInsideItsBounds)
{
    DateRangePickerPanel today({u"Report date range", QDate(2000, 1, 1), QDate(2031, 1, 1), std::nullopt});
    EXPECT_EQ(today.chosen(), (DateRange{QDate(2026, 8, 15), QDate(2026, 8, 15)}));

    DateRangePickerPanel given(
        {u"Report date range", QDate(2000, 1, 1), QDate(2031, 1, 1), DateRange{QDate(2026, 3, 2), QDate(2026, 4, 30)}});
    EXPECT_EQ(given.chosen(), (DateRange{QDate(2026, 3, 2), QDate(2026, 4, 30)}));

    // A range outside the bounds is brought inside; an end before its start becomes the start.
    DateRangePickerPanel outside(
        {UiText(), QDate(2020, 1, 1), QDate(2030, 1, 1), DateRange{QDate(2019, 5, 1), QDate(2018, 1, 1)}});
    // The start, 1 May 2019, is before the first allowed day and becomes 1 January 2020. The end,
    // 1 January 2018, is earlier still and lands on the same day.
    EXPECT_EQ(outside.chosen(), (DateRange{QDate(2020, 1, 1), QDate(2020, 1, 1)}));
    EXPECT_EQ(outside.startCalendar()->maximumDate(), QDate(2030, 1, 1));
}

TEST_F(DateRangePicker, TheEndFollowsTheStart)
{
    DateRangePickerPanel panel(
        {UiText(), QDate(2000, 1, 1), QDate(2031, 1, 1), DateRange{QDate(2026, 3, 2), QDate(2026, 3, 10)}});
    // Only the start is moved here. The old end, 10 March, would now come before it, so the end
    // moves to 20 March too.
    panel.startCalendar()->setSelectedDate(QDate(2026, 3, 20));
    EXPECT_EQ(panel.endCalendar()->minimumDate(), QDate(2026, 3, 20));
    EXPECT_EQ(panel.chosen(), (DateRange{QDate(2026, 3, 20), QDate(2026, 3, 20)}));
    panel.endCalendar()->setSelectedDate(QDate(2026, 3, 1));  // refused: before the start
    EXPECT_EQ(panel.chosen().end, QDate(2026, 3, 20));
    panel.endCalendar()->setSelectedDate(QDate(2026, 5, 1));
    EXPECT_EQ(panel.chosen(), (DateRange{QDate(2026, 3, 20), QDate(2026, 5, 1)}));
}

}  // namespace
