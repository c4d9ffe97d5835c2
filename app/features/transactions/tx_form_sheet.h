#pragma once

#include "features/transactions/tx_form_controller.h"
#include "ui/choice_chips.h"
#include "ui/dropdown.h"
#include "ui/segmented_tabs.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppButton;
class AppCard;
class AppDatePickerField;
class AppTextField;
class MoneyText;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class StatusBadge;
class Tr;

namespace transactions {

// A rate as its two halves: "2.50% CGST + 2.50% SGST" for 5.
QString gstSplit(double rate);

class DirectionToggle;
class PartyPickerField;
class TotalsBreakdown;

// The item lines of an itemized form, with "Add item", and "Edit item" / "Remove item" per line.
class ItemsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ItemsPanel(std::shared_ptr<TxFormController> model, QWidget* parent = nullptr);

    void refresh();
    AppButton* addButton() const { return add_; }
    // The shown texts of each line: name, detail, amount.
    QList<QStringList> lineTexts() const;
    // The edit and remove buttons of line `index`.
    QWidget* editButton(int index) const;
    QWidget* removeButton(int index) const;
    Tr* emptyText() const { return empty_; }
    Tr* errorText() const { return error_; }

private:
    QCoro::Task<> editLine(std::optional<int> index);

    std::shared_ptr<TxFormController> model_;
    AppButton* add_;
    Tr* empty_;
    AppCard* box_;
    QVBoxLayout* lines_;
    Tr* error_;
    QList<QStringList> texts_;
    QList<QWidget*> edits_;
    QList<QWidget*> removes_;
};

// The form's fields; every control follows the model in place.
class TxFormFields : public QWidget {
    Q_OBJECT
public:
    explicit TxFormFields(std::shared_ptr<TxFormController> model, QWidget* parent = nullptr);

    void refresh();
    // The shown fields' checks (each shows its message); true when all pass.
    bool validateFields();

    SegmentedTabs<TxCategory>* kindTabs() const { return kind_; }
    StatusBadge* kindBadge() const { return kindBadge_; }
    PartyPickerField* partyField() const { return party_; }
    DirectionToggle* direction() const { return direction_; }
    AppTextField* amountField() const { return amount_; }
    ChoiceChips<double>* gstChips() const { return gstChips_; }
    ItemsPanel* itemsPanel() const { return items_; }
    AppTextField* discountField() const { return discount_; }
    TotalsBreakdown* totals() const { return totals_; }
    AppDatePickerField* dateField() const { return date_; }
    AppDropdown<QString>* modeField() const { return mode_; }
    AppTextField* referenceField() const { return reference_; }
    AppTextField* noteField() const { return note_; }
    AppButton* attachButton() const { return attach_; }
    // The file chips' captions: stored attachments, then pending files.
    QStringList attachmentChips() const;
    Tr* saveErrorText() const { return saveError_; }
    // "Change the payment to change these." on a payment's own entry; null otherwise.
    Tr* paymentNote() const { return paymentNote_; }

private:
    void refreshAttachments();

    std::shared_ptr<TxFormController> model_;
    SegmentedTabs<TxCategory>* kind_ = nullptr;
    StatusBadge* kindBadge_ = nullptr;
    PartyPickerField* party_;
    DirectionToggle* direction_;
    AppTextField* amount_;
    QWidget* gstBlock_;
    ChoiceChips<double>* gstChips_;
    ItemsPanel* items_;
    AppTextField* discount_;
    TotalsBreakdown* totals_;
    AppDatePickerField* date_;
    AppDropdown<QString>* mode_;
    QWidget* referenceRow_;
    AppTextField* reference_;
    AppTextField* note_;
    QWidget* chips_;
    AppButton* attach_;
    Tr* saveError_;
    Tr* paymentNote_ = nullptr;
    QStringList chipTexts_;
};

// The confirmation shown after a save.
class SavedPanel : public QWidget {
    Q_OBJECT
public:
    explicit SavedPanel(QWidget* parent = nullptr);

    void show(const TxFormController& model);
    MoneyText* total() const { return total_; }
    Tr* inclGst() const { return inclGst_; }

private:
    MoneyText* total_;
    Tr* inclGst_;
};

// The sheet's body: the saved panel once saved, else the fields.
class TxFormBody : public QWidget {
    Q_OBJECT
public:
    explicit TxFormBody(std::shared_ptr<TxFormController> model, QWidget* parent = nullptr);

    const std::shared_ptr<TxFormController>& model() const { return model_; }
    TxFormFields* fields() const { return fields_; }
    SavedPanel* savedPanel() const { return saved_; }
    bool showsSavedPanel() const;

private:
    void refresh();

    std::shared_ptr<TxFormController> model_;
    QStackedWidget* stack_;
    TxFormFields* fields_;
    SavedPanel* saved_;
};

// The save button's run: a success toast over the sheet while it is open.
QCoro::Task<> saveFromSheet(std::shared_ptr<TxFormController> model, bool editing, QPointer<QWidget> sheet);

}  // namespace transactions
