#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"
#include "ui/overlay_outcome.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/tokens/app_sizes.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What one form sheet's body and footer share: the body installs its submit action, the footer's
// submit button follows `changed` (enabled while an action is installed and none runs, with its
// spinner, and its busy label when one is given, while one runs). Made by showFormSheet and owned by the sheet: it
// lives as long as the sheet and is disposed when the sheet closes, after which it notifies no one.
class FormSheetHandle : public QObject {
    Q_OBJECT
public:
    using SubmitAction = std::function<QCoro::Task<>()>;

    explicit FormSheetHandle(QObject* parent = nullptr);

    // Installs the body's action. The first one is announced once, after the current event has
    // been handled (the footer may be built after the body); a later one replaces it silently.
    void setOnSubmit(SubmitAction action);
    bool hasOnSubmit() const { return static_cast<bool>(onSubmit_); }
    bool isBusy() const { return busy_; }
    bool isDisposed() const { return disposed_; }

    // Runs the action once: nothing while one runs or none is installed. A failure clears busy
    // and passes on to the caller; an action that closed the sheet ends without notifying.
    QCoro::Task<> submit();
    // The sheet closed: no more notifications.
    void dispose();

signals:
    void changed();

private:
    void notify();

    SubmitAction onSubmit_;
    bool busy_ = false;
    bool disposed_ = false;
};

// The title, subtitle and labels are texts, translated where they are shown.
struct FormSheetOptions {
    UiText title;
    UiText subtitle{};
    UiText submitLabel;
    std::optional<AppIcon> submitIcon{};
    double width = AppSizes::sheet560;
    // The submit button's label while the action runs; none keeps the label.
    std::optional<UiText> busyLabel{};
};

// Builds the form's body inside `sheet` (closeOverlay(sheet, value) closes it with a value).
using FormSheetBuilder = std::function<QWidget*(QWidget* sheet, FormSheetHandle* handle)>;

// A form in the side sheet with a fixed footer: "Cancel" (closes with no value) and the submit
// button, which runs the action the body installed. Completes with the value the body closed the
// sheet with, none when it was dismissed. The body runs its save through runUiAction (so a failure
// is an error toast and the form keeps what was typed) and closes the sheet when it succeeds:
//
//   FormSheetOptions options{.title = u"Record payment", .submitLabel = u"Save payment",
//                            .submitIcon = AppIcon("check"), .width = AppSizes::sheet560};
//   auto saved = co_await showFormSheet<QString>(
//       this,
//       [store](QWidget* sheet, FormSheetHandle* handle) {
//           auto* form = new PaymentFormBody(store, sheet);   // closes `sheet` with the id once saved
//           handle->setOnSubmit([form = QPointer(form)]() -> QCoro::Task<> {
//               if (form)
//                   co_await form->save();                     // runs through runUiAction
//           });
//           return form;
//       },
//       std::move(options));
//
// The options are a named value: g++ 12 destroys a braced aggregate temporary inside a co_await
// expression twice.
//
// The footer's buttons are named "formSheetCancel" and "formSheetSubmit".
struct OpenedFormSheet {
    std::shared_ptr<OverlayOutcome> outcome;  // null when `context` is in no window
    QPointer<FormSheetHandle> handle;
};
OpenedFormSheet openFormSheet(QWidget* context, FormSheetBuilder builder, FormSheetOptions options);

template <typename T>
QCoro::Task<std::optional<T>> showFormSheet(QWidget* context, FormSheetBuilder builder, FormSheetOptions options)
{
    OpenedFormSheet opened = openFormSheet(context, std::move(builder), std::move(options));
    if (!opened.outcome)
        co_return std::nullopt;
    const std::any value = co_await waitFor(opened.outcome);
    // Closed (the sheet still slides out): whatever still runs must not touch the footer.
    if (opened.handle)
        opened.handle->dispose();
    co_return overlayValue<T>(value);
}
