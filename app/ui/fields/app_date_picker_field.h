#pragma once

#include "i18n/ui_text.h"
#include "ui/fields/form_scope.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

class FieldBox;
class FieldLabel;
class QLabel;

// A labelled date field that opens the calendar and takes part in its form's validation.
// Dates have no time of day. Without bounds the calendar offers 1 January ten years before to
// 1 January ten years after the current year, by the platform clock, and starts at the value
// or at today.
class AppDatePickerField : public FormField {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<UiText>(std::optional<QDate>)>;

    explicit AppDatePickerField(QWidget* parent = nullptr);

    std::optional<QDate> value() const { return value_; }
    // A different value starts the field afresh (its message is cleared).
    void setValue(std::optional<QDate> value);

    // The caption and the text shown while no date is set: texts or data by type.
    void setLabel(const UiText& label);
    void setHint(const UiText& hint);
    void setHelper(const UiText& helper);
    void setRequired(bool required);
    void setValidator(Validator validator);
    void setFirstDate(std::optional<QDate> date);
    void setLastDate(std::optional<QDate> date);

    // The bounds the calendar offers now.
    QDate firstOffered() const;
    QDate lastOffered() const;

    std::optional<UiText> validate() override;
    std::optional<UiText> error() const override { return error_; }

    FieldBox* box() const { return box_; }
    FieldLabel* fieldLabel() const { return label_; }
    QLabel* valueLabel() const { return text_; }
    QLabel* errorLabel() const;

signals:
    // A date was picked (the field shows it already).
    void changed(const QDate& date);

private:
    QCoro::Task<> pick();
    void refresh();
    void showError(std::optional<UiText> error);

    FieldLabel* label_;
    FieldBox* box_;
    QLabel* text_;
    std::optional<QDate> value_;
    UiText hint_;
    Validator validator_;
    std::optional<QDate> firstDate_;
    std::optional<QDate> lastDate_;
    std::optional<UiText> error_;
    bool picking_ = false;
};
