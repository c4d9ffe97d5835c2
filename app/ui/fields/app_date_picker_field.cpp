/*
 * Shows a chosen date, or a hint, in a box that can be tapped to change it through a calendar
 * dialog. A tap starts the pick coroutine, which is suspended until the dialog ends. A picked date
 * goes through setValue, which clears the error and redraws, before listeners and the form hear of
 * it. A value set from code takes the same path without that announcement.
 */
#include "ui/fields/app_date_picker_field.h"

#include "platform/services.h"
#include "ui/accessibility.h"
#include "ui/fields/date_picker_dialog.h"
#include "ui/fields/field_box.h"
#include "ui/fields/field_label.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/kit_tr.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

AppDatePickerField::AppDatePickerField(QWidget* parent)
    : FormField(parent), label_(new FieldLabel(this)), box_(new FieldBox), text_(new QLabel)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(label_);

    box_->row()->addWidget(new Glyph(AppIcon("calendar_today"), 15, AppColors::faint));
    box_->row()->addSpacing(9);
    text_->setTextFormat(Qt::PlainText);
    box_->row()->addWidget(text_, 1);
    label_->setChild(box_);

    connect(box_, &FieldBox::tapped, this, [this] {
        // A tap while the dialog is open would start a second one, so taps are ignored until
        // pick() resets picking_.
        if (!picking_)
            QCoro::connect(pick(), this, [] {});
    });
    refresh();
    kit::onLanguageChanged(this, [this] { refresh(); });
}

void AppDatePickerField::setValue(std::optional<QDate> value)
{
    // Setting the value it already has leaves a shown error in place.
    if (value == value_)
        return;
    value_ = value;
    showError(std::nullopt);
    refresh();
}

void AppDatePickerField::setLabel(const UiText& label)
{
    label_->setLabel(label);
}
void AppDatePickerField::setHelper(const UiText& helper)
{
    label_->setHelper(helper);
}
void AppDatePickerField::setRequired(bool required)
{
    label_->setRequired(required);
}
void AppDatePickerField::setValidator(Validator validator)
{
    validator_ = std::move(validator);
}
void AppDatePickerField::setFirstDate(std::optional<QDate> date)
{
    firstDate_ = date;
}
void AppDatePickerField::setLastDate(std::optional<QDate> date)
{
    lastDate_ = date;
}

void AppDatePickerField::setHint(const UiText& hint)
{
    hint_ = hint;
    refresh();
}

QLabel* AppDatePickerField::errorLabel() const
{
    return label_->errorLabel();
}

QDate AppDatePickerField::firstOffered() const
{
    // Worked out on each call, so the default follows the clock into a new year. On 15 March 2024
    // it gives 1 January 2014.
    return firstDate_.value_or(QDate(platform::clock().today().year() - 10, 1, 1));
}

QDate AppDatePickerField::lastOffered() const
{
    // On 15 March 2024 this gives 1 January 2034, so the rest of 2034 is not offered.
    return lastDate_.value_or(QDate(platform::clock().today().year() + 10, 1, 1));
}

QCoro::Task<> AppDatePickerField::pick()
{
    // The field may be destroyed while the dialog is open. After the co_await no member may be
    // touched until this pointer has been checked.
    QPointer<AppDatePickerField> self(this);
    picking_ = true;
    const QDate today = platform::clock().today();
    const DatePickerRequest request{value_.value_or(today), firstOffered(), lastOffered()};
    const std::optional<QDate> picked = co_await showDatePicker(this, request);
    if (!self)
        co_return;
    // Reset before the test for a picked date, so that a dismissed dialog also lets the box be
    // tapped again.
    picking_ = false;
    if (!picked)
        co_return;
    setValue(*picked);
    // Emitted after setValue, so a listener that reads value() gets the new date. Picking the date
    // already set is announced too, although setValue then returns early.
    emit changed(*picked);
    notifyUserChange();
}

std::optional<UiText> AppDatePickerField::validate()
{
    std::optional<UiText> error = validator_ ? validator_(value_) : std::nullopt;
    showError(error);
    return error;
}

void AppDatePickerField::showError(std::optional<UiText> error)
{
    error_ = std::move(error);
    label_->setError(error_);
    box_->setError(error_.has_value());
    // The helper gives way to the error message and comes back when the error is cleared.
    label_->setHelperHidden(error_.has_value());
}

void AppDatePickerField::refresh()
{
    const TextStyle style = AppText::body().withSize(FieldMetrics::entryTextSize);
    if (value_) {
        text_->setText(formatDate(*value_));
        applyTextStyle(text_, style.withColor(AppColors::ink));
    } else {
        text_->setText(hint_.shown());
        applyTextStyle(text_, style.withColor(AppColors::faint));
    }
    accessibility::choiceChanged(box_);
}
