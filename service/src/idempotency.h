#pragma once

// Answers kept under the idempotency keys clients send with their changes, so that a change sent
// again with its key (after its answer was lost) is answered as the first time instead of being
// carried out twice.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace svc {

struct KeptAnswer {
    int status = 0;
    std::string contentType;
    std::string body;
};

// Callers hold one lock across find(), the change and keep() (the storage lock, see Service), so a
// repeat that arrives while the first is still running waits for it and finds its answer.
class IdempotencyKeys {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::hours kLife{24};

    explicit IdempotencyKeys(std::size_t maxBytes = 64 * 1024 * 1024);

    enum class Match { None, Same, Different };
    struct Found {
        Match match = Match::None;
        KeptAnswer answer;  // for Same
    };
    // `scope` keeps one caller's keys apart from another's (a session's id, for example);
    // `fingerprint` stands for the request the key came with.
    Found find(const std::string& scope, const std::string& key, const std::string& fingerprint);
    void keep(const std::string& scope, const std::string& key, const std::string& fingerprint, KeptAnswer answer);

    void setClock(Clock clock) { clock_ = std::move(clock); }
    std::size_t size() const { return kept_.size(); }

private:
    struct Entry {
        std::string fingerprint;
        KeptAnswer answer;
        std::chrono::steady_clock::time_point at;
    };
    using Id = std::pair<std::string, std::string>;
    void expire();
    void drop(const Id& id);

    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    Clock clock_;
    std::map<Id, Entry> kept_;
    // In the order kept, so the oldest go first (by age, or when the answers outgrow maxBytes_).
    std::deque<std::pair<std::chrono::steady_clock::time_point, Id>> order_;
};

// Whether a header value can be a key: 16 to 128 visible ASCII characters.
bool validIdempotencyKey(const std::string& key);

}  // namespace svc
