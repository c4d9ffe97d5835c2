#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <coroutine>

namespace platform {

// The state of one wait for a signal: the context of its connections, so that a call queued for
// a wait that has ended goes with it instead of reaching freed memory.
class SignalWaitState final : public QObject {
public:
    explicit SignalWaitState(std::chrono::milliseconds limit);
    ~SignalWaitState() override;
    void end(bool came);

    std::coroutine_handle<> waiting;
    bool ended = false;
    bool came = false;

private:
    int m_timer = 0;
    void timerEvent(QTimerEvent* event) override;
};

// Awaits one emission of a signal, or the time limit; resumes the waiting coroutine exactly once.
// (qCoro(sender, signal, limit) may resume it a second time, from freed memory, when the signal
// is emitted in the event loop turn that also ends the limit.)
class SignalWait {
public:
    template <typename Sender, typename Signal>
    SignalWait(Sender* sender, Signal signal, std::chrono::milliseconds limit) : m_state(new SignalWaitState(limit))
    {
        SignalWaitState* state = m_state;
        if (!sender)
            state->end(false);
        else
            QObject::connect(
                sender, signal, state, [state] { state->end(true); }, Qt::QueuedConnection);
    }
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;
    ~SignalWait();

    struct Awaiter {
        SignalWaitState* state;
        bool await_ready() const noexcept { return state->ended; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { state->waiting = waiting; }
        // True when the signal came in time.
        bool await_resume() const noexcept { return state->came; }
    };
    Awaiter ended() const { return Awaiter{m_state}; }

private:
    SignalWaitState* m_state;
};

// True when `sender` emitted `signal` within `limit`.
template <typename Sender, typename Signal>
QCoro::Task<bool> signalWithin(Sender* sender, Signal signal, std::chrono::milliseconds limit)
{
    SignalWait wait(sender, signal, limit);
    co_return co_await wait.ended();
}

}  // namespace platform
