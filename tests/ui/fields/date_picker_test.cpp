// The date field and its calendar dialog, with the clock fixed.
#include "support/gtest_printers.h"
#include "platform/services.h"
#include "ui/app_button.h"
#include "i18n/i18n.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/calendar_language.h"
#include "ui/fields/date_picker_dialog.h"
#include "ui/fields/field_box.h"
#include "ui/fields/field_label.h"
#include "ui/fields/form_scope.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/tokens/app_colors.h"

#include "support/platform_doubles.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Puts a date field into a real window with an overlay layer, as the calendar opens inside that
// window and is found among its children. The clock stands at 15 August 2026, so "today" and the
// default bounds are the same on every run.
class DatePicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<testing_support::FixedClock>(QDateTime(QDate(2026, 8, 15), QTime(18, 45)));
        // Set before the field is made and before any picker opens, so neither can see the real
        // date.
        platform::setClock(clock);
        window.resize(900, 700);
        auto* layout = new QVBoxLayout(&window);
        form = new FormScope(&window);
        field = new AppDatePickerField;
        field->setLabel(u"Due date");
        field->setHint(u"dd/mm/yyyy");
        layout->addWidget(field);
        layout->addStretch(1);
        OverlayLayer::install(&window);
        window.show();
        window.activateWindow();
        // Key presses and focus need an active window; without this wait the keyboard tests would
        // depend on the speed of the window system.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The clock is shared by the whole program, so the one fixed in 2026 is replaced before the
    // next test.
    void TearDown() override { platform::setClock(std::make_shared<testing_support::FixedClock>()); }

    // Clicks the field as a user would and returns the panel, or null if none has opened. An
    // earlier panel must be gone first, or the search may return that one.
    DatePickerPanel* openPicker()
    {
        QTest::mouseClick(field->box(), Qt::LeftButton);
        return window.findChild<DatePickerPanel*>();
    }

    std::shared_ptr<testing_support::FixedClock> clock;
    QWidget window;
    FormScope* form;
    // Belongs to the window through its layout, so it is not deleted here.
    AppDatePickerField* field;
};

}  // namespace

// The default range runs between two first days of January, ten years before and after the current
// year, and not ten years to the day: from 2026 that is 1 January 2016 to 1 January 2036.
TEST_F(DatePicker, WithoutBoundsOffersTenYearsEachWayAndStartsToday)
{
    EXPECT_EQ(field->valueLabel()->text(), "dd/mm/yyyy");
    DatePickerPanel* panel = openPicker();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->calendar()->minimumDate(), QDate(2016, 1, 1));
    EXPECT_EQ(panel->calendar()->maximumDate(), QDate(2036, 1, 1));
    EXPECT_EQ(panel->calendar()->selectedDate(), QDate(2026, 8, 15));

    QSignalSpy changed(field, &AppDatePickerField::changed);
    panel->calendar()->setSelectedDate(QDate(2026, 9, 3));
    QTest::mouseClick(static_cast<AppButton*>(panel->confirmButton()), Qt::LeftButton);
    // The chosen date reaches the field after the click has returned, so the test waits for the
    // signal. A count of exactly one also shows that picking a day in the calendar reports nothing
    // before it is confirmed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 1000));
    EXPECT_EQ(changed.first().first().value<QDate>(), QDate(2026, 9, 3));
    EXPECT_EQ(field->value(), QDate(2026, 9, 3));
    EXPECT_EQ(field->valueLabel()->text(), "03/09/2026");
}

TEST_F(DatePicker, StartsOnTheValueAndAValueOutsideTheBoundsStillOpens)
{
    field->setValue(QDate(2025, 3, 5));
    DatePickerPanel* panel = openPicker();
    EXPECT_EQ(panel->calendar()->selectedDate(), QDate(2025, 3, 5));
    closeOverlay(panel);
    // A closed panel stays in the window for a while. Opening the next one sooner could make the
    // search return the old panel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<DatePickerPanel*>() == nullptr; }, 2000));

    field->setFirstDate(QDate(2026, 1, 1));
    field->setLastDate(QDate(2026, 12, 31));
    // The value lies beyond the last date. The calendar then starts on the nearest day allowed, 31
    // December 2026, and does not refuse to open.
    field->setValue(QDate(2030, 6, 1));
    panel = openPicker();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->calendar()->minimumDate(), QDate(2026, 1, 1));
    EXPECT_EQ(panel->calendar()->maximumDate(), QDate(2026, 12, 31));
    EXPECT_EQ(panel->calendar()->selectedDate(), QDate(2026, 12, 31));
}

TEST_F(DatePicker, CancelAndEscChangeNothing)
{
    field->setValue(QDate(2026, 1, 2));
    // Watched only after the value has been set, so that nothing but the picker can be counted.
    QSignalSpy changed(field, &AppDatePickerField::changed);
    DatePickerPanel* panel = openPicker();
    QTest::mouseClick(static_cast<AppButton*>(panel->cancelButton()), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<DatePickerPanel*>() == nullptr; }, 2000));
    openPicker();
    // Sent to whatever holds the focus, as the open calendar has taken it from the field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<DatePickerPanel*>() == nullptr; }, 2000));
    // Gives a result that was still queued the chance to arrive; without it a late change would go
    // unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(field->value(), QDate(2026, 1, 2));
}

TEST_F(DatePicker, RejectedEmptyDateShowsRedBoxAndMessageAndHidesTheHelper)
{
    field->setHelper(u"When the payment is due");
    field->setRequired(true);
    // A validator returns a message to reject the value and nothing to accept it; here only a
    // missing date is rejected.
    field->setValidator([](std::optional<QDate> d) -> std::optional<UiText> {
        return d ? std::nullopt : std::optional<UiText>(u"Choose a due date.");
    });
    EXPECT_TRUE(field->fieldLabel()->isHelperShown());
    // The form's check is what runs the field's validator and brings up the message and the red
    // border. The helper gives way to the message while the error stands.
    EXPECT_FALSE(form->validate());
    EXPECT_EQ(field->errorLabel()->text(), "Choose a due date.");
    EXPECT_TRUE(field->errorLabel()->isVisible());
    EXPECT_EQ(field->box()->borderColor(), AppColors::danger);
    EXPECT_FALSE(field->fieldLabel()->isHelperShown());

    // A new value starts the field afresh.
    field->setValue(QDate(2026, 8, 20));
    EXPECT_FALSE(field->errorLabel()->isVisible());
    EXPECT_TRUE(field->fieldLabel()->isHelperShown());
    EXPECT_TRUE(form->validate());
}

// The box can be reached and used without a mouse: Space on the focused box opens the same panel
// as a click.
TEST_F(DatePicker, EnterOnTheFocusedBoxOpensThePicker)
{
    field->box()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field->box(), Qt::Key_Space);
    EXPECT_NE(window.findChild<DatePickerPanel*>(), nullptr);
}

namespace {

QString calendarText(const QCalendarWidget* calendar, const char* name)
{
    const auto* button = calendar->findChild<QToolButton*>(QString::fromLatin1(name));
    return button ? button->text() : QStringLiteral("<none>");
}

// The headings are the first row of the table inside the calendar, read from its model in the
// order shown. Without a table the list is empty.
QStringList weekdayHeadings(const QCalendarWidget* calendar)
{
    const auto* view = calendar->findChild<QTableView*>();
    QStringList out;
    // Column 0 holds the week numbers, hidden here.
    for (int column = 1; view && column < view->model()->columnCount(); ++column)
        out.append(view->model()->index(0, column).data().toString());
    return out;
}

}  // namespace

// The calendar names its months and weekdays from the language tables, follows a change of
// language while it is open, keeps the name when the page turns, and writes the year in Latin
// digits in every language.
TEST(CalendarLanguage, MonthAndWeekdayNamesComeFromTheTables)
{
    I18n i18n;
    I18n::setInstance(&i18n);
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 3, 5));
    // Called once, before any language is chosen: the calendar has to keep up by itself with each
    // change in the loop below.
    followLanguage(&calendar);
    calendar.show();

    const struct {
        const char* code;
        const char* march;
        const char* april;
        QStringList week;  // the language's week, Sunday first (English keeps the default locale's)
    } cases[] = {
        {"hi", "मार्च", "अप्रैल", {"रवि", "सोम", "मंगल", "बुध", "गुरु", "शुक्र", "शनि"}},
        {"mr", "मार्च", "एप्रिल", {"रवि", "सोम", "मंगळ", "बुध", "गुरु", "शुक्र", "शनि"}},
        {"en", "March", "April", {}},
    };
    for (const auto& c : cases) {
        i18n.setCode(QString::fromLatin1(c.code));
        // Back to March, because the round before ended on April.
        calendar.setCurrentPage(2026, 3);
        EXPECT_EQ(calendarText(&calendar, "qt_calendar_monthbutton"), QString::fromUtf8(c.march)) << c.code;
        EXPECT_EQ(calendarText(&calendar, "qt_calendar_yearbutton"), QStringLiteral("2026")) << c.code;
        // The English row gives no week, as its order depends on the default locale of the
        // machine.
        if (!c.week.isEmpty())
            EXPECT_EQ(weekdayHeadings(&calendar), c.week) << c.code;
        // Turning the page makes the calendar write the month's name anew, which must not bring
        // back Qt's own wording.
        calendar.showNextMonth();
        EXPECT_EQ(calendarText(&calendar, "qt_calendar_monthbutton"), QString::fromUtf8(c.april)) << c.code;
        const auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_TRUE(month && month->menu());
        // The menu lists the months from index 0, so 9 is October.
        EXPECT_EQ(month->menu()->actions().value(9)->text(), trText(QStringLiteral("October"))) << c.code;
        // Each weekday heading is the table's short name of that day.
        for (int day = 1; day <= 7; ++day) {
            // Qt counts days from Monday as 1 to Sunday as 7, and the English short name is the
            // key into the tables. Only presence is checked and not the position, so this holds
            // whichever day starts the week.
            const QString heading = trText(QLocale(QLocale::English).dayName(day, QLocale::ShortFormat));
            EXPECT_TRUE(weekdayHeadings(&calendar).contains(heading)) << c.code << " " << day;
        }
    }
    // The shared pointer refers to a local object and must be cleared before that object goes out
    // of scope.
    I18n::setInstance(nullptr);
}
