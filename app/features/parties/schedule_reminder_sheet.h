#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppDatePickerField;
class AppTextField;
class ChangeIntent;
class DemoStore;
class FormScope;

namespace parties {

// The amount the schedule sheet proposes: the balance's absolute value in whole rupees, a half
// rounded up, without decimals (an advance of 1234.6 proposes "1235").
QString proposedReminderAmount(double balance);

// The body of the schedule reminder sheet: when to remind, how much, and a note.
class ScheduleReminderBody : public QWidget {
    Q_OBJECT
public:
    ScheduleReminderBody(std::shared_ptr<DemoStore> store, PartyPtr party, QWidget* parent = nullptr);

    // Validates and saves the reminder; true once the store has it, false when a field is invalid.
    // A refusal of the store or the service passes on.
    QCoro::Task<bool> submit();

    AppDatePickerField* dateField() const { return date_; }
    AppTextField* amountField() const { return amount_; }
    AppTextField* noteField() const { return note_; }

private:
    std::shared_ptr<DemoStore> store_;
    PartyPtr party_;
    FormScope* form_;
    AppDatePickerField* date_;
    AppTextField* amount_;
    AppTextField* note_;
    // One press's reminder: pressed again after a lost answer, it is the same reminder.
    std::shared_ptr<ChangeIntent> change_;
};

}  // namespace parties
