#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppTextField;
class DemoStore;
class FormScope;
template <typename T>
class AppDropdown;

namespace defaulters {

class SeverityPicker;

// Days overdue on the edit sheet: a whole number of 0 or more; empty is refused, and there is no
// upper limit.
std::optional<UiText> editDaysValid(const QString& text);

// The body of the edit sheet over the store's record: amount, days, severity, status and notes.
class EditDefaulterBody : public QWidget {
    Q_OBJECT
public:
    EditDefaulterBody(std::shared_ptr<DemoStore> store, DefaulterPtr report, QWidget* parent = nullptr);

    // Validates, then saves; false when a field is invalid. A refused save puts the record's five
    // values back and passes the failure on; the fields keep what the user typed.
    QCoro::Task<bool> save();

    AppTextField* amountField() const { return amount_; }
    AppTextField* daysField() const { return days_; }
    AppTextField* notesField() const { return notes_; }
    SeverityPicker* severityPicker() const { return severity_; }
    AppDropdown<QString>* statusField() const { return status_; }
    QString chosenSeverity() const { return chosenSeverity_; }
    QString chosenStatus() const { return chosenStatus_; }
    void chooseStatus(const QString& status);

private:
    std::shared_ptr<DemoStore> store_;
    DefaulterPtr report_;
    FormScope* form_;
    AppTextField* amount_;
    AppTextField* days_;
    SeverityPicker* severity_;
    AppDropdown<QString>* status_;
    AppTextField* notes_;
    QString chosenSeverity_;
    QString chosenStatus_;
};

}  // namespace defaulters
