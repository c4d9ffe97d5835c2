#pragma once

#include <QCoroTask>
#include <QTime>
#include <QWidget>

#include <optional>

class AppButton;
class QTimeEdit;

// A time of day in a small centred dialog: hours and minutes with AM or PM, "Cancel" and "OK".
// The chosen time after "OK" (seconds 0), none after "Cancel", Esc or a click outside.
QCoro::Task<std::optional<QTime>> showTimePicker(QWidget* context, QTime initial);

// The dialog's body (for tests).
class TimePickerPanel : public QWidget {
    Q_OBJECT
public:
    explicit TimePickerPanel(QTime initial, QWidget* parent = nullptr);

    QTimeEdit* editor() const { return editor_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* okButton() const { return ok_; }

private:
    QTimeEdit* editor_;
    AppButton* cancel_;
    AppButton* ok_;
};
