#pragma once

#include <chrono>
#include <functional>

// What starts a toast's lifetime: it runs `expire` once `lifetime` has passed. Tests hold the
// expiries and run them by hand; an empty starter restores the real single-shot timer.
using ToastLifetimeStarter = std::function<void(std::chrono::milliseconds lifetime, std::function<void()> expire)>;
void setToastLifetimeStarter(ToastLifetimeStarter starter);
