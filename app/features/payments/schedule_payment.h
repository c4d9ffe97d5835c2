#pragma once

#include "features/payments/payments.h"
#include "state/change_intent.h"
#include "state/records.h"
#include "ui/choice_chips.h"
#include "ui/dropdown.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class AppDatePickerField;
class AppTextField;
class DemoStore;
class FormScope;
class FormSheetHandle;
class InlineBanner;
class PartyCard;
class ToggleRow;

namespace payments {

// The body of the schedule sheet: the party, amount, day, method, the reminder and its lead, the
// scheduled record and a note. Its submit makes the reminder, the record or both; a retry after a
// failure reuses what the failed attempt already saved.
class ScheduleBody : public QWidget {
    Q_OBJECT
public:
    ScheduleBody(std::shared_ptr<DemoStore> store, FormSheetHandle* handle, QPointer<QWidget> opener,
                 OpenSectionSlug openSectionSlug, QWidget* parent = nullptr);

    QCoro::Task<> submit();
    void setParty(PartyPtr party);

    PartyPtr party() const { return party_; }
    QDate date() const { return date_; }
    QString mode() const { return mode_; }
    bool remindEnabled() const { return remindEnabled_; }
    QString remindLead() const { return remindLead_; }
    bool keepRecord() const { return keepRecord_; }
    std::optional<QString> errorText() const { return errorText_; }
    // The amount typed, 0 when it reads as none.
    double value() const;
    ReminderPtr savedReminder() const { return savedReminder_; }
    PaymentPtr savedPayment() const { return savedPayment_; }

    // Parts, for tests.
    PartyCard* partyCard() const { return partyCard_; }
    AppTextField* amountField() const { return amount_; }
    AppDatePickerField* dateField() const { return dateField_; }
    ChoiceChips<QString>* methodChips() const { return methods_; }
    ToggleRow* remindToggle() const { return remindToggle_; }
    AppDropdown<QString>* leadField() const { return lead_; }
    ToggleRow* recordToggle() const { return recordToggle_; }
    AppTextField* noteField() const { return note_; }
    InlineBanner* errorBanner() const { return errorBanner_; }
    InlineBanner* infoBanner() const { return infoBanner_; }
    AppButton* payNowButton() const { return payNow_; }
    AppButton* viewRemindersButton() const { return viewReminders_; }

private:
    void refresh();
    void setDate(const QDate& date);
    void payNow();
    void viewReminders();
    // `work`, and when its answer was lost the failure's text in the sheet's banner too: the toast
    // goes in a few seconds, and the user is to check the list before pressing again.
    static QCoro::Task<> sayingLost(UiGuard<ScheduleBody> body, QCoro::Task<> work);
    static QCoro::Task<> submitWork(UiGuard<ScheduleBody> body, std::shared_ptr<DemoStore> store,
                                    QPointer<QWidget> opener);

    std::shared_ptr<DemoStore> store_;
    QPointer<QWidget> opener_;
    OpenSectionSlug openSectionSlug_;
    PartyPtr party_;
    QDate date_;
    QString mode_ = QStringLiteral("UPI");
    bool remindEnabled_ = true;
    QString remindLead_ = QStringLiteral("1 day");
    bool keepRecord_ = true;
    std::optional<QString> errorText_;
    ReminderPtr savedReminder_;
    PaymentPtr savedPayment_;
    // The reminder's create: pressed again after its answer was lost, it goes under the same key.
    std::shared_ptr<ChangeIntent> reminderChange_ = std::make_shared<ChangeIntent>();
    // The scheduled payment's: the same press after a lost answer is the same payment.
    std::shared_ptr<ChangeIntent> paymentChange_ = std::make_shared<ChangeIntent>();

    FormScope* form_;
    PartyCard* partyCard_;
    AppTextField* amount_;
    AppDatePickerField* dateField_;
    ChoiceChips<QString>* methods_;
    ToggleRow* remindToggle_;
    QWidget* leadBox_;
    AppDropdown<QString>* lead_;
    QWidget* recordBox_;
    ToggleRow* recordToggle_;
    AppTextField* note_;
    InlineBanner* errorBanner_;
    InlineBanner* infoBanner_;
    AppButton* payNow_;
    AppButton* viewReminders_;
};

}  // namespace payments
