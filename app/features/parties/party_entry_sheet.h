#pragma once

#include "i18n/ui_text.h"
#include "state/change_intent.h"
#include "state/records.h"
#include "ui/segmented_tabs.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppDatePickerField;
class AppTextField;
class DemoStore;
class FormScope;
class MoneyText;
class Tr;

namespace parties {

// The quick entry's amount as typed: only the digits and "." get through ("1,000" -> "1000").
QString entryAmountInput(const QString& text);
// "Enter an amount above zero" unless the trimmed text is a finite number above zero.
std::optional<UiText> entryAmountError(const QString& text);
// The last day the quick entry's calendar offers: 365 calendar days after `opened`.
QDate lastEntryDay(const QDateTime& opened);

// The quick entry's body: direction, amount, date and remark of one simple entry of `party`.
class EntryBody : public QWidget {
    Q_OBJECT
public:
    EntryBody(std::shared_ptr<DemoStore> store, PartyPtr party, bool increases, QWidget* parent = nullptr);

    // Validates and saves; false when the form did not validate. A failure of the store or the
    // service passes on to the caller.
    QCoro::Task<bool> submit();

    bool increases() const { return increases_; }
    const QDateTime& date() const { return date_; }
    SegmentedTabs<bool>* typeField() const { return type_; }
    Tr* explanation() const { return explanation_; }
    AppTextField* amountField() const { return amount_; }
    AppDatePickerField* dateField() const { return dateField_; }
    AppTextField* remarkField() const { return remark_; }
    MoneyText* balanceText() const { return balance_; }

private:
    void setIncreases(bool increases);

    std::shared_ptr<DemoStore> store_;
    PartyPtr party_;
    bool increases_;
    QDateTime date_;
    FormScope* form_;
    SegmentedTabs<bool>* type_;
    Tr* explanation_;
    AppTextField* amount_;
    AppDatePickerField* dateField_;
    AppTextField* remark_;
    MoneyText* balance_;
    // This sheet's entry: a press after a lost answer sends the same one again.
    std::shared_ptr<ChangeIntent> change_ = std::make_shared<ChangeIntent>();
};

}  // namespace parties
