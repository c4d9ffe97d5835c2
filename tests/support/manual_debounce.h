#pragma once

#include "core/debounce.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace testing_support {

// A hand-moved clock for every debounce's waits while it lives: a wait ends `delay` after the
// moment it started, and advance() moves the clock and runs the ends that fell due, earliest
// first. A test says how far time goes instead of waiting for it.
class ManualDebounceClock {
public:
    ManualDebounceClock()
    {
        setDebounceStarter([this](std::chrono::milliseconds delay, std::function<void()> expire) {
            waits_.push_back({now_ + delay, std::move(expire)});
        });
    }
    ~ManualDebounceClock() { setDebounceStarter({}); }
    ManualDebounceClock(const ManualDebounceClock&) = delete;
    ManualDebounceClock& operator=(const ManualDebounceClock&) = delete;

    void advance(std::chrono::milliseconds by)
    {
        now_ += by;
        for (;;) {
            auto due = std::min_element(waits_.begin(), waits_.end(),
                                        [](const Wait& a, const Wait& b) { return a.end < b.end; });
            if (due == waits_.end() || due->end > now_)
                return;
            auto expire = std::move(due->expire);
            waits_.erase(due);
            expire();  // may start a new wait
        }
    }

    // Waits started and not yet run out (including ones started over since, whose end does nothing).
    int waiting() const { return int(waits_.size()); }

private:
    struct Wait {
        std::chrono::milliseconds end;
        std::function<void()> expire;
    };
    std::chrono::milliseconds now_{0};
    std::vector<Wait> waits_;
};

}  // namespace testing_support
