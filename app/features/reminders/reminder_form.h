#pragma once

#include "i18n/ui_text.h"
#include "state/change_intent.h"
#include "state/records.h"
#include "state/reminder_meta.h"
#include "state/reminder_service.h"
#include "ui/choice_chips.h"
#include "ui/dropdown.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QDate>
#include <QTime>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class AppDatePickerField;
class AppTextField;
class DemoStore;
class FieldBox;
class FormScope;
class FormSheetHandle;
class InlineBanner;
class PartyCard;
class QLabel;
class ToggleRow;
class Tr;

namespace reminders {

// The most a reminder's internal note may hold.
inline constexpr int kNoteLimit = 1000;

// The amount typed in the form: the trimmed text as a decimal, 0 when empty or not a number.
double typedAmount(const QString& text);
// Its message, none when valid: empty, or a number of 0 or more with at most two decimals and
// within the largest amount.
std::optional<UiText> amountError(const QString& text);
// The title a party pick fills in for a new reminder.
QString titleFor(ReminderType type, const QString& partyName);

// The body of the reminder form: the party, type, channel, title, message, day and time, amount,
// internal note and repetition. Its submit creates the reminder or saves the edited one.
class ReminderFormBody : public QWidget {
    Q_OBJECT
public:
    ReminderFormBody(std::shared_ptr<DemoStore> store, FormSheetHandle* handle, ReminderPtr existing,
                     QWidget* parent = nullptr);

    QCoro::Task<> save();
    void setParty(PartyPtr party);
    void setTime(QTime time);
    // A type chosen; the title stays as it is.
    void setType(ReminderType type);
    void insertDefaultMessage();

    // What the form would save now (validation aside).
    ReminderFields fields() const;

    PartyPtr party() const { return party_; }
    ReminderType type() const { return type_; }
    ReminderChannel channel() const { return channel_; }
    QDate date() const { return date_; }
    QTime time() const { return time_; }
    bool recurring() const { return recurring_; }
    QString interval() const { return interval_; }
    bool partyMissing() const { return partyMissing_; }

    // Parts, for tests.
    PartyCard* partyCard() const { return partyCard_; }
    Tr* partyError() const { return partyError_; }
    // Shown after a save whose answer was lost, with that failure's text, until the next press.
    InlineBanner* lostBanner() const { return lostBanner_; }
    AppDropdown<ReminderType>* typeField() const { return typeField_; }
    AppDropdown<ReminderChannel>* channelField() const { return channelField_; }
    AppTextField* titleField() const { return title_; }
    AppTextField* messageField() const { return message_; }
    AppButton* insertDefaultButton() const { return insertDefault_; }
    AppDatePickerField* dateField() const { return dateField_; }
    FieldBox* timeBox() const { return timeBox_; }
    QLabel* timeLabel() const { return timeText_; }
    AppTextField* amountField() const { return amount_; }
    AppTextField* noteField() const { return note_; }
    ToggleRow* repeatToggle() const { return repeat_; }
    ChoiceChips<QString>* frequencyChips() const { return frequency_; }

private:
    void refresh();
    static QCoro::Task<> pickParty(UiGuard<ReminderFormBody> body, std::shared_ptr<DemoStore> store);
    static QCoro::Task<> pickTime(UiGuard<ReminderFormBody> body);
    static QCoro::Task<> saveWork(UiGuard<ReminderFormBody> body, std::shared_ptr<DemoStore> store,
                                  ReminderPtr existing, ReminderFields fields, std::shared_ptr<ChangeIntent> intent);

    std::shared_ptr<DemoStore> store_;
    ReminderPtr existing_;
    // The new reminder's create: pressed again after its answer was lost, it goes under the same key.
    std::shared_ptr<ChangeIntent> createChange_ = std::make_shared<ChangeIntent>();
    PartyPtr party_;
    ReminderType type_ = ReminderType::payment;
    ReminderChannel channel_ = ReminderChannel::whatsapp;
    QDate date_;
    QTime time_;
    bool recurring_ = false;
    QString interval_ = QStringLiteral("monthly");
    bool partyMissing_ = false;
    bool titleEdited_ = false;
    std::optional<QString> lostText_;

    FormScope* form_;
    PartyCard* partyCard_;
    Tr* partyError_;
    AppDropdown<ReminderType>* typeField_;
    AppDropdown<ReminderChannel>* channelField_;
    AppTextField* title_;
    AppTextField* message_;
    AppButton* insertDefault_;
    AppDatePickerField* dateField_;
    FieldBox* timeBox_;
    QLabel* timeText_;
    AppTextField* amount_;
    AppTextField* note_;
    ToggleRow* repeat_;
    QWidget* frequencyBox_;
    ChoiceChips<QString>* frequency_;
    InlineBanner* lostBanner_;
};

}  // namespace reminders
