#pragma once

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QLabel;

struct DatePickerRequest {
    QDate initial;  // shown first; brought inside the bounds
    QDate first;
    QDate last;
};

// The calendar in a centred dialog: the chosen date after "OK", none after "Cancel", Esc or a
// click outside.
QCoro::Task<std::optional<QDate>> showDatePicker(QWidget* context, DatePickerRequest request);

class DatePickerPanel : public QWidget {
    Q_OBJECT
public:
    explicit DatePickerPanel(const DatePickerRequest& request, QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return calendar_; }
    QWidget* confirmButton() const { return confirm_; }
    QWidget* cancelButton() const { return cancel_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCalendarWidget* calendar_;
    QLabel* headline_;
    QWidget* confirm_;
    QWidget* cancel_;
};
