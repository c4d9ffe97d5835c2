#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {

// Now and today, injectable so tests can fix the date.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

}  // namespace platform
