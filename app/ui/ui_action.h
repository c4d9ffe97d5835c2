#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class AppButton;
class InlineNotice;
class QWidget;

// How runUiAction reports and keys one action. Every field may stay as it is.
struct UiActionOptions {
    // Independent actions of one screen name themselves (the code step's "verify" and "resend"):
    // one run per screen and key at a time. Empty: one action per screen.
    QString key;
    // False: every start runs, also while another runs (a form whose store refuses a second
    // change and says so).
    bool exclusive = true;
    // Shows its loading state while the work runs.
    QPointer<AppButton> button;
    // The failure's message goes here instead of an error toast: the notice shows while it holds
    // a failure and is hidden (and emptied) at every start.
    QPointer<InlineNotice> notice;
    // The failure goes here instead (toast and notice stay quiet): for a screen that tells some
    // failures apart, as the code step turns a refused account into the blocked step.
    std::function<void(const std::exception& failure)> onFailure;
    // After the work succeeded.
    std::function<void()> onSuccess;
};

// Runs one user action of `screen` (the screen, sheet or dialog the press happened on):
//
//   save_->setOnPressed([this] {
//       runUiAction(this, [store = store_, party = draft()] { return store->saveParty(party); },
//                   {.button = save_, .onSuccess = [this] { closeOverlay(this); }});
//   });
//
// - A start while an action of the same screen and key runs is ignored (returns at once).
// - A failure shows as an error toast over the screen, or in `notice`, or goes to `onFailure`;
//   it never reaches the caller. A failure that is not an exception of this code base reads
//   "Something went wrong.".
// - `onSuccess`, `onFailure`, the notice, the toast and the button are touched only while the
//   screen still exists: a screen closed mid-request sees nothing of its result.
// - The work is called once, right away; a lambda coroutine keeps its captures in the lambda,
//   which lives until the work ends. Capture values and shared pointers, not `this`: when the
//   work itself touches the screen after a co_await, it checks a UiGuard (ui/ui_guard.h) first.
//
// The returned task may be dropped: the action runs to its end either way.
QCoro::Task<> runUiAction(QWidget* screen, std::function<QCoro::Task<>()> work, UiActionOptions options = {});

// Whether an action of `screen` with `key` is running.
bool uiActionRunning(const QWidget* screen, const QString& key = {});
