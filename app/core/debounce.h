#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

// Runs an action once `delay` after the last start(): a start() while it waits starts the wait
// over. The wait is a single-shot timer unless a test has put a starter in its place.
class Debounce {
public:
    Debounce(std::chrono::milliseconds delay, std::function<void()> action);
    Debounce(const Debounce&) = delete;
    Debounce& operator=(const Debounce&) = delete;

    void start();
    void stop();
    bool pending() const { return state_->pending; }
    std::chrono::milliseconds delay() const { return delay_; }
    // Applies from the next start().
    void setDelay(std::chrono::milliseconds delay) { delay_ = delay; }

private:
    struct State {
        std::function<void()> action;
        bool pending = false;
        quint64 ticket = 0;  // raised by every start() and stop(): an older wait's end does nothing
    };
    static void expire(const std::weak_ptr<State>& state, quint64 ticket);

    std::chrono::milliseconds delay_;
    std::shared_ptr<State> state_;
    QTimer timer_;
};

// What starts a debounce's wait in place of the timer: it runs `expire` when the test chooses.
// The end of a wait started over, stopped or whose debounce is gone since does nothing. An empty
// starter puts the timer back. Tests only.
using DebounceStarter = std::function<void(std::chrono::milliseconds delay, std::function<void()> expire)>;
void setDebounceStarter(DebounceStarter starter);
