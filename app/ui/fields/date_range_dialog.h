#pragma once

#include "i18n/ui_text.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QLabel;

// A span of calendar days, both ends included.
struct DateRange {
    QDate start;
    QDate end;

    bool operator==(const DateRange&) const = default;
};

struct DateRangePickerRequest {
    UiText title;  // above the chosen range
    QDate first;  // the earliest day that can be chosen
    QDate last;  // the latest
    std::optional<DateRange> initial;  // none: today to today; brought inside the bounds
};

// Two calendars, start and end, in a centred dialog: the chosen range after "Apply", none after
// "Cancel", Esc or a click outside. The end can never come before the start.
QCoro::Task<std::optional<DateRange>> showDateRangePicker(QWidget* context, DateRangePickerRequest request);

class DateRangePickerPanel : public QWidget {
    Q_OBJECT
public:
    DateRangePickerPanel(const DateRangePickerRequest& request, QWidget* parent = nullptr);

    QCalendarWidget* startCalendar() const { return start_; }
    QCalendarWidget* endCalendar() const { return end_; }
    QWidget* confirmButton() const { return confirm_; }
    QWidget* cancelButton() const { return cancel_; }
    DateRange chosen() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showChosen();

    QCalendarWidget* start_;
    QCalendarWidget* end_;
    QLabel* headline_;
    QWidget* confirm_;
    QWidget* cancel_;
};
