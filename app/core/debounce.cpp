/*
 * Delays an action until its starts have stopped for a while. Each start() takes a new ticket, and
 * the wait, by timer or by a replacement starter, ends in expire(), which runs the action only for
 * the current ticket.
 */
#include "core/debounce.h"

namespace {

DebounceStarter& starter()
{
    static DebounceStarter held;
    return held;
}

}  // namespace

void setDebounceStarter(DebounceStarter replacement)
{
    starter() = std::move(replacement);
}

Debounce::Debounce(std::chrono::milliseconds delay, std::function<void()> action)
    : delay_(delay), state_(std::make_shared<State>())
{
    state_->action = std::move(action);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { expire(state_, state_->ticket); });
}

void Debounce::start()
{
    const quint64 ticket = ++state_->ticket;
    state_->pending = true;
    if (starter()) {
        timer_.stop();
        // Held weakly, so a wait still lying with the starter does not keep a destroyed debounce's
        // state alive.
        starter()(delay_, [state = std::weak_ptr<State>(state_), ticket] { expire(state, ticket); });
    } else {
        timer_.start(delay_);
    }
}

void Debounce::stop()
{
    ++state_->ticket;
    state_->pending = false;
    timer_.stop();
}

void Debounce::expire(const std::weak_ptr<State>& state, quint64 ticket)
{
    // The strong reference keeps the action alive while it runs, even if it destroys its debounce.
    const std::shared_ptr<State> live = state.lock();
    if (!live || !live->pending || live->ticket != ticket)
        return;
    live->pending = false;
    // The action may start the wait again.
    live->action();
}
