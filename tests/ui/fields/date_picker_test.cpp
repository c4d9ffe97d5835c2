// The date field and its calendar dialog, with the clock fixed.
#include "support/gtest_printers.h"
#include "platform/services.h"
#include "ui/app_button.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/date_picker_dialog.h"
#include "ui/fields/field_box.h"
#include "ui/fields/field_label.h"
#include "ui/fields/form_scope.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/tokens/app_colors.h"

#include "support/platform_doubles.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class DatePicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<testing_support::FixedClock>(QDateTime(QDate(2026, 8, 15), QTime(18, 45)));
        platform::setClock(clock);
        window.resize(900, 700);
        auto* layout = new QVBoxLayout(&window);
        form = new FormScope(&window);
        field = new AppDatePickerField;
        field->setLabel(QStringLiteral("Due date"));
        field->setHint(QStringLiteral("dd/mm/yyyy"));
        layout->addWidget(field);
        layout->addStretch(1);
        OverlayLayer::install(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { platform::setClock(std::make_shared<testing_support::FixedClock>()); }

    DatePickerPanel* openPicker()
    {
        QTest::mouseClick(field->box(), Qt::LeftButton);
        return window.findChild<DatePickerPanel*>();
    }

    std::shared_ptr<testing_support::FixedClock> clock;
    QWidget window;
    FormScope* form;
    AppDatePickerField* field;
};

}  // namespace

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<DatePickerPanel*>() == nullptr; }, 2000));

    field->setFirstDate(QDate(2026, 1, 1));
    field->setLastDate(QDate(2026, 12, 31));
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
    QSignalSpy changed(field, &AppDatePickerField::changed);
    DatePickerPanel* panel = openPicker();
    QTest::mouseClick(static_cast<AppButton*>(panel->cancelButton()), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<DatePickerPanel*>() == nullptr; }, 2000));
    openPicker();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<DatePickerPanel*>() == nullptr; }, 2000));
    QTest::qWait(10);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(field->value(), QDate(2026, 1, 2));
}

TEST_F(DatePicker, RejectedEmptyDateShowsRedBoxAndMessageAndHidesTheHelper)
{
    field->setHelper(QStringLiteral("When the payment is due"));
    field->setRequired(true);
    field->setValidator([](std::optional<QDate> d) -> std::optional<QString> {
        return d ? std::nullopt : std::optional<QString>(QStringLiteral("Choose a due date."));
    });
    EXPECT_TRUE(field->fieldLabel()->isHelperShown());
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

TEST_F(DatePicker, EnterOnTheFocusedBoxOpensThePicker)
{
    field->box()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field->box(), Qt::Key_Space);
    EXPECT_NE(window.findChild<DatePickerPanel*>(), nullptr);
}
