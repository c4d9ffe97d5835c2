#pragma once

// Asks for a code for numbers without an account, paced per number like codes are. There is no pace
// across numbers: the "no account" answer itself tells that a number has none, so refusing everyone
// past a whole pace would hide nothing and would let one caller lock every shop out of sign-in. Kept
// in memory, oldest first: asks older than the longest pacing window go, and past kMaxRows the oldest
// go, so a caller inventing numbers cannot grow the service (nor its data file).
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace svc {

class UnknownNumbers {
public:
    static constexpr std::size_t kMaxRows = 100000;

    // `windowSeconds`: the longest window a number's asks are counted in.
    explicit UnknownNumbers(std::int64_t windowSeconds, std::size_t maxRows = kMaxRows);

    // A number's asks at or after `since`, and its last ask.
    std::int64_t asksSince(const std::string& phone, std::int64_t since, std::int64_t now);
    std::optional<std::int64_t> lastAsk(const std::string& phone, std::int64_t now);
    // Counts an ask answered "no account".
    void ask(const std::string& phone, std::int64_t now);

    std::size_t rows() const { return rows_.size(); }

private:
    void prune(std::int64_t now);
    void dropOldest();

    std::int64_t windowSeconds_;
    std::size_t maxRows_;
    std::deque<std::pair<std::int64_t, std::string>> rows_;  // (time, number), oldest first
    std::unordered_map<std::string, std::deque<std::int64_t>> byNumber_;
};

}  // namespace svc
