/*
 * Asks for a time of day in a dialog and returns the answer through a coroutine. showTimePicker
 * builds the panel, lends its two buttons to the dialog as actions and awaits the result; a button
 * ends the wait by closing the overlay, with a time for OK and without one for Cancel.
 */
#include "ui/fields/time_picker_dialog.h"

#include "i18n/i18n.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/field_style.h"
#include "ui/overlay_route.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_text.h"
#include "ui/ui_guard.h"

#include <QTimeEdit>
#include <QVBoxLayout>

TimePickerPanel::TimePickerPanel(QTime initial, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timePicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // An invalid start time becomes 10:00, and a valid one loses its seconds: 14:35:20 opens as
    // 2:35 PM.
    editor_ = new QTimeEdit(initial.isValid() ? QTime(initial.hour(), initial.minute()) : QTime(10, 0));
    editor_->setObjectName(QStringLiteral("timePickerEditor"));
    // Hours and minutes in the twelve-hour form the rest of the application shows.
    editor_->setDisplayFormat(QStringLiteral("h:mm AP"));
    applyTextStyle(editor_, AppText::bodyLarge());
    column->addWidget(editor_);

    // The buttons go to the dialog instead of this column, so their handlers reach the panel
    // through the guard and not through a captured pointer.
    const UiGuard<TimePickerPanel> self(this);
    cancel_ = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
    cancel_->setObjectName(QStringLiteral("timePickerCancel"));
    cancel_->setOnPressed(self.bind([](TimePickerPanel& panel) { closeOverlay(&panel); }));
    ok_ = new AppButton(u"OK", AppButtonVariant::primary, AppButtonSize::md);
    ok_->setObjectName(QStringLiteral("timePickerOk"));
    ok_->setOnPressed(self.bind([](TimePickerPanel& panel) {
        const QTime chosen = panel.editor_->time();
        closeOverlay(&panel, QTime(chosen.hour(), chosen.minute()));
    }));
}

QCoro::Task<std::optional<QTime>> showTimePicker(QWidget* context, QTime initial)
{
    auto* panel = new TimePickerPanel(initial);
    // The panel has to exist first, since it creates the buttons.
    AppDialogOptions options{.actions = {panel->cancelButton(), panel->okButton()}};
    auto shown = showAppDialog<QTime>(context, panel, UiText(u"Pick a time"), AppSizes::dialog400, std::move(options));
    co_return co_await std::move(shown);
}
