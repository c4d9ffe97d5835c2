/*
 * Keeps the same asks in two views: one queue over the numbers together and one queue of times per
 * number. Both take new asks at the back and lose old ones at the front, so they stay in step, and
 * each query prunes before it reads.
 */
#include "unknown_numbers.h"

namespace svc {

UnknownNumbers::UnknownNumbers(std::int64_t windowSeconds, std::size_t maxRows)
    : windowSeconds_(windowSeconds), maxRows_(maxRows)
{}

void UnknownNumbers::dropOldest()
{
    auto it = byNumber_.find(rows_.front().second);
    // An emptied queue is erased, so lastAsk() may call back() on whatever it finds.
    if (it != byNumber_.end()) {
        it->second.pop_front();
        if (it->second.empty()) {
            byNumber_.erase(it);
        }
    }
    rows_.pop_front();
}

void UnknownNumbers::prune(std::int64_t now)
{
    // With a window of 3600 and `now` at 10000, a time of 6400 stays and 6399 goes.
    while (!rows_.empty() && (rows_.front().first < now - windowSeconds_ || rows_.size() > maxRows_)) {
        dropOldest();
    }
}

std::int64_t UnknownNumbers::asksSince(const std::string& phone, std::int64_t since, std::int64_t now)
{
    prune(now);
    auto it = byNumber_.find(phone);
    if (it == byNumber_.end()) {
        return 0;
    }
    std::int64_t count = 0;
    for (std::int64_t at : it->second) {
        count += at >= since ? 1 : 0;
    }
    return count;
}

std::optional<std::int64_t> UnknownNumbers::lastAsk(const std::string& phone, std::int64_t now)
{
    prune(now);
    auto it = byNumber_.find(phone);
    if (it == byNumber_.end()) {
        return std::nullopt;
    }
    return it->second.back();
}

void UnknownNumbers::ask(const std::string& phone, std::int64_t now)
{
    rows_.emplace_back(now, phone);
    byNumber_[phone].push_back(now);
    prune(now);
}

}  // namespace svc
