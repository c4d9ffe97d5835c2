#include "platform/signal_wait.h"

#include <QTimerEvent>

#include <utility>

namespace platform {

SignalWaitState::SignalWaitState(std::chrono::milliseconds limit) : m_timer(startTimer(limit, Qt::PreciseTimer)) {}

SignalWaitState::~SignalWaitState() = default;

void SignalWaitState::end(bool cameInTime)
{
    if (ended)
        return;
    ended = true;
    came = cameInTime;
    killTimer(m_timer);
    // Last: the waiting coroutine may end the wait, and with it the awaiter, before it returns.
    if (const auto resumed = std::exchange(waiting, {}))
        resumed.resume();
}

void SignalWaitState::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer)
        end(false);
}

SignalWait::~SignalWait()
{
    // The state may be inside one of its own calls now (the one that resumed the wait): it goes
    // later, and a call still queued for it finds the wait ended.
    m_state->ended = true;
    m_state->deleteLater();
}

}  // namespace platform
