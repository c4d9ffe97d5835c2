#pragma once

#include <any>
#include <coroutine>
#include <memory>

// What an overlay was closed with. The overlay and the task that awaits it share it, so either
// may disappear first: a closed sheet whose caller is gone completes into nobody, and a caller
// whose sheet is destroyed with its window still resumes (with no value).
class OverlayOutcome {
public:
    bool isDone() const { return done_; }
    const std::any& value() const { return value_; }

    // The first completion wins. The awaiting coroutine resumes from the event loop, never from
    // inside the handler or destructor that closed the overlay.
    void complete(std::any value);

    struct Awaiter {
        std::shared_ptr<OverlayOutcome> outcome;
        bool await_ready() const noexcept { return outcome->done_; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { outcome->waiter_ = waiter; }
        std::any await_resume() const { return outcome->value_; }
    };

private:
    bool done_ = false;
    std::any value_;
    std::coroutine_handle<> waiter_;
};

// co_await waitFor(outcome) gives the std::any the overlay was closed with (empty: no value).
inline OverlayOutcome::Awaiter waitFor(std::shared_ptr<OverlayOutcome> outcome)
{
    return OverlayOutcome::Awaiter{std::move(outcome)};
}
