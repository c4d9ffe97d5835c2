#pragma once

#include <QPointer>

#include <utility>

// The screen a piece of asynchronous UI code works for, which may be gone when that code runs:
// a coroutine outlives the call that started it, a callback the widget that set it.
//
// After every co_await, check the guard before touching the screen:
//
//   QCoro::Task<> ReminderForm::pickDate(UiGuard<ReminderForm> form, DatePickerRequest request)
//   {
//       const std::optional<QDate> picked = co_await showDatePicker(form.get(), request);
//       if (!form || !picked)
//           co_return;  // closed meanwhile, or nothing picked
//       form->setChosenDate(QDateTime(*picked, QTime(0, 0)));
//   }
//
// A callback that does nothing once the screen is gone:
//
//   cancel_->setOnPressed(UiGuard(this).bind([](ReminderForm& form) { closeOverlay(&form); }));
template <typename Screen>
class UiGuard {
public:
    UiGuard(Screen* screen = nullptr) : screen_(screen) {}

    // The screen while it exists, else null.
    Screen* get() const { return screen_.data(); }
    Screen* operator->() const { return get(); }
    explicit operator bool() const { return !screen_.isNull(); }

    // `action(screen, args...)` while the screen exists; nothing after.
    template <typename Action>
    auto bind(Action action) const
    {
        return [screen = screen_, action = std::move(action)](auto&&... args) {
            if (screen)
                action(*screen, std::forward<decltype(args)>(args)...);
        };
    }

private:
    QPointer<Screen> screen_;
};
