#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace testing_support {

// Runs with TZ set to `zone`, then puts the binary's own zone back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        if (const char* previous = std::getenv("TZ"))
            previous_ = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        setenv("TZ", previous_.c_str(), 1);
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::string previous_;
};

}  // namespace testing_support
