#pragma once

// Asks for a code for numbers without an account. They are paced per number like codes are, and as
// a whole: past the whole pace every number is refused alike, known or not, so which numbers have
// accounts cannot be read faster than that. Kept in memory, oldest first: asks older than the
// longest pacing window go, and past kMaxRows the oldest go, so a caller inventing numbers cannot
// grow the service (nor its data file).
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
    static constexpr std::int64_t kWholeWindowSeconds = 60;

    // `perMinute`: answers about unknown numbers a minute in all (0: no whole pace); `windowSeconds`:
    // the longest window a number's asks are counted in.
    UnknownNumbers(int perMinute, std::int64_t windowSeconds, std::size_t maxRows = kMaxRows);

    // Whether the whole pace is used up: then no number may be answered.
    bool wholeSpent(std::int64_t now);
    // A number's asks at or after `since`, and its last ask.
    std::int64_t asksSince(const std::string& phone, std::int64_t since, std::int64_t now);
    std::optional<std::int64_t> lastAsk(const std::string& phone, std::int64_t now);
    // Counts an ask answered "no account".
    void ask(const std::string& phone, std::int64_t now);

    std::size_t rows() const { return rows_.size(); }

private:
    void prune(std::int64_t now);
    void dropOldest();

    int perMinute_;
    std::int64_t windowSeconds_;
    std::size_t maxRows_;
    std::deque<std::pair<std::int64_t, std::string>> rows_;  // (time, number), oldest first
    std::unordered_map<std::string, std::deque<std::int64_t>> byNumber_;
    std::deque<std::int64_t> whole_;  // the answers of the last minute
};

}  // namespace svc
